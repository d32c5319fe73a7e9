#pragma once

#include <QByteArray>
#include <QDialog>
#include <QElapsedTimer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "library/VoiceSearch.h"

class BackgroundQuery;
class BackgroundScan;
class FindResultModel;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTableView;
struct QueryAnswer;
struct ScanProblem;

// "Find Voice", beside the main window: every voice whose name holds the text typed, in the
// banks of one folder and the folders below it (by default the one chosen in the tree; "Search
// in:" offers its volume and the folders picked before), read from the voice index. Whenever the
// window opens or another folder is picked, the index is brought up to date on a thread of its own,
// which the user may cancel; the list follows each keystroke meanwhile, its queries answered on
// another thread. Choosing a result shows it in the main window; a double-click or Return sends
// it from there. Every control carries its id in the property "controlId", the window itself
// 1100.
class FindVoiceDlg : public QDialog {
    Q_OBJECT
public:
    struct Hooks {
        // Shows the voice (slot 0 to 255) of the bank in the main window; false when it cannot.
        std::function<bool(const QByteArray& bank, int slot)> show;
        // Sends the voice the main window shows, as a double-click on its row does.
        std::function<void()> send;
    };

    FindVoiceDlg(QWidget* parent, Hooks hooks);
    ~FindVoiceDlg() override;

    // Shows the window over the folder chosen in the tree (the file system's bytes), its volume
    // offered beside it; an empty folder keeps the one before. Brings the window to the front
    // when it shows already.
    void Present(const QByteArray& folder, const QByteArray& volume);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void CreateControls();
    void CreateResultList();
    void LayOut(QPushButton* pick);
    void SearchIn(const QByteArray& folder);
    // "Search in:" offers the folder, then the others given, then those picked before.
    void Offer(const QByteArrayList& folders);
    // The folder's place in "Search in:", added at the end when it is not there.
    int ItemOf(const QByteArray& folder);
    void PickFolder();
    // Asks for the voices the controls describe; the list follows when the answer comes.
    void Query();
    void OnAnswer(QueryAnswer answer);
    void OnProgress(qulonglong read, qulonglong toRead);
    void OnScanEnded(bool cancelled, const QString& error);
    void NoteProblems(const std::vector<ScanProblem>& problems);
    void ShowScanning(bool on);
    std::optional<VoiceMatch> Chosen() const;
    bool Choose();
    void Send();

    Hooks m_Hooks;
    QByteArray m_Folder;
    std::unique_ptr<BackgroundQuery> m_Queries;
    std::unique_ptr<BackgroundScan> m_Scan;
    QString m_ScanNote;  // what the last scan left to say
    // A scan has ended well: the next query also asks which banks could not be read.
    bool m_ProblemsDue = false;
    QElapsedTimer m_SinceQuery;
    QLineEdit* m_Text = nullptr;
    QComboBox* m_Category = nullptr;
    QCheckBox* m_ShowInits = nullptr;
    QComboBox* m_SearchIn = nullptr;
    QByteArrayList m_Picked;
    QTableView* m_Results = nullptr;
    FindResultModel* m_Model = nullptr;
    QProgressBar* m_Progress = nullptr;
    QPushButton* m_Cancel = nullptr;
    QLabel* m_Status = nullptr;
};
