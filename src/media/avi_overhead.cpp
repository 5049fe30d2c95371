#include "media/avi_overhead.h"

#include <cmath>

std::int32_t AviContainerKbitPerSecond(double framesPerSecond) {
    // Each chunk costs its 8-byte header, at most one pad byte, an 8-byte entry in its stream's
    // index and a 16-byte legacy index entry: 33 bytes. At 12.5 frames per second that is
    // 3.5 kbit/s, rounded up.
    constexpr double kBytesPerChunk = 8 + 1 + 8 + 16;
    constexpr double kSoundChunksPerSecond = 1;
    return static_cast<std::int32_t>(
        std::ceil((framesPerSecond + kSoundChunksPerSecond) * kBytesPerChunk * 8 / 1024));
}
