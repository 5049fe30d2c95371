// The decoder's threads for the sources measured: one where decoding costs about what encoding
// does, the decoder's own threads where it costs clearly more or where nothing is known of it.

#include "platform/engine/decoding_threads.h"

#include <gtest/gtest.h>

namespace {

struct ThreadsCase {
    const char* name;
    SourcePictures source;
    OutputPictures output;
    unsigned cores;
    int threads;
};

constexpr SourcePictures H264(int width, int height, std::int64_t bitRate) {
    return {AV_CODEC_ID_H264, true, width, height, 25, bitRate};
}

TEST(DecodingThreads, OneWhereDecodingCostsAboutWhatEncodingDoes) {
    const OutputPictures qvga{320, 240, 12.5};
    const ThreadsCase cases[] = {
        // 640x480 at 0.79 Mbit/s: 1.0 ms of decoding to 1.0 ms of encoding a frame.
        {"SD to 320x240", H264(640, 480, 786000), qvga, 2, 1},
        {"SD to 416x352", H264(640, 480, 786000), {416, 352, 12.5}, 2, 1},
        // The smallest screen costs too little to encode to keep up with the decoder.
        {"SD to 208x176", H264(640, 480, 786000), {208, 176, 12.5}, 2, 3},
        // Film grain at 1.5 Mbit/s: 1.5 ms of decoding to 2.3 ms of encoding a frame, since
        // a busy picture costs the encoder more than twice what a clean one does.
        {"SD with grain to 320x240", H264(640, 480, 1500000), qvga, 2, 1},
        {"SD with grain to 416x352", H264(640, 480, 1500000), {416, 352, 12.5}, 2, 1},
        {"SD with grain to 208x176", H264(640, 480, 1500000), {208, 176, 12.5}, 2, 3},
        // However busy, a picture costs the encoder no more than grain does, so a high bit
        // rate is mostly decoding work.
        {"SD at 6.9 Mbit/s", H264(640, 480, 6884000), qvga, 2, 3},
        {"size unknown", H264(0, 0, 1500000), qvga, 2, 3},
        {"HD at 2.4 Mbit/s", H264(1280, 720, 2389000), qvga, 2, 3},
        {"bit rate unknown", H264(640, 480, 0), qvga, 2, 3},
        {"frame rate unknown", {AV_CODEC_ID_H264, true, 640, 480, 0, 786000}, qvga, 2, 3},
        // No measure for other decoders: a thread more than the cores, or one per core for
        // one that only splits pictures into slices.
        {"MPEG-4 part 2", {AV_CODEC_ID_MPEG4, true, 640, 480, 25, 786000}, qvga, 2, 3},
        {"MPEG-2", {AV_CODEC_ID_MPEG2VIDEO, false, 720, 576, 25, 5000000}, qvga, 2, 2},
        {"MPEG-2 on one core", {AV_CODEC_ID_MPEG2VIDEO, false, 720, 576, 25, 5000000}, qvga, 1, 1},
        {"HD on one core", H264(1280, 720, 2389000), qvga, 1, 2},
        {"HD on sixteen cores", H264(1280, 720, 2389000), qvga, 16, 8},
    };
    for (const ThreadsCase& c : cases) {
        EXPECT_EQ(DecodingThreads(c.source, c.output, c.cores), c.threads) << c.name;
    }
}

} // namespace
