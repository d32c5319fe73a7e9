/*
 * Feeds ServerPace a series of answer times and checks the wait limit it derives. By the cases
 * below, no answers give kCeiling, and otherwise the limit is four times the slowest answer, kept
 * between kFloor and kCeiling.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "midi/jack/ServerPace.h"

namespace {

using std::chrono::milliseconds;

// One named case: the answer times, fed in order, and the limit expected after them.
struct PaceCase {
    const char* name;
    std::vector<milliseconds> answers;
    milliseconds limit;
};

// Lets gtest name a case by its label in failure output.
void PrintTo(const PaceCase& c, std::ostream* os) {
    *os << c.name;
}

class ServerPaceTest : public testing::TestWithParam<PaceCase> {};

// A server that answers slowly but answers is waited for longer; nothing waits past the ceiling.
TEST_P(ServerPaceTest, LimitFollowsTheSlowestAnswer) {
    ServerPace pace;
    for (const milliseconds answer : GetParam().answers) {
        pace.Answered(answer);
    }
    EXPECT_EQ(pace.Limit(), GetParam().limit);
}

// The slowest of 900, 100 and 1700 is 1700, and 4 × 1700 = 6800. A single 4500 would give 18000,
// past the ceiling, and 4 × 80 = 320 falls below the floor.
INSTANTIATE_TEST_SUITE_P(
    Answers, ServerPaceTest,
    testing::Values(
        PaceCase{"NoneYetGetsTheCeiling", {}, ServerPace::kCeiling},
        PaceCase{
            "QuickAnswersGetTheFloor", {milliseconds(5), milliseconds(80)}, ServerPace::kFloor},
        PaceCase{"BusyServerGetsFourTimesItsSlowest",
                 {milliseconds(900), milliseconds(100), milliseconds(1700)},
                 milliseconds(6800)},
        PaceCase{"StalledGraphStopsAtTheCeiling", {milliseconds(4500)}, ServerPace::kCeiling}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
