#include "conversion/run/time_left.h"

#include <algorithm>

namespace {

// Weight of the newest measurement in the smoothed speed: about the last five refreshes count.
constexpr double kNewWeight = 0.3;

} // namespace

void TimeLeftEstimate::Reset() {
    *this = TimeLeftEstimate();
}

std::optional<double> TimeLeftEstimate::Update(double elapsed, double done) {
    done = std::clamp(done, 0.0, 1.0);
    if (elapsed < kSettleSeconds || done < kSettleShare) {
        return std::nullopt;
    }
    if (!m_measuring) {
        // The first speed is the average so far, which includes the slow start.
        m_measuring = true;
        m_speed = done / elapsed;
    } else if (elapsed > m_lastElapsed && done >= m_lastDone) {
        const double recent = (done - m_lastDone) / (elapsed - m_lastElapsed);
        m_speed = kNewWeight * recent + (1 - kNewWeight) * m_speed;
    }
    m_lastElapsed = elapsed;
    m_lastDone = done;
    if (m_speed <= 0) {
        return std::nullopt;
    }
    return (1 - done) / m_speed;
}
