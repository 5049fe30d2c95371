#pragma once

// The writers' yield to the user interface: at most once per 100000 bytes of source data, publish
// the progress, let pending events run and look at the stop request.

#include "media/pump_events.h"
#include "media/remux_progress.h"

#include <cstdint>

class ProgressStep {
public:
    explicit ProgressStep(const PumpEvents& pumpEvents) : m_pumpEvents(pumpEvents) {
        RemuxProgress = 0;
    }

    // Returns false when the run was asked to stop. progress is evaluated only when a step is due.
    template <typename Progress> bool Advance(std::int64_t bytesProcessed, Progress&& progress) {
        if (bytesProcessed <= m_threshold) {
            return true;
        }
        m_threshold = bytesProcessed + Step;
        RemuxProgress = progress();
        return !(m_pumpEvents && m_pumpEvents());
    }

private:
    static constexpr std::int64_t Step = 100000;
    const PumpEvents& m_pumpEvents;
    std::int64_t m_threshold = Step;
};
