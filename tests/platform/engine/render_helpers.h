#pragma once

// Shared pieces of the engine tests: building the time line of a conversion part the way the
// pipelines do, running a render to its end, and reading the result with independent tools.

#include "platform/engine/render_engine.h"
#include "platform/engine/source_info.h"
#include "test_support.h"
#include "platform/engine/timeline.h"

#include <string>
#include <vector>

namespace enginetest {

struct PartSpec {
    std::string source;
    double start = 0, stop = 0;
    bool video = true;
    int width = 320, height = 240;
    int stretchMode = StretchToFrame;
    double threshold = 18; // frame rate above which the output runs at half the rate
    bool divx = false;
    int sampleRate = 32000, channels = 1;
    PictureSteps steps; // deinterlacing, black-bar crop, subtitles
};

struct RenderOutcome {
    long eventCode = 0;
    std::string error;
    double duration = 0;  // seconds
    double outputFps = 0; // of the video group
};

// The time line of one part (video and audio group, or audio only) as the pipelines build it.
void BuildPart(const PartSpec& part, Timeline& timeline);
// Builds, renders into out and waits for the end.
RenderOutcome RenderPart(const PartSpec& part, const std::string& out);
RenderOutcome RenderTimeline(const Timeline& timeline, const std::string& out, bool divx = false);

// ffprobe's view of one stream: "key=value" lines of the given entries.
std::string Probe(const std::string& file, const std::string& stream, const std::string& entries);
// Decodes the whole file without an error message (ffmpeg), through GStreamer and mplayer.
void ExpectIndependentReadersAccept(const std::string& file, bool hasVideo);

// Decoded sound as mono 16-bit at 8000 Hz (ffmpeg).
std::vector<short> DecodeSound(const std::string& file);
// Per decoded frame its time and mean luma (ffmpeg).
std::vector<std::pair<double, double>> DecodeLuma(const std::string& file);

// A per-suite scratch folder with the registry store pointed into it.
pvtest::TempDir& Scratch();

} // namespace enginetest
