/*
 * Turns a level in hundredths of a decibel into libmpv's 0..100 volume, clamped at both ends.
 */
#include "platform/player/player_volume.h"

#include <cmath>

namespace player {

double MpvVolumeFromHundredthsDb(int hundredthsDb) {
    constexpr int kSilence = -10000;
    if (hundredthsDb <= kSilence) {
        return 0.0;
    }
    if (hundredthsDb >= 0) {
        return 100.0;
    }
    // For example, -6000 gives 100 * 10^-1 = 10.
    return 100.0 * std::pow(10.0, hundredthsDb / 6000.0);
}

} // namespace player
