/*
 * Rebuilds the voice index for a set of folders on a thread started for each scan. Scan reports
 * waiting and progress through signals, then queues Ended to this object's thread. Ended joins the
 * finished thread and either starts the scan that was queued in m_Next or emits Finished. Start
 * during a running scan queues the new folders and cancels the current scan, so the newest request
 * wins.
 */
#include "BackgroundScan.h"

#include <exception>

#include "library/VoiceIndex.h"

BackgroundScan::~BackgroundScan() {
    // The flag is read by both the lock wait and the scan, so a destroyed object stops either one
    // before the join.
    m_Cancel = true;
    if (m_Thread.joinable()) {
        m_Thread.join();
    }
}

void BackgroundScan::Start(const std::vector<std::string>& folders) {
    if (Running()) {
        // The running scan is cancelled, and Ended then starts these folders in place of emitting
        // Finished.
        m_Next = folders;
        m_Cancel = true;
        return;
    }
    Launch(folders);
}

void BackgroundScan::Cancel() {
    // Clearing m_Next stops Ended from starting a queued scan, so the cancellation reaches
    // Finished.
    m_Next.reset();
    m_Cancel = true;
}

void BackgroundScan::Launch(const std::vector<std::string>& folders) {
    m_Cancel = false;
    // The thread receives its own copy of folders, so the caller's vector may change or go away.
    m_Thread = std::thread(&BackgroundScan::Scan, this, folders);
}

// Runs on the scanning thread, with a connection of its own to the index.
void BackgroundScan::Scan(const std::vector<std::string>& folders) {
    bool cancelled = false;
    QString error;
    try {
        LockWait wait;
        wait.cancel = &m_Cancel;
        wait.notice = [this](const std::string& text) {
            emit Waiting(QString::fromLocal8Bit(text));
        };
        // Unmapped, as the window's other connections are: they are open at the same time.
        VoiceIndex index(IndexFile::DefaultPath(), wait, 0);
        ScanControl control;
        control.cancel = &m_Cancel;
        control.progress = [this](const ScanProgress& progress) {
            emit Progress(progress.banksRead, progress.banksToRead);
        };
        cancelled = index.Update(folders, control).cancelled;
        if (!index.Warnings().empty()) {
            // Only the first warning is reported.
            error = QString::fromLocal8Bit(index.Warnings().front());
        }
    } catch (const std::exception& failure) {
        error = QString::fromLocal8Bit(failure.what());
    }
    // This is the thread's last step. Ended runs later on this object's thread, where joining the
    // ending thread is possible.
    QMetaObject::invokeMethod(
        this, [this, cancelled, error] { Ended(cancelled, error); }, Qt::QueuedConnection);
}

void BackgroundScan::Ended(bool cancelled, const QString& error) {
    m_Thread.join();
    if (m_Next) {
        const std::vector<std::string> folders = std::move(*m_Next);
        m_Next.reset();
        // A scan cancelled to make way for new folders emits no Finished. The scan that replaces
        // it emits Finished when it ends.
        Launch(folders);
        return;
    }
    emit Finished(cancelled, error);
}
