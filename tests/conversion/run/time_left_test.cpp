#include "conversion/run/time_left.h"

#include <gtest/gtest.h>

namespace {

TEST(TimeLeftEstimate, SaysNothingUntilAFewSecondsAndSomeWorkHavePassed) {
    TimeLeftEstimate estimate;
    EXPECT_FALSE(estimate.Update(1, 0.1));
    EXPECT_FALSE(estimate.Update(2.9, 0.3));
    EXPECT_FALSE(estimate.Update(10, 0)); // nothing done yet: no speed to go by
    const auto left = estimate.Update(4, 0.4);
    ASSERT_TRUE(left);
    EXPECT_NEAR(*left, 6, 1e-9); // 10 % a second, 60 % to go
}

TEST(TimeLeftEstimate, FollowsASteadySpeedExactlyAndASpeedChangeSmoothly) {
    TimeLeftEstimate estimate;
    // Steady: 1 % a second from the start; every refresh tells the true rest.
    for (int second = 3; second <= 50; ++second) {
        const auto left = estimate.Update(second, second / 100.0);
        ASSERT_TRUE(left);
        EXPECT_NEAR(*left, 100 - second, 1e-6) << second;
    }
    // The work then goes twice as fast: the estimate moves towards the new rest, a step at a
    // time, without jumping there at once and without overshooting it.
    double done = 0.5;
    double previous = 50;
    for (int second = 51; second <= 60; ++second) {
        done += 0.02;
        const double truth = (1 - done) / 0.02;
        const auto left = estimate.Update(second, done);
        ASSERT_TRUE(left);
        EXPECT_LT(*left, previous);
        EXPECT_GE(*left, truth - 1e-6);
        previous = *left;
    }
    EXPECT_NEAR(previous, (1 - done) / 0.02, 2.5);
}

TEST(TimeLeftEstimate, AStallLengthensTheEstimateAndResetStartsAfresh) {
    TimeLeftEstimate estimate;
    ASSERT_TRUE(estimate.Update(5, 0.5));
    const auto before = *estimate.Update(6, 0.6);
    const auto stalled = estimate.Update(8, 0.6); // two seconds without progress
    ASSERT_TRUE(stalled);
    EXPECT_GT(*stalled, before);
    estimate.Reset();
    EXPECT_FALSE(estimate.Update(1, 0.5));
}

} // namespace
