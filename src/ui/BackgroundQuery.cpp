/*
 * Answers voice queries on a worker thread with its own VoiceIndex. Ask stores the newest question
 * in m_Waiting under m_Mutex and wakes Run. Run answers the question with the lock released, and
 * gives up a count when a newer question or Stop arrives. It posts the answer back to this
 * object's thread unless a newer question is waiting. The destructor sets m_Stop and joins the
 * thread.
 */
#include "BackgroundQuery.h"

#include <exception>
#include <memory>

#include "library/VoiceIndex.h"

BackgroundQuery::BackgroundQuery(std::function<void(QueryAnswer)> answered)
    : m_Answered(std::move(answered)), m_Thread(&BackgroundQuery::Run, this) {}

BackgroundQuery::~BackgroundQuery() {
    {
        const std::lock_guard lock(m_Mutex);
        // m_Stop is set under the lock so that the wait's predicate cannot miss it between its
        // check and its sleep.
        m_Stop = true;
    }
    m_Wake.notify_one();
    m_Thread.join();
}

void BackgroundQuery::Ask(const VoiceQuery& query, bool problems) {
    {
        const std::lock_guard lock(m_Mutex);
        // A question that has not been taken up yet is replaced, so only the newest one is
        // answered.
        m_Waiting = Question{query, problems};
    }
    m_Wake.notify_one();
}

// The index is opened at the first question, and again after a failure.
void BackgroundQuery::Run() {
    std::unique_ptr<VoiceIndex> index;
    std::unique_lock lock(m_Mutex);
    for (;;) {
        m_Wake.wait(lock, [this] { return m_Stop || m_Waiting; });
        if (m_Stop) {
            return;
        }
        const Question question = std::move(*m_Waiting);
        m_Waiting.reset();
        // The lock is released while the query runs, so Ask is never blocked by a long count.
        lock.unlock();
        QueryAnswer answer;
        try {
            if (!index) {
                // Unmapped: the window keeps this connection and the list's open.
                index = std::make_unique<VoiceIndex>(IndexFile::DefaultPath(), LockWait{}, 0);
            }
            // The callback is the count's stop check. It returns true as soon as a newer question
            // or Stop is pending.
            answer.pages = std::make_shared<const MatchPages>(*index, question.query, [this] {
                const std::lock_guard relock(m_Mutex);
                return m_Waiting.has_value() || m_Stop;
            });
            if (question.problems) {
                answer.problems = index->Problems(question.query.folders);
            }
        } catch (const std::exception& error) {
            // The index is dropped after a failure, so the next question opens a fresh connection.
            index.reset();
            answer.error = QString::fromLocal8Bit(error.what());
        }
        lock.lock();
        // The answer is dropped when a newer question came in meanwhile. That question is answered
        // on the next pass.
        if (!m_Waiting) {
            // The answer is queued to this object's thread, so m_Answered never runs on the
            // worker.
            QMetaObject::invokeMethod(
                this,
                [this, answer = std::move(answer)]() mutable { m_Answered(std::move(answer)); },
                Qt::QueuedConnection);
        }
    }
}
