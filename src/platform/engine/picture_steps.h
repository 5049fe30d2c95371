#pragma once

// What is done to a clip's pictures before they are fitted into the output frame, as the
// conversion asks for it: plain values, no library types. The render plan works out for each
// source what `Auto` means (whether its frames are interlaced, where its black bars lie).

#include <string>

enum class DeinterlaceMode {
    Auto, // when the source marks its frames interlaced, or a look at its start finds them so
    On,
    Off,
};

enum class BarCropMode {
    Off,  // the picture stays framed as the source frames it
    Auto, // black bars burnt into the source are measured and cut away before fitting
};

// The subtitles burnt into the picture.
struct SubtitleBurn {
    enum class Kind {
        None,
        SourceStream, // a subtitle stream of the clip's own source
        File,         // a subtitle file (.srt, .ass, .vtt) beside the source or anywhere
    };
    Kind kind = Kind::None;
    int streamIndex = -1; // SourceStream: the stream's index among all streams of the source
    std::string path;     // File: the subtitle file

    static SubtitleBurn None() { return {}; }
    static SubtitleBurn Stream(int index) { return {Kind::SourceStream, index, {}}; }
    static SubtitleBurn FromFile(std::string file) { return {Kind::File, -1, std::move(file)}; }
    bool operator==(const SubtitleBurn&) const = default;
};

struct PictureSteps {
    DeinterlaceMode deinterlace = DeinterlaceMode::Auto;
    BarCropMode crop = BarCropMode::Off;
    SubtitleBurn subtitles;
    bool operator==(const PictureSteps&) const = default;
};
