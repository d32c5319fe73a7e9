/*
 * Serves calls in order on one worker thread, started by the constructor, which sleeps on m_Queued
 * until a call or the stop flag comes. Run posts a wrapper and, every kPoll, asks the caller's
 * predicate whether to keep waiting for the wrapper's done flag. A shared Waited holds both flags,
 * so it outlives whichever side ends first.
 */
#include "midi/jack/JackCallQueue.h"

#include <memory>

namespace {

// One waited-for call: whether it has run, and whether its caller stopped waiting.
struct Waited {
    std::mutex mutex;
    std::condition_variable ran;
    bool done = false;
    bool abandoned = false;
};

}  // namespace

JackCallQueue::JackCallQueue() : m_Thread([this] { Serve(); }) {}

JackCallQueue::~JackCallQueue() {
    {
        std::lock_guard lock(m_Mutex);
        m_Stopping = true;
    }
    m_Queued.notify_one();
    m_Thread.join();
}

bool JackCallQueue::Run(Call call, Call undo, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    return Run(std::move(call), std::move(undo),
               [end] { return std::chrono::steady_clock::now() < end; });
}

bool JackCallQueue::Run(Call call, Call undo, const std::function<bool()>& waitOn) {
    auto waited = std::make_shared<Waited>();
    Post([waited, call = std::move(call), undo = std::move(undo)] {
        call();
        bool abandoned = false;
        {
            // done and abandoned change under one lock. Either the caller sees done and returns
            // true, or it marks abandoned first and undo runs here; never both, never neither.
            std::lock_guard lock(waited->mutex);
            waited->done = true;
            abandoned = waited->abandoned;
        }
        waited->ran.notify_one();
        if (abandoned && undo) {
            undo();
        }
    });
    std::unique_lock lock(waited->mutex);
    while (!waited->ran.wait_for(lock, kPoll, [&] { return waited->done; })) {
        if (!waitOn()) {
            waited->abandoned = true;
            return false;
        }
    }
    return true;
}

void JackCallQueue::Post(Call call) {
    {
        std::lock_guard lock(m_Mutex);
        m_Calls.push_back(std::move(call));
    }
    m_Queued.notify_one();
}

void JackCallQueue::Serve() {
    std::unique_lock lock(m_Mutex);
    while (true) {
        m_Queued.wait(lock, [this] { return m_Stopping || !m_Calls.empty(); });
        if (m_Calls.empty()) {
            return;
        }
        Call call = std::move(m_Calls.front());
        m_Calls.pop_front();
        // Unlocked while the call runs, so Post does not wait on it.
        lock.unlock();
        call();
        lock.lock();
    }
}
