/*
 * Computes the byte length of an MPEG audio frame from its 32-bit header, or returns 0 for a
 * header with a reserved version, layer or sample-rate index.
 */
#include "media/avi_writer.h"

std::uint32_t MpegFrameLength(std::uint32_t h) {
    // ISO/IEC 11172-3 and 13818-3 tables, in kbit/s: [MPEG-1 layer I, II, III, MPEG-2/2.5 layer I,
    // layers II and III].
    static const std::uint16_t BitRates[5][16] = {
        {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
        {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
        {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
        {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0},
    };
    static const std::uint32_t SampleRates[3] = {44100, 48000, 32000};

    // Below this value, the 11 frame-sync bits are not all set.
    if (h < 0xFFE00000u) {
        return 0;
    }
    const std::uint32_t version = (h >> 19) & 3;   // 3 MPEG-1, 2 MPEG-2, 0 MPEG-2.5
    const std::uint32_t layerBits = (h >> 17) & 3; // 3 layer I, 2 layer II, 1 layer III
    if (version == 1 || layerBits == 0) {
        return 0;
    }
    const std::uint32_t layer = 4 - layerBits;
    const std::uint32_t rateIndex = (h >> 10) & 3;
    if (rateIndex == 3) {
        return 0;
    }
    const bool mpeg1 = version == 3;
    const int table = mpeg1 ? static_cast<int>(layer) - 1 : (layer == 1 ? 3 : 4);
    const std::uint32_t b = BitRates[table][(h >> 12) & 15];
    // MPEG-2 halves and MPEG-2.5 quarters the base rates: for example, index 0 gives 22050 or
    // 11025 Hz.
    const std::uint32_t s = SampleRates[rateIndex] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
    const std::uint32_t p = (h >> 9) & 1;
    if (layer == 1) {
        return (12000 * b / s + p) * 4;
    }
    if (layer == 2 || mpeg1) {
        // MPEG-1 layers II and III and MPEG-2 layer II have 1152 samples per frame: at 128 kbit/s
        // and 44100 Hz, 144000*128/44100 is 417, or 418 with padding.
        return 144000 * b / s + p;
    }
    return 72000 * b / s + p;
}
