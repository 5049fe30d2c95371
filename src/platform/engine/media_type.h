#pragma once

// The media type of a time-line group: the output format of its stream.

#include <cstdint>

enum class MajorType { None, Video, Audio };

// The frame format proposed for a video group (uncompressed RGB frames, as a bitmap header
// describes them). The pipelines change width, height and image size and keep the rest.
struct VideoInfo {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint16_t bitCount = 0;
    std::uint32_t imageSize = 0;
    std::int64_t avgTimePerFrame = 0; // 100-ns units; filled from the output frame rate
};

// A PCM wave format; only 16-bit PCM is rendered.
struct WaveFormat {
    std::uint16_t formatTag = 0; // 1 = PCM
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSec = 0;
    std::uint32_t avgBytesPerSec = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
};

struct MediaType {
    MajorType majorType = MajorType::None;
    VideoInfo video; // meaningful for MajorType::Video
    WaveFormat wave; // meaningful for MajorType::Audio

    // A record cleared to zeros with only its major type set.
    static MediaType OfMajorType(MajorType major) {
        MediaType t;
        t.majorType = major;
        return t;
    }
};
