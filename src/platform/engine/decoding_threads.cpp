#include "platform/engine/decoding_threads.h"

#include <algorithm>

namespace {

// Measured costs, in milliseconds, of the work on either side. Only their ratio matters, so
// they hold on faster and slower machines alike. H.264 decoding costs about 0.7 ms a million
// pixels and 12.4 ms a million bits; its non-reference pictures that no output frame shows
// are skipped, about a fifth of the pictures when the frame rate is halved. Fitting costs about
// 0.65 ms a million source pixels. Encoding with the XviD profile costs 11 ms a million pixels
// for a clean picture (a test pattern at 0.1 bit a source pixel) and 27.5 ms for one with film
// grain (0.2 bit a source pixel and more): noise defeats the motion search's early stops and
// fills every block. The bits a source spends on each pixel tell how busy its picture is; in
// between the cost is taken as rising evenly.
constexpr double kH264MsPerMegapixel = 0.7;
constexpr double kH264MsPerMegabit = 12.4;
constexpr double kPicturesDecodedShare = 0.8;
constexpr double kFitMsPerSourceMegapixel = 0.65;
constexpr double kEncodeMsPerMegapixelClean = 11.0;
constexpr double kEncodeMsPerMegapixelGrain = 27.5;
constexpr double kCleanBitsPerPixel = 0.1;
constexpr double kGrainBitsPerPixel = 0.2;
// One thread while decoding costs at most this much more than encoding: up to there the
// decoder's own threads cost more in CPU time than they win.
constexpr double kOneThreadUpTo = 1.2;

bool DecodesAboutAsFastAsEncoding(const SourcePictures& source, const OutputPictures& output) {
    if (source.codec != AV_CODEC_ID_H264 || source.bitRate <= 0 || source.fps <= 0 ||
        output.fps <= 0 || source.width <= 0 || source.height <= 0) {
        return false; // no measure for it: the decoder's threads are the safe side
    }
    const double sourceMegapixels = source.width * static_cast<double>(source.height) / 1e6;
    const double megabitsPerPicture = source.bitRate / source.fps / 1e6;
    const double shown = source.fps / output.fps;
    const double picturesPerFrame = shown > 1.01 ? shown * kPicturesDecodedShare : shown;
    const double decode = picturesPerFrame * (kH264MsPerMegapixel * sourceMegapixels +
                                              kH264MsPerMegabit * megabitsPerPicture);
    const double bitsPerPixel = source.bitRate / (source.fps * sourceMegapixels * 1e6);
    const double busy = std::clamp((bitsPerPixel - kCleanBitsPerPixel) /
                                       (kGrainBitsPerPixel - kCleanBitsPerPixel),
                                   0.0, 1.0);
    const double encodeMsPerMegapixel =
        kEncodeMsPerMegapixelClean +
        busy * (kEncodeMsPerMegapixelGrain - kEncodeMsPerMegapixelClean);
    const double encode =
        encodeMsPerMegapixel * output.width * static_cast<double>(output.height) / 1e6 +
        kFitMsPerSourceMegapixel * sourceMegapixels;
    return decode <= kOneThreadUpTo * encode;
}

} // namespace

int DecodingThreads(const SourcePictures& source, const OutputPictures& output, unsigned cores) {
    cores = std::clamp(cores, 1u, 8u);
    if (!source.frameThreads) {
        return static_cast<int>(cores);
    }
    if (DecodesAboutAsFastAsEncoding(source, output)) {
        return 1;
    }
    return static_cast<int>(std::min(cores + 1, 8u));
}
