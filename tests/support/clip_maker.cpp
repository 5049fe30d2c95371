/*
 * Builds one ffmpeg command line from a ClipSpec and runs it: two lavfi inputs, a picture source
 * and a 440 Hz sine tone of the same length, then a codec choice or a drop for each stream, then
 * extra options and the output path.
 */
#include "clip_maker.h"

#include "test_support.h"

#include <filesystem>
#include <sstream>

namespace pvtest {

namespace {

// PCM for avi and wav, libmp3lame for mp3, and mp2 for any other kind, including an empty one.
std::string DefaultAudioCodec(const std::string& kind) {
    if (kind == "avi" || kind == "wav") {
        return "pcm_s16le";
    }
    return kind == "mp3" ? "libmp3lame" : "mp2";
}

} // namespace

bool MakeClip(const std::string& path, const ClipSpec& clip) {
    std::string kind = clip.extension;
    if (kind.empty()) {
        // No kind given: take the path's extension and drop its dot, so clip.avi gives avi.
        kind = std::filesystem::path(path).extension().string();
        if (!kind.empty()) {
            kind.erase(0, 1);
        }
    }
    std::ostringstream pictures;
    if (clip.pictures.empty()) {
        pictures << "testsrc=size=" << clip.width << "x" << clip.height << ":rate=" << clip.fps;
    } else {
        pictures << clip.pictures;
    }
    // The duration is added after either source, so a custom source string gets ':duration=...'
    // appended to its own options.
    pictures << ":duration=" << clip.seconds;
    if (!clip.pictureFilter.empty()) {
        // Filters are joined to the source with a comma, forming a chain after it.
        pictures << "," << clip.pictureFilter;
    }
    std::ostringstream tone;
    tone << "sine=frequency=440:sample_rate=" << clip.sampleRate << ":duration=" << clip.seconds;

    std::ostringstream args;
    args << "-f lavfi -i " << Quote(pictures.str()) << " -f lavfi -i " << Quote(tone.str());
    if (clip.video) {
        args << " -c:v " << clip.videoCodec << " " << clip.videoOptions;
    } else {
        // Both inputs are still given; -vn and -an only leave that stream out of the output.
        args << " -vn";
    }
    if (clip.audio) {
        args << " -ac " << clip.channels << " -c:a "
             << (clip.audioCodec.empty() ? DefaultAudioCodec(kind) : clip.audioCodec) << " "
             << clip.audioOptions;
    } else {
        args << " -an";
    }
    // Extra options come after the codec settings and before the output path.
    args << " " << clip.extra << " " << Quote(path);
    return Ffmpeg(args.str());
}

} // namespace pvtest
