#pragma once

// The encoder interface the render engine drives (inside the platform layer only: it speaks
// libav frames). Each encoder turns YUV 4:2:0 frames into MPEG-4 part 2 chunks for an AVI: over
// a whole render it gives exactly one chunk per input frame, in order, so that chunk i of the
// file is shown at frame time i (an empty chunk repeats the previous picture).

#include "platform/registry/registry_store.h"
#include "platform/result/result_code.h"
#include "platform/encoders/video_compressor.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/rational.h>
}

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct EncodedChunk {
    std::vector<std::uint8_t> data; // may be empty
    bool keyFrame = false;
};

struct EncoderSetup {
    int width = 0;
    int height = 0;
    AVRational frameRate{25, 1};
};

class VideoEncoder {
public:
    virtual ~VideoEncoder() = default;
    // Reads the profile and prepares the encoder; on failure `error` says why.
    virtual ResultCode Open(const EncoderSetup& setup, std::string& error) = 0;
    // One YUV420P frame of the set-up size in; any finished chunks are appended to out.
    virtual ResultCode Encode(const AVFrame& frame, std::vector<EncodedChunk>& out,
                              std::string& error) = 0;
    // After the last frame: the chunks still held back (B-frame delay).
    virtual ResultCode Flush(std::vector<EncodedChunk>& out, std::string& error) = 0;
    // The FourCC for the AVI stream header, e.g. "XVID".
    virtual std::string FourCC() const = 0;
    // Target of the rate control in bit/s, as read from the profile (for logs and tests).
    virtual std::int64_t BitRate() const = 0;
};

// The encoder for a compressor object, configured from its key in the store (its bit rate from
// the object when one was handed to it).
std::unique_ptr<VideoEncoder> CreateVideoEncoder(const VideoCompressor& compressor,
                                                 const registry::RegistryStore& store);
