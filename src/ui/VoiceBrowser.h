#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "voice/VoiceSource.h"

class CFolderTree;
class DialogControls;
class EX5Patch;
class NetworkProvider;
class QCheckBox;
class QLabel;
class QListWidget;
class QMenu;
class QPoint;
class QWidget;
class VolumeProvider;

// The window's "Voice Banks" pane with its options: the folder tree, the path line, the bank files
// of the chosen folder, the voices of the chosen bank ("Cat Order" sorts them, "Show Inits" lists
// the initial voices too) and the voice list's export entries. A voice double-clicked, or chosen
// with Return, goes to the window's send as a patch. Folders and file names are the file system's
// bytes; folders end in a separator.
class VoiceBrowser : public QObject {
    Q_OBJECT
public:
    using Send = std::function<void(std::unique_ptr<EX5Patch>)>;

    // The voice list that sorting re-creates is replaced in the controls too.
    VoiceBrowser(QWidget* window, DialogControls& controls, Send send);

    void SetFolderProviders(std::shared_ptr<VolumeProvider> volumes,
                            std::shared_ptr<NetworkProvider> network);
    // The state before the settings are read: no bank, options off and unavailable.
    void Reset();
    QByteArray Folder() const { return m_Folder; }
    // The folder to open the tree at; shown once the tree is filled.
    void SetFolder(const QByteArray& folder) { m_Folder = folder; }
    // Lists the volumes and opens the tree at the folder; only the first call does anything.
    void FillTreeOnce();
    void FreeTree();

    // Shows the folder in the tree and the file list and chooses the bank in it (an empty file
    // chooses none). Before the tree is filled the file list alone shows the folder.
    void ShowBank(const QByteArray& folder, const QByteArray& file);
    // The same, then selects the voice in the slot ("I1-001"), listing the inits when it is one;
    // false when the bank is not listed or did not load.
    bool ShowVoice(const QByteArray& folder, const QByteArray& file, const QString& slot);
    // Hands the voice list's current voice to the send; a drum voice is refused with a message.
    void SendSelected();

    // Return with the focus on the voice list sends its selected voice; on the file list it
    // chooses the current row; elsewhere it does nothing here.
    void TakeReturn(const QWidget* focus);
    // The export entries and a separator when the window position is on the voice list.
    void AddVoiceActions(QMenu& menu, const QPoint& windowPosition);
    // Lists the chosen bank again when it is the file written.
    void BankSaved(const QByteArray& path);

signals:
    // Another bank was chosen, or none: nothing sent from it yet.
    void BankChosen();
    // "Edit Bank..." on the voice list: the chosen bank's file.
    void EditBank(const QByteArray& path);

private:
    void Guarded(const std::function<void()>& handler);
    void OnFolderSelected(const QByteArray& path);
    void FillFileList(const QByteArray& folder);
    void OnFileChosen();
    // Adds the bank's rows in bank order; a sorted list puts each into text order.
    void FillVoiceList();
    void OnCatOrder();
    // Connects the voice list, also a re-created one, to the send.
    void WireVoiceList();
    // The chosen bank's file, empty when none is chosen.
    QByteArray BankPath() const;

    QWidget* m_Window;
    CFolderTree* m_FolderTree;
    QLabel* m_PathLine;
    QLabel* m_Status;
    QListWidget* m_FileList;
    QListWidget*& m_VoiceList;  // the controls' own pointer
    QCheckBox* m_CatOrder;
    QCheckBox* m_ShowInits;
    Send m_Send;
    QByteArray m_Folder;
    bool m_TreeFilled = false;
    // The chosen bank or file of dumps; none of either before the first.
    std::unique_ptr<VoiceSource> m_Bank;
    // The voice list shows m_Bank only while the last file chosen loaded.
    bool m_BankLoaded = false;
    int m_TabStops[2] = {14, 40};
};
