#pragma once

#include <QByteArray>
#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

#include "voice/BankEditor.h"

class BankSlotModel;
class BankSlotView;
class EX5Patch;
class QMenu;
class QPushButton;
struct CarriedVoice;
struct VoiceMime;

// "Bank": one bank file open for editing, its 256 slots as rows. Voices dropped or pasted on a
// slot are put there, a slot dragged onto another of the same window swaps them, F2 renames and
// the context menu sets the category; every edit can be undone back to the bank as opened. The
// file is written only by Save and Save As. A double-click or Return sends the slot's voice as
// it stands. Every control carries its id in the property "controlId", the window itself 1200.
class BankWindow : public QDialog {
    Q_OBJECT
public:
    struct Hooks {
        // The voice a drag or the clipboard names, when it comes from elsewhere than this window;
        // none with the reason set when it cannot be put.
        std::function<std::optional<CarriedVoice>(const VoiceMime&, QString& refusal)> take;
        std::function<void(std::unique_ptr<EX5Patch>)> send;
        // A bank file was written.
        std::function<void(const QByteArray& path)> saved;
    };

    // Raises as loading a bank does; the window shows once it is made.
    BankWindow(QWidget* parent, const QByteArray& path, Hooks hooks);
    ~BankWindow() override;

    QByteArray Path() const;
    const BankEditor& Editor() const { return m_Editor; }

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void CreateControls();
    void AddShortcuts();
    void AddCategoryMenu(QMenu& menu, int voice);
    int CurrentSlot() const;
    // Shows the result of an edit: the rows, marks, title and buttons, or the refusal.
    void Edited(int voice, const std::string& refusal);
    void OnDropped(const VoiceMime& voice, int row);
    void Paste();
    void Put(const VoiceMime& voice, int slot);
    void Rename(int voice, const QString& name);
    void Send();
    bool Save();
    bool SaveAs();
    bool SaveTo(const QByteArray& path);
    void Refresh();

    BankEditor m_Editor;
    Hooks m_Hooks;
    BankSlotModel* m_Model = nullptr;
    BankSlotView* m_Slots = nullptr;
    QPushButton* m_Save = nullptr;
    QPushButton* m_SaveAs = nullptr;
    QPushButton* m_Undo = nullptr;
    QPushButton* m_Redo = nullptr;
};
