#pragma once

// Owners for the C handles of libavformat, libavcodec, libavfilter and libswresample.
// Each deleter calls the library's own free function, which also clears what it frees.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavutil/error.h>
#include <libavutil/frame.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <memory>
#include <string>

namespace av {

// What a custom AVIOContext reads from (its opaque). An input context opened on such a context
// (AVFMT_FLAG_CUSTOM_IO) owns it: closing the input frees the AVIOContext, its buffer and this.
class CustomIo {
public:
    virtual ~CustomIo() = default;
};

struct InputContextDeleter {
    void operator()(AVFormatContext* p) const {
        AVIOContext* io = p != nullptr && (p->flags & AVFMT_FLAG_CUSTOM_IO) ? p->pb : nullptr;
        avformat_close_input(&p);
        if (io != nullptr) {
            delete static_cast<CustomIo*>(io->opaque);
            av_freep(&io->buffer);
            avio_context_free(&io);
        }
    }
};
// An output context owns its AVIOContext only when the caller opened one; close that first.
struct OutputContextDeleter {
    void operator()(AVFormatContext* p) const {
        if (p != nullptr && p->pb != nullptr && !(p->oformat->flags & AVFMT_NOFILE)) {
            avio_closep(&p->pb);
        }
        avformat_free_context(p);
    }
};
struct CodecContextDeleter {
    void operator()(AVCodecContext* p) const { avcodec_free_context(&p); }
};
struct FrameDeleter {
    void operator()(AVFrame* p) const { av_frame_free(&p); }
};
struct PacketDeleter {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FilterGraphDeleter {
    void operator()(AVFilterGraph* p) const { avfilter_graph_free(&p); }
};
struct SwrDeleter {
    void operator()(SwrContext* p) const { swr_free(&p); }
};
struct SwsDeleter {
    void operator()(SwsContext* p) const { sws_freeContext(p); }
};

using InputContext = std::unique_ptr<AVFormatContext, InputContextDeleter>;
using OutputContext = std::unique_ptr<AVFormatContext, OutputContextDeleter>;
using CodecContext = std::unique_ptr<AVCodecContext, CodecContextDeleter>;
using Frame = std::unique_ptr<AVFrame, FrameDeleter>;
using Packet = std::unique_ptr<AVPacket, PacketDeleter>;
using FilterGraph = std::unique_ptr<AVFilterGraph, FilterGraphDeleter>;
using Resampler = std::unique_ptr<SwrContext, SwrDeleter>;
using Scaler = std::unique_ptr<SwsContext, SwsDeleter>;

inline Frame MakeFrame() { return Frame(av_frame_alloc()); }
inline Packet MakePacket() { return Packet(av_packet_alloc()); }

// libav's text for one of its negative error numbers.
inline std::string ErrorText(int errnum) {
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(errnum, buffer, sizeof buffer);
    return buffer;
}

} // namespace av
