/*
 * Keeps libav silent by default unless ShowLibavLog already chose a level.
 */
#include "platform/av/log_level.h"

extern "C" {
#include <libavutil/log.h>
}

#include <atomic>

namespace av {

namespace {
std::atomic<bool> g_chosen{false};
} // namespace

void ShowLibavLog(bool show) {
    g_chosen = true;
    av_log_set_level(show ? AV_LOG_INFO : AV_LOG_QUIET);
}

void ApplyLibavLogChoice() {
    // The exchange records that a choice is made, so later calls never override it.
    if (!g_chosen.exchange(true)) {
        av_log_set_level(AV_LOG_QUIET);
    }
}

} // namespace av
