/*
 * Turns one clip's sound into interleaved 16-bit samples at the group's rate and channel count.
 * Read hands out the converted buffer m_pending and calls Refill whenever it runs dry. Refill
 * decodes one frame and rebuilds the resampler when the input format changes. It also adds silence
 * or marks samples to drop, so the output lines up with the clip's media start and keeps its place
 * across gaps. Open must succeed before Read.
 */
#include "platform/engine/audio_clip_reader.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <algorithm>
#include <cstring>

namespace {

// Gaps in the sound's timestamps up to this long are the jitter of real files, not lost sound.
constexpr double kLargestUnfilledGap = 0.04;
// A longer jump is a new time line (a cut, a joined file), not lost sound.
constexpr double kLongestFill = 30;

} // namespace

ResultCode AudioClipReader::Open(const std::string& path, int stream, double mediaStart,
                                 int sampleRate, int channels, const std::atomic<bool>* stop,
                                 std::string& error) {
    m_rate = sampleRate;
    m_channels = channels;
    m_mediaStart = mediaStart;
    ResultCode rc = OpenMediaInput(path, AVMEDIA_TYPE_AUDIO, stop, m_input, error, {}, stream);
    if (result::Failed(rc)) {
        return rc;
    }
    // Decoding starts at or before the clip's start; the first frame trims the excess through
    // m_skip.
    m_input.SeekBefore(mediaStart);
    m_decoder = std::make_unique<FrameDecoder>(m_input);
    return result::Ok;
}

ResultCode AudioClipReader::SetUpResampler(const AVFrame& frame, std::string& error) {
    AVChannelLayout in{};
    // An unnamed or empty layout becomes the default layout for its channel count, at least mono.
    if (frame.ch_layout.order != AV_CHANNEL_ORDER_UNSPEC && frame.ch_layout.nb_channels > 0) {
        av_channel_layout_copy(&in, &frame.ch_layout);
    } else {
        av_channel_layout_default(&in, std::max(1, frame.ch_layout.nb_channels));
    }
    AVChannelLayout out{};
    av_channel_layout_default(&out, m_channels);
    SwrContext* raw = nullptr;
    int rc = swr_alloc_set_opts2(&raw, &out, AV_SAMPLE_FMT_S16, m_rate, &in,
                                 static_cast<AVSampleFormat>(frame.format), frame.sample_rate, 0,
                                 nullptr);
    // Wrapped at once so the context is freed on every failure path.
    av::Resampler swr(raw);
    if (rc >= 0) {
        // Mixing several channels into fewer must not clip.
        av_opt_set_double(swr.get(), "rematrix_maxval", 1.0, 0);
        rc = swr_init(swr.get());
    }
    av_channel_layout_uninit(&out);
    // On failure the previous resampler and input format stay in place; on success the copied
    // input layout passes to m_inLayout.
    if (rc < 0) {
        av_channel_layout_uninit(&in);
        error = "Cannot convert the sound: " + av::ErrorText(rc);
        return result::UnsupportedStream;
    }
    // Samples still inside the previous resampler are dropped: the format changed mid-stream.
    m_swr = std::move(swr);
    av_channel_layout_uninit(&m_inLayout);
    m_inLayout = in;
    m_inRate = frame.sample_rate;
    m_inFormat = frame.format;
    return result::Ok;
}

