#pragma once

// How the main window turns the position bar's change notifications into seeks without asking
// the player for one on every mouse move. One notification in seven is acted on; an acted-on
// notification that follows the previous one within half a second seeks at once (the thumb is
// moving quickly), and the 400 ms timer seeks once more a third of a second after the last one,
// when the thumb has come to rest. Times are milliseconds since the program started.

#include <cstdint>

class TrackChangeThrottle {
public:
    static constexpr int kTimerIntervalMs = 400;

    struct Action {
        bool acted = false;      // this notification counts: see the two flags
        bool seekNow = false;    // seek to the bar at once
        bool startTimer = false; // start the timer (when the graph is paused and it is not running)
    };

    // A change notification. timerRunning and paused describe the timer and the graph now.
    Action Change(std::int32_t nowMs, bool timerRunning, bool paused);

    // The timer's tick: true when the thumb has rested long enough, so that the timer stops and
    // a paused graph seeks.
    bool TimerDue(std::int32_t nowMs) const;

    std::int32_t TrackChangeCount = 0;
    std::int32_t TrackChangeHandled = 0;
    std::int32_t TrackChangeTime = 0;
};
