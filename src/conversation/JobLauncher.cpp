/*
 * Runs the identification or the voice send on a worker thread, one job at a time. Fill copies the
 * settings and the launcher's own timing and log choices into the shared record. Start makes a
 * thread that waits on a promise until the std::thread is stored and stale messages for its id are
 * dropped; it then runs the job, drops its own messages and sets m_Ended. The relays raise
 * m_Signalled before passing "Done" on. MakeRoom reads that flag and m_Ended to either refuse a
 * launch or wait briefly for the worker's last lines.
 */
#include "conversation/JobLauncher.h"

#include <cstdio>
#include <future>

#include "conversation/EXParams.h"
#include "conversation/EXWorker.h"
#include "conversation/Midi.h"
#include "platform/ThreadMessageQueue.h"
#include "platform/VersionResource.h"
#include "voice/EX5Patch.h"

JobLauncher::Relay::Relay(TextSink* target, std::atomic<bool>& signalled)
    : m_Target(target), m_Signalled(signalled) {}

void JobLauncher::Relay::InsertText(const char* text) {
    // Raised before forwarding, so a launch made from within the target's handling finds it set
    // and waits rather than being refused.
    m_Signalled = true;
    if (m_Target) {
        m_Target->InsertText(text);
    }
}

JobLauncher::JobLauncher(EXParams& record, TextSink* identDone, TextSink* sendDone)
    : m_Record(record),
      m_LogPath(EXParams::kLogName),
      m_IdentRelay(identDone, m_Signalled),
      m_SendRelay(sendDone, m_Signalled) {}

JobLauncher::~JobLauncher() {
    // No time limit here: destruction waits for however long the job still runs.
    if (m_Worker.joinable()) {
        m_Worker.join();
    }
}

bool JobLauncher::IsBusy() const {
    // joinable stays true after the job ends until someone joins. m_Ended is what tells a finished
    // worker from a running one.
    return m_Worker.joinable() && !m_Ended.IsSet();
}

bool JobLauncher::WaitFor(uint32_t milliseconds) {
    if (!m_Worker.joinable()) {
        return true;
    }
    // On a time-out the worker is left unjoined; a later WaitFor or MakeRoom tries again.
    if (!m_Ended.Wait(milliseconds)) {
        return false;
    }
    m_Worker.join();
    return true;
}

void JobLauncher::Cancel() {
    if (IsBusy()) {
        ThreadMessageQueue::Post(m_Worker.get_id(), Midi::kCancelMessage);
    }
}

bool JobLauncher::MakeRoom() {
    if (!m_Worker.joinable()) {
        return true;
    }
    // Neither flag set means the job has not reached its completion, so the launch is refused.
    // Once either is set, the launch waits up to kLastLinesMs.
    if (!m_Signalled && !m_Ended.IsSet()) {
        return false;
    }
    return WaitFor(kLastLinesMs);
}

void JobLauncher::SetTiming(uint32_t timeout, uint32_t tries) {
    m_Timeout = timeout;
    m_Tries = tries;
}

void JobLauncher::SetLog(const std::string& path, bool optional) {
    m_LogPath = path;
    m_LogOptional = optional;
}

void JobLauncher::Fill(const Settings& settings) {
    m_Record.m_Verbose = 0;
    m_Record.m_DriverIndex = 0;
    m_Record.m_StatusWnd = nullptr;
    // Set on every fill. m_SendDoneWnd and m_MidiDelay are set only by the send launch.
    m_Record.m_IdentDoneWnd = &m_IdentRelay;
    m_Record.m_MidiInDevice = settings.m_MidiIn;
    m_Record.m_MidiOutDevice = settings.m_MidiOut;
    m_Record.m_DeviceNo = settings.m_DeviceNo;
    m_Record.m_Delay = settings.m_SysexDelay;
    m_Record.m_Timeout = m_Timeout;
    m_Record.m_Tries = m_Tries;
    m_Record.m_LogPath = m_LogPath;
    m_Record.m_LogOptional = m_LogOptional;
    std::snprintf(m_Record.m_Version, sizeof m_Record.m_Version, "%s",
                  VersionResource::Text().c_str());
}

bool JobLauncher::LaunchIdentify(const Settings& settings) {
    if (!MakeRoom()) {
        return false;
    }
    Fill(settings);
    Start(&EXWorker::IdentifyThread);
    return true;
}

bool JobLauncher::LaunchSendVoice(const Settings& settings, std::unique_ptr<EX5Patch> patch) {
    if (!MakeRoom()) {
        return false;
    }
    Fill(settings);
    m_Record.m_SendDoneWnd = &m_SendRelay;
    m_Record.m_MidiDelay = settings.m_MidiDelay;
    m_Record.m_Patch = patch.get();
    try {
        Start(&EXWorker::SendVoiceThread);
    } catch (...) {
        // The unique_ptr still owns the patch here and destroys it as the exception leaves.
        // Clearing the record keeps it from pointing at freed memory.
        m_Record.m_Patch = nullptr;
        throw;
    }
    // The job owns it now.
    static_cast<void>(patch.release());
    return true;
}

void JobLauncher::Start(unsigned (*job)(void*)) {
    // Reset before the thread exists, so IsBusy and MakeRoom see the new job as running from the
    // start.
    m_Signalled = false;
    m_Ended.Reset();
    std::promise<void> resume;
    std::future<void> resumed = resume.get_future();
    // Born suspended: the thread is stored before the job runs.
    m_Worker = std::thread([this, job, resumed = std::move(resumed)]() mutable {
        // Holds the job until m_Worker is assigned and the stale-message discard below has run.
        resumed.wait();
        job(&m_Record);
        // Drops whatever was posted to this thread after the job stopped reading, such as a late
        // Cancel.
        ThreadMessageQueue::Discard(std::this_thread::get_id());
        m_Ended.Set();
    });
    // A thread id can be reused; nothing posted to an earlier thread reaches this job.
    ThreadMessageQueue::Discard(m_Worker.get_id());
    resume.set_value();
}
