#pragma once

// The media detector: per file the number of streams, per stream its kind and length, for a
// picture stream its frame rate and for a sound stream its channel count. Each request answers
// with a result code, so that every value can be "unavailable" (a failure code).

#include "platform/result/result_code.h"

#include <cstdint>
#include <memory>
#include <string>

enum class StreamMajorType { Other, Video, Audio };

class IMediaDetector {
public:
    virtual ~IMediaDetector() = default;

    // Opens the file for the questions below; a file that cannot be read has no streams.
    virtual ResultCode SetFilename(const std::string& path) = 0;
    virtual ResultCode GetOutputStreams(std::int32_t& count) = 0;
    // Chooses the stream (0-based) the following requests are about.
    virtual ResultCode SetCurrentStream(std::int32_t index) = 0;
    virtual ResultCode GetStreamType(StreamMajorType& type) = 0;
    virtual ResultCode GetStreamLength(double& seconds) = 0;
    // Frames per second of a picture stream.
    virtual ResultCode GetFrameRate(double& framesPerSecond) = 0;
    // Channel count of a sound stream's wave format.
    virtual ResultCode GetAudioChannels(std::int32_t& channels) = 0;
};

// The detector built on libavformat.
std::unique_ptr<IMediaDetector> CreateMediaDetector();
