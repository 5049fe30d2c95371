// The DivX-compatible encoder: libavcodec's MPEG-4 part 2 encoder with the FourCC "DX50",
// configured from the "\Software\DivXNetworks\DivX4Windows" profile, single-pass at the
// profile's bit rate.

#include "platform/encoders/divx_encoder.h"

#include "platform/av/av_handles.h"
#include "platform/encoders/encoder_profile.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <algorithm>

namespace {

// Configures libavcodec's MPEG-4 encoder from a DivX profile, then feeds it frames and collects
// every packet ready after each call.
class DivxEncoder : public VideoEncoder {
public:
    // A given bit rate in kbit/s reaches the profile, which multiplies it by 1000 for this kind.
    DivxEncoder(const registry::RegistryStore& store, std::optional<std::int32_t> bitRate)
        : m_profile(store, EncoderKind::DivxCompatible, bitRate) {}

    ResultCode Open(const EncoderSetup& setup, std::string& error) override {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
        if (codec == nullptr) {
            error = "No MPEG-4 encoder in libavcodec";
            return result::NoDecoder;
        }
        m_ctx.reset(avcodec_alloc_context3(codec));
        AVCodecContext* c = m_ctx.get();
        const EncoderProfile& p = m_profile;
        // In bit/s: the default 780000 is 780 kbit/s, and a given 900 kbit/s arrives as 900000.
        // Clamped to 1000 .. 100000000.
        m_bitRate = std::clamp<std::int64_t>(p.DWord("Bitrate"), 1000, 100000000);
        c->width = setup.width;
        c->height = setup.height;
        c->pix_fmt = AV_PIX_FMT_YUV420P;
        // One tick per frame: at 25/1 the time base is 1/25, which matches the pts counter in
        // Encode.
        c->time_base = av_inv_q(setup.frameRate);
        c->framerate = setup.frameRate;
        // The same FourCC that FourCC() reports.
        c->codec_tag = MKTAG('D', 'X', '5', '0');
        c->bit_rate = m_bitRate;
        c->gop_size = std::clamp(p.Int("Max Keyframe Interval"), 1, 10000);
        // Any non-zero value allows one B-frame between references; 0 allows none.
        c->max_b_frames = p.DWord("Bidirectional Encoding") != 0 ? 1 : 0;
        // Quality 0-5 enables more encoding work. From 2 it uses four motion vectors per
        // macroblock, from 4 rate-based macroblock decisions, and at 5 trellis quantisation; the
        // default 5 takes all three.
        int quality = std::clamp(p.Int("Quality"), 0, 5);
        if (quality >= 2) {
            c->flags |= AV_CODEC_FLAG_4MV;
        }
        if (quality >= 4) {
            c->mb_decision = FF_MB_DECISION_BITS;
        }
        if (quality >= 5) {
            c->trellis = 1;
        }
        if (p.DWord("Quarter-pel") != 0) {
            c->flags |= AV_CODEC_FLAG_QPEL;
        }
        // libavcodec does not encode global motion compensation: "Use GMC" is not available.
        if (p.DWord("MPEG quant") != 0) {
            // mpeg_quant is a private option of the MPEG-4 encoder, so it is set on priv_data and
            // not on the context.
            av_opt_set_int(c->priv_data, "mpeg_quant", 1, 0);
        }
        // Encoding runs on one thread.
        c->thread_count = 1;
        int rc = avcodec_open2(c, codec, nullptr);
        if (rc < 0) {
            error = "The MPEG-4 encoder refused its settings: " + av::ErrorText(rc);
            return result::InvalidArgument;
        }
        // One packet is reused for every receive; Drain unreferences it after copying.
        m_packet = av::MakePacket();
        return result::Ok;
    }

    ResultCode Encode(const AVFrame& frame, std::vector<EncodedChunk>& out,
                      std::string& error) override {
        av::Frame copy(av_frame_clone(&frame));
        if (!copy) {
            error = "Out of memory";
            return result::OutOfMemory;
        }
        // Frames are numbered 0, 1, 2 … in the order given, whatever pts they carried.
        copy->pts = m_nextPts++;
        // Clears the type a decoded frame brings, so the encoder chooses I, P or B frames itself
        // from its GOP settings.
        copy->pict_type = AV_PICTURE_TYPE_NONE;
        int rc = avcodec_send_frame(m_ctx.get(), copy.get());
        if (rc < 0) {
            error = "The MPEG-4 encoder failed: " + av::ErrorText(rc);
            return result::Fail;
        }
        return Drain(out, error);
    }

    ResultCode Flush(std::vector<EncodedChunk>& out, std::string& error) override {
        // A null frame starts draining. EOF means a flush has already happened; it is accepted so
        // Drain still collects what is left.
        int rc = avcodec_send_frame(m_ctx.get(), nullptr);
        if (rc < 0 && rc != AVERROR_EOF) {
            error = "The MPEG-4 encoder failed: " + av::ErrorText(rc);
            return result::Fail;
        }
        return Drain(out, error);
    }

    std::string FourCC() const override { return "DX50"; }
    std::int64_t BitRate() const override { return m_bitRate; }

private:
    ResultCode Drain(std::vector<EncodedChunk>& out, std::string& error) {
        for (;;) {
            int rc = avcodec_receive_packet(m_ctx.get(), m_packet.get());
            // EAGAIN means more input is needed and EOF means fully drained; both end this drain
            // normally.
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) {
                return result::Ok;
            }
            if (rc < 0) {
                error = "The MPEG-4 encoder failed: " + av::ErrorText(rc);
                return result::Fail;
            }
            EncodedChunk chunk;
            // Copied out because the packet is unreferenced and reused on the next receive.
            chunk.data.assign(m_packet->data, m_packet->data + m_packet->size);
            chunk.keyFrame = (m_packet->flags & AV_PKT_FLAG_KEY) != 0;
            out.push_back(std::move(chunk));
            av_packet_unref(m_packet.get());
        }
    }

    EncoderProfile m_profile;
    av::CodecContext m_ctx;
    av::Packet m_packet;
    std::int64_t m_bitRate = 0;
    std::int64_t m_nextPts = 0;
};

} // namespace

std::unique_ptr<VideoEncoder> CreateDivxEncoder(const registry::RegistryStore& store,
                                                std::optional<std::int32_t> bitRate) {
    return std::make_unique<DivxEncoder>(store, bitRate);
}
