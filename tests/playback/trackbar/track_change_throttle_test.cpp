#include "playback/trackbar/track_change_throttle.h"

#include <gtest/gtest.h>

#include <vector>

TEST(TrackChangeThrottle, ActsOnOneNotificationInSevenAndSeeksAtOnceWhenTheyComeQuickly) {
    TrackChangeThrottle throttle;
    // A drag: one notification every 10 ms from 1 s after the start, then a pause of a second.
    std::vector<int> acted;
    std::vector<int> seekNow;
    int timerStarts = 0;
    bool timerRunning = false;
    const auto notify = [&](int n, int now) {
        const auto action = throttle.Change(now, timerRunning, true);
        if (action.acted) {
            acted.push_back(n);
        }
        if (action.seekNow) {
            seekNow.push_back(n);
        }
        if (action.startTimer) {
            ++timerStarts;
            timerRunning = true;
        }
    };
    for (int n = 1; n <= 21; ++n) {
        notify(n, 1000 + 10 * n);
    }
    notify(22, 3000); // one more after a rest: counted, not acted on
    EXPECT_EQ(acted, (std::vector<int>{7, 14, 21}));
    // The first acted-on one comes more than half a second after the program's start time 0.
    EXPECT_EQ(seekNow, (std::vector<int>{14, 21}));
    EXPECT_EQ(timerStarts, 1);
    EXPECT_EQ(throttle.TrackChangeCount, 22);
    EXPECT_EQ(throttle.TrackChangeHandled, 21);
    EXPECT_EQ(throttle.TrackChangeTime, 1210);
}

TEST(TrackChangeThrottle, NoTimerWhilePlayingOrWhenItRuns) {
    const struct {
        bool timerRunning;
        bool paused;
        bool startTimer;
    } cases[] = {{false, true, true}, {true, true, false}, {false, false, false}};
    for (const auto& c : cases) {
        TrackChangeThrottle throttle;
        TrackChangeThrottle::Action last;
        for (int n = 0; n < 7; ++n) {
            last = throttle.Change(100, c.timerRunning, c.paused);
        }
        EXPECT_TRUE(last.acted);
        EXPECT_EQ(last.startTimer, c.startTimer);
    }
}

TEST(TrackChangeThrottle, TimerIsDueAThirdOfASecondAfterTheLastActedOnNotification) {
    TrackChangeThrottle throttle;
    throttle.TrackChangeTime = 5000;
    EXPECT_FALSE(throttle.TimerDue(5000));
    EXPECT_FALSE(throttle.TimerDue(5333));
    EXPECT_TRUE(throttle.TimerDue(5334));
}
