/*
 * Writes an AVI file through libavformat's avi muxer. Create allocates the muxer and opens the
 * file, AddVideo and AddAudio declare the streams, and Begin writes the header. WriteVideo and
 * WriteAudio turn raw buffers into packets that go out through Write, and Finish writes the
 * trailer and closes the file. The calls must come in that order. One packet is reused for all
 * writes, and a counter for each stream supplies its timestamps. Each failing path puts a text in
 * the caller's error and returns a ResultCode.
 */
#include "platform/engine/avi_output.h"

#include <cerrno>
#include <cstring>

namespace {
// Maps a negative libav error code to a ResultCode: no space left and over quota both become
// DiskFull, so a full disk can be told apart from any other write error, and everything else
// becomes Fail.
ResultCode WriteFailure(int rc) {
    return rc == AVERROR(ENOSPC) || rc == AVERROR(EDQUOT) ? result::DiskFull : result::Fail;
}
// The file a failure is about, for its reason.
std::string FileName(const AVFormatContext& ctx) {
    return ctx.url != nullptr ? ctx.url : "(unnamed)";
}
} // namespace

ResultCode AviOutput::Create(const std::string& path, std::string& error) {
    AVFormatContext* raw = nullptr;
    int rc = avformat_alloc_output_context2(&raw, nullptr, "avi", path.c_str());
    if (rc < 0 || raw == nullptr) {
        error = "Cannot set up the AVI writer: " + av::ErrorText(rc);
        return result::Fail;
    }
    // From here m_ctx owns the context, so it is freed even when opening the file below fails, and
    // raw stays usable as a plain pointer into it.
    m_ctx.reset(raw);
    // Creates or truncates the file and stores its I/O context in the muxer's pb, where every
    // later write and Finish find it.
    rc = avio_open(&raw->pb, path.c_str(), AVIO_FLAG_WRITE);
    if (rc < 0) {
        error = "Cannot create " + path + ": " + av::ErrorText(rc);
        // A missing permission and a missing folder get codes of their own; any other failure goes
        // through WriteFailure.
        return rc == AVERROR(EACCES)   ? result::AccessDenied
               : rc == AVERROR(ENOENT) ? result::PathNotFound
                                       : WriteFailure(rc);
    }
    return result::Ok;
}

void AviOutput::AddVideo(int width, int height, AVRational frameRate, const std::string& fourcc,
                         std::int64_t bitRate) {
    AVStream* st = avformat_new_stream(m_ctx.get(), nullptr);
    st->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    st->codecpar->codec_id = AV_CODEC_ID_MPEG4;
    // The chunk tag is built from the first four characters of fourcc, while the codec id stays
    // MPEG-4 part 2.
    st->codecpar->codec_tag = MKTAG(fourcc[0], fourcc[1], fourcc[2], fourcc[3]);
    st->codecpar->width = width;
    st->codecpar->height = height;
    st->codecpar->bit_rate = bitRate;
    st->codecpar->format = AV_PIX_FMT_YUV420P;
    // The time base is one frame: for 25/1 it is 1/25, so WriteVideo's frame counter serves
    // directly as pts, and the 10th frame gets pts 9.
    st->time_base = av_inv_q(frameRate);
    st->avg_frame_rate = frameRate;
    st->r_frame_rate = frameRate;
    m_video = st->index;
}

void AviOutput::AddAudio(int sampleRate, int channels) {
    AVStream* st = avformat_new_stream(m_ctx.get(), nullptr);
    st->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
    st->codecpar->codec_id = AV_CODEC_ID_PCM_S16LE;
    st->codecpar->codec_tag = 1;
    st->codecpar->sample_rate = sampleRate;
    // block_align is one sample frame of 16-bit samples, 4 bytes for stereo, and 48000 Hz stereo
    // gives a bit rate of 48000 * 2 * 16 = 1536000.
    av_channel_layout_default(&st->codecpar->ch_layout, channels);
    st->codecpar->bits_per_coded_sample = 16;
    st->codecpar->block_align = channels * 2;
    st->codecpar->bit_rate = static_cast<std::int64_t>(sampleRate) * channels * 16;
    // One tick per sample frame, so WriteAudio's running count of frames serves as pts.
    st->time_base = AVRational{1, sampleRate};
    m_audio = st->index;
    m_channels = channels;
}

