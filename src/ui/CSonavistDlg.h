#pragma once

#include <QDialog>
#include <cstdint>
#include <memory>

#include "DialogControls.h"
#include "NumberFields.h"
#include "VoiceBrowser.h"
#include "conversation/EXParams.h"
#include "conversation/JobLauncher.h"
#include "platform/Settings.h"

class BankWindows;
class EX5Patch;
class FindVoiceDlg;
class NetworkProvider;
class QAction;
class VolumeProvider;

// The one window: MIDI settings, instrument identification, the voice browser and the audition
// buttons. Its controls are found by the id each carries in the property "controlId".
class CSonavistDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSonavistDlg(QWidget* parent = nullptr);
    ~CSonavistDlg() override;

    // Runs the start-up steps, then the dialog until it ends.
    int DoModal();
    // The folder tree's volumes and network, replaced by tests before start-up.
    void SetFolderProviders(std::shared_ptr<VolumeProvider> volumes,
                            std::shared_ptr<NetworkProvider> network);

public slots:
    void reject() override;
    void done(int result) override;

protected:
    bool event(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The job timing no control sets.
    static constexpr uint32_t kTimeout = 2000;
    static constexpr uint32_t kRetries = 3;

    void ConnectControls();
    // Fills the controls, restores the settings and launches the first identification.
    void OnInitDialog();
    void LoadSettings();
    // The settings as the values and lists hold them, which need not be what the fields show:
    // what a job gets and what is saved.
    Settings CurrentSettings() const;
    void FillPortLists();

    void OnIdButton();
    void OnIdentDone();
    void OnSendDone();
    void OnKeepOnTop();
    void OnPortCloseUp();
    void OnPortDropDown();
    // A voice handed on by the browser goes to the instrument in a job of its own.
    void SendVoice(std::unique_ptr<EX5Patch> patch);
    // A bank file or folder dropped on the window: its folder in the tree and the file list, the
    // bank chosen.
    void OpenDropped(const QString& folder, const QString& file);
    void OnReceive();
    void OnAbout();
    // "Find Voice" over the tree's volume; a result chosen there is shown and sent from here.
    void OnFind();
    void OnAuditionPress(int controlId);
    void OnAuditionRelease();

    // Gives "ID" and "Quit" back after a launch that did not start its job.
    void LaunchFailed();
    // The fixed time-out and tries for the next job.
    void ApplyJobTiming();
    void EnableAudition(bool on);
    // True when a job runs; waits for one that has signalled its end to finish its last lines.
    bool JobRunning();
    void Guarded(const std::function<void()>& handler);

    DialogControls m_Controls;
    VoiceBrowser m_Browser;
    NumberFields m_Numbers;
    // The job launched last, until its completion has been handled; no launch while it is set.
    JobLauncher* m_Worker = nullptr;
    EXParams m_Params;
    // Starts both jobs on worker threads; made once the completion edits exist.
    std::unique_ptr<JobLauncher> m_Launcher;
    // The voice the running send sends and the device it goes to, for the status line.
    QString m_SentVoice;
    QString m_SentDevice;
    QAction* m_FindAction = nullptr;
    FindVoiceDlg* m_FindDlg = nullptr;
    BankWindows* m_BankWindows = nullptr;
};
