#pragma once

// What the subtitles chosen for burning are: text that libass draws, or pictures (DVD
// subpictures, Blu-ray PGS) laid over the frame, and where they are read from.

#include "platform/engine/picture_steps.h"
#include "platform/result/result_code.h"

#include <string>

struct SubtitleTrack {
    enum class Form { None, Text, Bitmap };
    Form form = Form::None;
    std::string path; // the file the subtitles are read from
    int stream = -1;  // its stream, among all streams of the file
    int textIndex = -1; // Text: the stream's place among the file's subtitle streams
    bool styled = false; // Text: ASS/SSA, whose own styles are kept
    bool operator==(const SubtitleTrack&) const = default;
};

// Opens the source or the subtitle file and finds the stream. A subtitle file gives its first
// subtitle stream. result::FileNotFound, result::UnknownFileType or result::UnsupportedStream,
// with a reason in `error`.
ResultCode FindSubtitleTrack(const SubtitleBurn& burn, const std::string& sourcePath,
                             SubtitleTrack& track, std::string& error);
