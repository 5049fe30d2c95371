#include "media/avi_writer.h"

#include <gtest/gtest.h>

namespace {

TEST(MpegFrameLength, FollowsTheStandardsTables) {
    struct Case {
        std::uint32_t header;
        std::uint32_t length;
    };
    for (const Case& c : {
             Case{0xFFF38000u, 208},                         // MPEG-2 Layer III 64 kbit/s 22050 Hz
             Case{0xFFF38200u, 209},                         // the same, padded
             Case{0xFFFB7800u, 432},                         // MPEG-1 Layer III 96 kbit/s 32000 Hz
             Case{0xFFFB3800u, 216},                         // MPEG-1 Layer III 48 kbit/s 32000 Hz
             Case{0xFFFB9000u, 417},                         // 128 kbit/s 44100 Hz
             Case{0xFFFB9200u, 418}, Case{0xFFFD9000u, 522}, // MPEG-1 Layer II 160 kbit/s 44100 Hz
             Case{0xFFFF9000u, 4 * (12000 * 288 / 44100)},   // Layer I index 9 = 288 kbit/s
             Case{0xFFE38000u, 417},                     // MPEG-2.5 Layer III 64 kbit/s 11025 Hz
             Case{0xFFE38800u, 576},                     // the same at 8000 Hz
             Case{0xFFF38C00u, 0},                       // sample rate index 3
             Case{0xFFEB9000u, 0},                       // version 1 is reserved
             Case{0xFFF98800u, 0},                       // layer 0 is reserved
             Case{0xFFDB9000u, 0},                       // sync bits incomplete
             Case{0x00000000u, 0}, Case{0xFFFB0000u, 0}, // free format: bit rate 0
             Case{0xFFFBF000u, 0},                       // bit rate index 15
         }) {
        EXPECT_EQ(MpegFrameLength(c.header), c.length) << std::hex << c.header;
    }
}

} // namespace
