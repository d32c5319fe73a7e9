#include "midi/jack/JackCallQueue.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>
#include <string>

namespace {

using namespace std::chrono_literals;

// Generous: a call that is free to run has surely run by then.
constexpr auto kAmple = 60s;

// What the calls did, in order.
class Trail {
public:
    void Add(const std::string& step) {
        std::lock_guard lock(m_Mutex);
        m_Steps += step;
    }
    std::string Steps() {
        std::lock_guard lock(m_Mutex);
        return m_Steps;
    }

private:
    std::mutex m_Mutex;
    std::string m_Steps;
};

TEST(JackCallQueue, RunsCallsInTheOrderQueuedAndWaitsForItsOwn) {
    Trail trail;
    JackCallQueue queue;
    queue.Post([&] { trail.Add("a"); });
    queue.Post([&] { trail.Add("b"); });
    EXPECT_TRUE(queue.Run([&] { trail.Add("c"); }, [&] { trail.Add("undo"); }, kAmple));
    // The undo of a call waited for never runs, whatever comes after.
    EXPECT_TRUE(queue.Run([&] { trail.Add("d"); }, nullptr, kAmple));
    EXPECT_EQ(trail.Steps(), "abcd");
}

// A call held up for a while is waited for as long as the caller's condition holds.
TEST(JackCallQueue, CallIsWaitedForWhileTheConditionHolds) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    JackCallQueue queue;
    int asked = 0;
    EXPECT_TRUE(queue.Run([released] { released.wait(); }, nullptr,
                          [&] {
                              if (++asked == 3) {
                                  release.set_value();
                              }
                              return true;
                          }));
    EXPECT_GE(asked, 3);
}

// A call held up (as by a stalled server) is given up on; it still runs to its end, and its undo
// right after it, before the calls queued later.
TEST(JackCallQueue, GivenUpCallRunsItsUndoWhenItEnds) {
    Trail trail;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    JackCallQueue queue;
    EXPECT_FALSE(queue.Run(
        [&trail, released] {
            released.wait();
            trail.Add("call");
        },
        [&] { trail.Add(" undo"); }, 1ms));
    queue.Post([&] { trail.Add(" later"); });
    EXPECT_EQ(trail.Steps(), "");
    release.set_value();
    EXPECT_TRUE(queue.Run([] {}, nullptr, kAmple));
    EXPECT_EQ(trail.Steps(), "call undo later");
}

TEST(JackCallQueue, EndingRunsWhatIsQueued) {
    Trail trail;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    {
        JackCallQueue queue;
        queue.Post([released] { released.wait(); });
        queue.Post([&] { trail.Add("queued"); });
        release.set_value();
    }
    EXPECT_EQ(trail.Steps(), "queued");
}

}  // namespace
