/*
 * Checks two volume conversions: SetBasicAudioVolume maps a 0 to 10000 slider onto hundredths of a
 * decibel, and player::MpvVolumeFromHundredthsDb maps those onto libmpv's 0 to 100 volume. Each
 * table pins the two ends and several points in between.
 */
#include "playback/graph/graph_volume.h"
#include "platform/player/player_volume.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(GraphVolume, LogarithmicSliderToHundredthsOfDecibel) {
    const struct {
        int volume;
        int hundredthsDb;
    } cases[] = {{0, -10000},   {1, -9247},   {100, -4989}, {1000, -2499},
                 {2500, -1505}, {5000, -752}, {9900, -11},  {10000, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(SetBasicAudioVolume(c.volume), c.hundredthsDb) << "volume " << c.volume;
    }
}

// As a worked example of the formula, -6000 is 60 dB down, so log10(v / 100) = -1 and v = 10. The
// table expects anything at or below -10000 to give 0, and anything above 0 dB to stay at 100.
TEST(GraphVolume, HundredthsOfDecibelToLibmpvVolume) {
    // libmpv's volume is cubic in amplitude: 60 * log10(v / 100) dB.
    const struct {
        int hundredthsDb;
        double mpvVolume;
    } cases[] = {{-20000, 0.0}, {-10000, 0.0}, {-6000, 10.0}, {-752, 74.94},
                 {-11, 99.58},  {0, 100.0},    {500, 100.0}};
    for (const auto& c : cases) {
        EXPECT_NEAR(player::MpvVolumeFromHundredthsDb(c.hundredthsDb), c.mpvVolume, 0.01)
            << c.hundredthsDb;
    }
    // Just above silence is still audible, so -10000 alone maps to libmpv's silence.
    EXPECT_GT(player::MpvVolumeFromHundredthsDb(-9999), 0.0);
}