ResultCode AviOutput::Begin(std::string& error) {
    int rc = avformat_write_header(m_ctx.get(), nullptr);
    if (rc < 0) {
        error = "Cannot write the AVI header of " + FileName(*m_ctx) + ": " + av::ErrorText(rc);
        return WriteFailure(rc);
    }
    // Finish does nothing unless this is set.
    m_begun = true;
    return result::Ok;
}

ResultCode AviOutput::Write(AVPacket* packet, std::string& error) {
    // The muxer orders the chunks of both streams by their times: a second of sound goes before
    // the pictures of that second, however late the render hands it in.
    int rc = av_interleaved_write_frame(m_ctx.get(), packet);
    if (rc >= 0) {
        // A packet write can succeed while the buffered I/O context has recorded a failure;
        // reading that error here reports it at this packet instead of later.
        rc = m_ctx->pb->error;
    }
    if (rc < 0) {
        error = "Cannot write the intermediate file " + FileName(*m_ctx) + ": " + av::ErrorText(rc);
        return WriteFailure(rc);
    }
    return result::Ok;
}

ResultCode AviOutput::WriteVideo(const std::uint8_t* data, size_t size, bool keyFrame,
                                 std::string& error) {
    AVPacket* p = m_packet.get();
    av_packet_unref(p);
    // A size of zero gives an empty packet, which becomes an empty chunk, and the copy below is
    // skipped for it.
    if (av_new_packet(p, static_cast<int>(size)) < 0) {
        error = "Out of memory";
        return result::OutOfMemory;
    }
    if (size > 0) {
        std::memcpy(p->data, data, size);
    }
    p->stream_index = m_video;
    // Timestamps count calls in the 1/fps time base set by AddVideo, and empty chunks count too.
    p->pts = p->dts = m_videoCount++;
    p->duration = 1;
    p->flags = keyFrame ? AV_PKT_FLAG_KEY : 0;
    return Write(p, error);
}

ResultCode AviOutput::WriteAudio(const std::int16_t* samples, int frames, std::string& error) {
    AVPacket* p = m_packet.get();
    av_packet_unref(p);
    // Interleaved samples of two bytes each: 48000 frames of stereo make 192000 bytes.
    size_t bytes = static_cast<size_t>(frames) * m_channels * 2;
    if (av_new_packet(p, static_cast<int>(bytes)) < 0) {
        error = "Out of memory";
        return result::OutOfMemory;
    }
    std::memcpy(p->data, samples, bytes);
    p->stream_index = m_audio;
    // pts is the number of sample frames written before this packet; the counter advances only
    // after it is used, so the next call starts where this one ends.
    p->pts = p->dts = m_audioCount;
    p->duration = frames;
    p->flags = AV_PKT_FLAG_KEY;
    m_audioCount += frames;
    return Write(p, error);
}

ResultCode AviOutput::Finish(std::string& error) {
    if (!m_begun) {
        return result::Ok;
    }
    // Cleared first, so a second call, even after a failure, returns Ok without writing the
    // trailer again.
    m_begun = false;
    int rc = av_write_trailer(m_ctx.get());
    if (rc >= 0) {
        // Flushing and then reading the I/O context's error catches a failed write of the buffered
        // tail; avio_closep then closes the file and clears pb.
        avio_flush(m_ctx->pb);
        rc = m_ctx->pb->error;
    }
    if (rc >= 0) {
        rc = avio_closep(&m_ctx->pb);
    }
    if (rc < 0) {
        error =
            "Cannot finish the intermediate file " + FileName(*m_ctx) + ": " + av::ErrorText(rc);
        return WriteFailure(rc);
    }
    return result::Ok;
}
