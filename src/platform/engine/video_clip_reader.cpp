#include "platform/engine/video_clip_reader.h"

#include <algorithm>
#include <cmath>

namespace {
// Timestamps are rounded by containers (milliseconds in many); a frame counts as started when
// its time is within this margin.
constexpr double kTimeSlack = 0.002;
} // namespace

ResultCode VideoClipReader::Open(const std::string& path, double mediaStart,
                                 const std::atomic<bool>* stop, std::string& error,
                                 const OutputPictures& output) {
    ResultCode rc = OpenMediaInput(path, AVMEDIA_TYPE_VIDEO, stop, m_input, error, output);
    if (result::Failed(rc)) {
        return rc;
    }
    AVStream* st = m_input.format->streams[m_input.streamIndex];
    AVRational rate = av_guess_frame_rate(m_input.format.get(), st, nullptr);
    if (rate.num > 0 && rate.den > 0) {
        m_frameDuration = av_q2d(av_inv_q(rate));
    }
    m_input.SeekBefore(mediaStart);
    m_decoder = std::make_unique<FrameDecoder>(m_input);
    return result::Ok;
}

void VideoClipReader::SetRequestGrid(double first, double step) {
    if (step <= m_frameDuration * 1.01) {
        return; // every picture is shown
    }
    double duration = m_frameDuration;
    m_decoder->SetWanted([first, step, duration](double t) {
        // Wanted when some request falls inside the picture's own time [t, t + duration).
        double k = std::ceil((t - kTimeSlack - first) / step);
        return first + std::max(0.0, k) * step < t + duration - kTimeSlack;
    });
}

AVRational VideoClipReader::SampleAspect() const {
    AVRational sar = m_haveCurrent ? m_current->sample_aspect_ratio : AVRational{0, 1};
    if (sar.num <= 0 || sar.den <= 0) {
        sar = m_input.format->streams[m_input.streamIndex]->codecpar->sample_aspect_ratio;
    }
    return sar.num > 0 && sar.den > 0 ? sar : AVRational{1, 1};
}

ResultCode VideoClipReader::Advance(std::string& error) {
    av_frame_unref(m_next.get());
    ResultCode rc = m_decoder->Next(m_next.get(), error);
    if (rc != result::Ok) {
        m_haveNext = false;
        m_ended = true;
        return result::Failed(rc) ? rc : result::Ok;
    }
    std::int64_t ts = m_next->best_effort_timestamp;
    double previous = m_haveCurrent ? m_currentTime : -1e9;
    m_nextTime = ts != AV_NOPTS_VALUE ? m_input.SecondsOf(ts)
                                      : (m_haveCurrent ? m_currentTime + m_frameDuration : 0);
    if (m_haveCurrent && m_nextTime <= previous) {
        m_nextTime = previous + m_frameDuration * 0.5; // broken timestamps: keep order
    }
    m_haveNext = true;
    return result::Ok;
}

ResultCode VideoClipReader::FrameAt(double mediaTime, const AVFrame** frame, std::string& error) {
    *frame = nullptr;
    if (!m_haveNext && !m_ended) {
        ResultCode rc = Advance(error);
        if (result::Failed(rc)) {
            return rc;
        }
    }
    // Move on while the next frame has started by mediaTime.
    while (m_haveNext && (m_nextTime <= mediaTime + kTimeSlack || !m_haveCurrent)) {
        std::swap(m_current, m_next);
        m_currentTime = m_nextTime;
        m_haveCurrent = true;
        ++m_frameNumber;
        ResultCode rc = Advance(error);
        if (result::Failed(rc)) {
            return rc;
        }
        if (m_currentTime > mediaTime + kTimeSlack) {
            break; // the stream starts later than asked: show its first frame
        }
    }
    if (!m_haveCurrent) {
        return result::Ok;
    }
    // Past the last frame's own duration the stream has ended.
    if (!m_haveNext && mediaTime > m_currentTime + 2 * m_frameDuration) {
        return result::Ok;
    }
    *frame = m_current.get();
    return result::Ok;
}
