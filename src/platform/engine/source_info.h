#pragma once

// What the engine needs to know about a source before rendering it: which streams it has, the
// video frame rate and size, and where each stream ends.

#include "platform/result/result_code.h"

#include <string>

struct SourceInfo {
    bool hasVideo = false;
    double frameRate = 0; // frames per second, 0 when unknown
    int width = 0, height = 0;
    double videoEnd = 0; // seconds from the start of the file; 0 when unknown
    // videoEnd is the stream's own length (false: the container's, as Matroska gives no length
    // per stream).
    bool videoEndStated = false;
    // Where the container's header says the pictures end, when it says so (AVI's frame count);
    // well beyond videoEnd means the file was cut short.
    double statedVideoEnd = 0;
    bool hasAudio = false;
    int channels = 0;
    int sampleRate = 0;
    double audioEnd = 0;
    bool audioEndStated = false; // as videoEndStated
    double duration = 0;         // of the whole file, 0 when unknown
};

// The sound described is soundStream (a stream index), or with -1 the source's default sound.
// result::FileNotFound for a missing file, result::UnknownFileType when libavformat cannot read
// it, result::UnsupportedStream when soundStream is no sound stream of the file.
ResultCode ProbeSource(const std::string& path, SourceInfo& info, int soundStream = -1);
