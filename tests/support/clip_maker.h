#pragma once

// The one maker of generated test clips: pictures from a lavfi source (testsrc unless told) and
// a 440 Hz sine tone, written by the ffmpeg command. The suites keep their own presets as
// ClipSpec values.

#include <string>

namespace pvtest {

struct ClipSpec {
    double seconds = 2;
    double fps = 25;
    int width = 320;
    int height = 240;
    bool video = true;
    bool audio = true;
    int channels = 2;
    int sampleRate = 44100;
    // The kind of file, which chooses the default sound codec; empty: the path's extension.
    std::string extension = "";
    std::string audioCodec = ""; // empty: PCM for AVI and WAV, MP3 for .mp3, MP2 otherwise
    // A lavfi picture source with its own size and rate ("color=c=red:size=160x90:rate=25");
    // empty: testsrc at width x height and fps.
    std::string pictures = "";
    std::string pictureFilter = ""; // filters after the source ("noise=alls=60:allf=t+u")
    std::string videoCodec = "mpeg4";
    std::string videoOptions = "-q:v 4";
    std::string audioOptions = ""; // "-b:a 64k"
    std::string extra = "";        // more output options
};

// Pictures full of changing noise: unlike a test pattern, they take every bit the encoder is
// allowed (about 500 kbit/s at 2000, under 100 at 100), so an output shows the rate it got.
inline const ClipSpec kNoisyClip{.seconds = 4,
                                 .width = 208,
                                 .height = 176,
                                 .channels = 1,
                                 .pictureFilter = "noise=alls=60:allf=t+u",
                                 .videoOptions = "-q:v 2"};

// Returns false (with a test failure) when ffmpeg could not make it.
bool MakeClip(const std::string& path, const ClipSpec& clip);

} // namespace pvtest