ResultCode AudioClipReader::Refill(std::string& error) {
    // Everything pending is discarded, so Read calls this only after the buffer is fully handed
    // out.
    m_pending.clear();
    m_pendingPos = 0;
    if (m_ended) {
        return result::Ok;
    }
    av_frame_unref(m_frame.get());
    ResultCode rc = m_decoder->Next(m_frame.get(), error);
    if (result::Failed(rc)) {
        return rc;
    }
    int maxOut = 0;
    const std::uint8_t** in = nullptr;
    int inCount = 0;
    // False means the decoder is exhausted: a null input flushes whatever the resampler still
    // holds.
    if (rc == result::False) {
        m_ended = true;
        if (!m_swr) {
            return result::Ok;
        }
        maxOut = swr_get_out_samples(m_swr.get(), 0);
    } else {
        AVFrame& f = *m_frame;
        // A frame with no sample rate is skipped, leaving the buffer empty; Read then tries again.
        if (f.sample_rate <= 0) {
            return result::Ok;
        }
        if (!m_swr || f.sample_rate != m_inRate || f.format != m_inFormat ||
            av_channel_layout_compare(&f.ch_layout, &m_inLayout) != 0) {
            if (m_swr && f.ch_layout.order == AV_CHANNEL_ORDER_UNSPEC &&
                f.ch_layout.nb_channels == m_inLayout.nb_channels && f.sample_rate == m_inRate &&
                f.format == m_inFormat) {
                // Same sound, only the layout left unnamed: keep going.
            } else {
                rc = SetUpResampler(f, error);
                if (result::Failed(rc)) {
                    return rc;
                }
            }
        }
        const std::int64_t ts = f.best_effort_timestamp;
        const double at = ts != AV_NOPTS_VALUE ? m_input.SecondsOf(ts) : -1;
        if (!m_started) {
            m_started = true;
            // At 48 kHz, for a clip starting at 10 s, a first frame at 10.5 s gives 24000 frames
            // of silence, and a first frame at 9.95 s gives 2400 frames to drop.
            double first = ts != AV_NOPTS_VALUE ? at : m_mediaStart;
            double offset = first - m_mediaStart;
            if (offset > 0) {
                // The sound starts later than the clip: silence until it does.
                m_pending.assign(static_cast<size_t>(offset * m_rate) * m_channels, 0);
            } else {
                m_skip = static_cast<std::int64_t>(-offset * m_rate);
            }
        } else if (ts != AV_NOPTS_VALUE && m_nextFrameAt >= 0 &&
                   at - m_nextFrameAt > kLargestUnfilledGap && at - m_nextFrameAt < kLongestFill) {
            // Packets the decoder could not decode (damaged, or a stream joined mid-frame) left
            // a gap: silence of their length keeps the rest of the sound with its pictures.
            m_pending.assign(static_cast<size_t>((at - m_nextFrameAt) * m_rate) * m_channels, 0);
        }
        // A frame without timestamp extends the expectation by its duration, e.g. 1024 samples at
        // 44100 Hz add about 0.0232 s.
        if (ts != AV_NOPTS_VALUE) {
            m_nextFrameAt = at + static_cast<double>(f.nb_samples) / f.sample_rate;
        } else if (m_nextFrameAt >= 0) {
            m_nextFrameAt += static_cast<double>(f.nb_samples) / f.sample_rate;
        }
        in = const_cast<const std::uint8_t**>(f.extended_data);
        inCount = f.nb_samples;
        maxOut = swr_get_out_samples(m_swr.get(), inCount);
    }
    // Converted samples go after any silence just written.
    size_t base = m_pending.size();
    m_pending.resize(base + static_cast<size_t>(std::max(0, maxOut)) * m_channels);
    std::uint8_t* out[1] = {reinterpret_cast<std::uint8_t*>(m_pending.data() + base)};
    int got = maxOut > 0 ? swr_convert(m_swr.get(), out, maxOut, in, inCount) : 0;
    if (got < 0) {
        error = "Cannot convert the sound: " + av::ErrorText(got);
        return result::Fail;
    }
    m_pending.resize(base + static_cast<size_t>(got) * m_channels);
    // Drops at most what this refill produced and carries the rest to the next one; m_skip counts
    // frames, m_pendingPos counts samples.
    if (m_skip > 0) {
        std::int64_t drop = std::min<std::int64_t>(
            m_skip, static_cast<std::int64_t>(m_pending.size()) / m_channels);
        m_pendingPos = static_cast<size_t>(drop) * m_channels;
        m_skip -= drop;
    }
    return result::Ok;
}

ResultCode AudioClipReader::Read(std::int16_t* dst, int frames, int* got, std::string& error) {
    *got = 0;
    while (*got < frames) {
        if (m_pendingPos >= m_pending.size()) {
            // Ended with nothing pending means the end of the sound; after a Refill, an empty
            // buffer that has not ended just loops for the next frame.
            if (m_ended && m_pending.empty()) {
                break;
            }
            ResultCode rc = Refill(error);
            if (result::Failed(rc)) {
                return rc;
            }
            if (m_ended && m_pending.empty()) {
                break;
            }
            continue;
        }
        size_t available = (m_pending.size() - m_pendingPos) / m_channels;
        size_t take = std::min(available, static_cast<size_t>(frames - *got));
        std::memcpy(dst + static_cast<size_t>(*got) * m_channels, m_pending.data() + m_pendingPos,
                    take * m_channels * sizeof(std::int16_t));
        m_pendingPos += take * m_channels;
        *got += static_cast<int>(take);
    }
    // Counts frames, not samples; MediaTimeReached divides this by the output rate.
    m_delivered += *got;
    return result::Ok;
}
