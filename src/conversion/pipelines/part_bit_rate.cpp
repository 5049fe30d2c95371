/*
 * Turns a part's whole seconds into its encoder's video bit rate, leaving room for the AVI
 * container's own per-second cost.
 */
#include "conversion/pipelines/part_bit_rate.h"

#include "conversion/planner/plan.h"
#include "media/avi_overhead.h"
#include "settings/store/settings.h"

#include <algorithm>

std::int32_t PartVideoBitRate(std::int32_t seconds) {
    const double framesPerSecond = MovieFrameRate > 0 ? OutputFrameRate(MovieFrameRate) : 25.0;
    const std::int32_t fitted = FitBitRate(seconds) - AviContainerKbitPerSecond(framesPerSecond);
    // This clamps to 10..VideoBitRate, so a fitted 5 kbit/s becomes 10.
    return std::min(std::max(fitted, 10), VideoBitRate);
}
