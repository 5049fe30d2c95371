#pragma once

// The video bit rate a conversion part gives its encoder.

#include <cstdint>

// For a part of `seconds` (whole seconds of output): FitBitRate(seconds) less the output file's
// own cost per second at the output frame rate (MovieFrameRate by the frame-rate rule, 25 when
// no rate is known), at least 10, and never above VideoBitRate. In kbit/s.
std::int32_t PartVideoBitRate(std::int32_t seconds);
