/*
 * Counts position-bar change notifications and acts on every seventh; TimerDue measures from the
 * last acted-on one.
 */
#include "playback/trackbar/track_change_throttle.h"

TrackChangeThrottle::Action TrackChangeThrottle::Change(std::int32_t nowMs, bool timerRunning,
                                                        bool paused) {
    Action action;
    ++TrackChangeCount;
    // Starting from Handled 0, counts 1..6 return an empty Action and count 7 acts, setting
    // Handled to 7.
    if (TrackChangeCount <= TrackChangeHandled + 6) {
        return action;
    }
    TrackChangeHandled = TrackChangeCount;
    action.acted = true;
    action.seekNow = nowMs - TrackChangeTime < 500;
    TrackChangeTime = nowMs;
    action.startTimer = !timerRunning && paused;
    return action;
}

bool TrackChangeThrottle::TimerDue(std::int32_t nowMs) const {
    return static_cast<double>(nowMs - TrackChangeTime) > 1000.0 / 3.0;
}
