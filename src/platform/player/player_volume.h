#pragma once

namespace player {

// libmpv's volume for a level in hundredths of a decibel, from -10000 (silence) to 0 (full level).
// libmpv's volume v in 0..100 scales the amplitude by (v / 100)^3, that is 60 * log10(v / 100) dB,
// so v = 100 * 10^(level / 6000); -10000 itself is silence (0), as on the media framework's scale.
double MpvVolumeFromHundredthsDb(int hundredthsDb);

} // namespace player
