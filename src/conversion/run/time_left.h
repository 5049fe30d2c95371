#pragma once

// How long a measured stretch of work (a part, or the whole run) still needs, from the share of it
// done so far. The speed is measured as the work goes, smoothed so that the estimate does not jump
// with each refresh, and nothing is told before the first few seconds, whose speed says little
// (the encoder and the disk are still warming up).

#include <optional>

class TimeLeftEstimate {
public:
    // No estimate before this many seconds of the stretch, nor before this share of it is done.
    static constexpr double kSettleSeconds = 3;
    static constexpr double kSettleShare = 0.005;

    // Starts measuring a new stretch.
    void Reset();

    // `elapsed`: seconds since the stretch began; `done`: its share done, 0..1. Returns the
    // seconds left, or nothing while there is too little to go by.
    std::optional<double> Update(double elapsed, double done);

private:
    bool m_measuring = false;
    double m_lastElapsed = 0;
    double m_lastDone = 0;
    double m_speed = 0; // share per second, smoothed
};
