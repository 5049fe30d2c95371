/*
 * Decodes one bitmap subtitle stream of a file and blends its pictures over YUV 4:2:0 frames. Open
 * opens the file, discards all other streams, opens the decoder and seeks to a little before the
 * clip's start. Draw calls ReadUntil, which decodes each packet that is due into Shown entries of
 * ARGB pixels with start and end times. Draw then drops entries that have ended and calls Blend
 * for each one that has started. Blend scales an entry with libswscale and mixes it into the
 * frame's planes by its alpha. A packet read too early waits in m_pending, so the times passed to
 * Draw must not go backwards.
 */
#include "platform/engine/bitmap_subtitles.h"

#include "platform/engine/media_input.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Seconds before the clip's start from which a subtitle may still be on screen.
constexpr double kLeadIn = 10.0;
// A subtitle without a stated end stays this long, or until the next one.
constexpr double kOpenEnd = 5.0;

// The frame height at which bitmap subtitles are scaled exactly like the picture; on shorter
// screens they are made larger than that, up to kMaxBoost, so that the letters keep enough
// lines to be read.
constexpr double kReadableHeight = 288.0;
constexpr double kMaxBoost = 1.6;

// Rounds to the nearest integer and clamps to 0..255, so a blend slightly out of range gives 0 or
// 255 instead of wrapping around.
std::uint8_t Clip8(double v) {
    return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

} // namespace

ResultCode BitmapSubtitles::Open(const SubtitleTrack& track, double mediaStart,
                                 std::string& error) {
    std::string why;
    if (const ResultCode rc = OpenSourceFormat(track.path, m_format, why); result::Failed(rc)) {
        error = "Cannot read the subtitles of " + track.path + " (" + why + ")";
        return rc;
    }
    AVFormatContext* raw = m_format.get();
    // A stream number outside the file is refused before any decoder is opened.
    if (track.stream < 0 || track.stream >= static_cast<int>(raw->nb_streams)) {
        error = "Cannot read the subtitles of " + track.path;
        return result::UnknownFileType;
    }
    m_stream = track.stream;
    // Only the subtitle stream is demuxed; the demuxer drops the packets of every other stream.
    for (unsigned i = 0; i < raw->nb_streams; ++i) {
        raw->streams[i]->discard = static_cast<int>(i) == m_stream ? AVDISCARD_DEFAULT
                                                                    : AVDISCARD_ALL;
    }
    // The file's own start time in seconds; it is subtracted from packet times so that subtitle
    // times count from the start of the media.
    m_origin = raw->start_time != AV_NOPTS_VALUE ? raw->start_time / double(AV_TIME_BASE) : 0;
    const AVCodecParameters* par = raw->streams[m_stream]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(par->codec_id);
    m_decoder.reset(codec != nullptr ? avcodec_alloc_context3(codec) : nullptr);
    if (!m_decoder || avcodec_parameters_to_context(m_decoder.get(), par) < 0 ||
        avcodec_open2(m_decoder.get(), codec, nullptr) < 0) {
        error = "Cannot decode the subtitles of " + track.path;
        return result::NoDecoder;
    }
    m_decoder->pkt_timebase = raw->streams[m_stream]->time_base;
    // A subtitle that began up to kLeadIn seconds before the start may still be on screen, so the
    // seek aims that much earlier: a start at 60 s seeks to 50 s plus the origin, in AV_TIME_BASE
    // units. For a start of 10 s or less there is no seek, and reading begins at the file's start.
    double from = mediaStart - kLeadIn;
    if (from > 0) {
        std::int64_t ts = std::llround((from + m_origin) * AV_TIME_BASE);
        // A window from the lowest time up to ts keeps the landing point at or before the target;
        // a failed seek is ignored, and reading goes on from the current position.
        avformat_seek_file(raw, -1, std::numeric_limits<std::int64_t>::min(), ts, ts, 0);
    }
    return result::Ok;
}

void BitmapSubtitles::ReadUntil(double mediaTime) {
    const AVStream* st = m_format->streams[m_stream];
    for (;;) {
        // A packet already read is kept across calls until mediaTime reaches it; only when there
        // is none is the next packet read.
        if (!m_havePending) {
            if (m_ended) {
                return;
            }
            int rc = av_read_frame(m_format.get(), m_pending.get());
            if (rc < 0) {
                // After the end or a read error, every later call returns at once.
                m_ended = true;
                return; // the end, or a damaged tail: the pictures go on without
            }
            if (m_pending->stream_index != m_stream) {
                av_packet_unref(m_pending.get());
                continue;
            }
            m_havePending = true;
        }
        const std::int64_t pts = m_pending->pts != AV_NOPTS_VALUE ? m_pending->pts
                                                                  : m_pending->dts;
        // A packet without any timestamp counts as due at 0, so it is decoded at once.
        const double at = pts != AV_NOPTS_VALUE ? pts * av_q2d(st->time_base) - m_origin : 0;
        // A packet still in the future stays pending and ends this call.
        if (at > mediaTime) {
            return;
        }
        AVSubtitle sub{};
        int got = 0;
        int rc = avcodec_decode_subtitle2(m_decoder.get(), &sub, &got, m_pending.get());
        av_packet_unref(m_pending.get());
        m_havePending = false;
        if (rc < 0 || !got) {
            avsubtitle_free(&sub);
            continue; // a broken packet loses one subtitle, not the film
        }
        // Display times are milliseconds after the packet's time: a packet at 100 s with start 0
        // and end 3000 shows from 100 to 103 s. An end no later than the start, or the largest
        // uint32, counts as unstated, which gives 100 to 105 s.
        const double start = at + sub.start_display_time / 1000.0;
        const bool endStated = sub.end_display_time > sub.start_display_time &&
                               sub.end_display_time != std::numeric_limits<std::uint32_t>::max();
        const double end = endStated ? at + sub.end_display_time / 1000.0 : start + kOpenEnd;
        // A new subtitle ends the ones before it (an empty one only clears the screen).
        for (Shown& s : m_shown) {
            s.end = std::min(s.end, start);
        }
        for (unsigned i = 0; i < sub.num_rects; ++i) {
            const AVSubtitleRect* r = sub.rects[i];
            // Only bitmap rectangles that have a size and a palette are kept.
            if (r->type != SUBTITLE_BITMAP || r->w <= 0 || r->h <= 0 || r->data[1] == nullptr) {
                continue;
            }
            Shown s;
            s.start = start;
            s.end = end;
            s.x = r->x, s.y = r->y, s.width = r->w, s.height = r->h;
            s.argb.resize(static_cast<size_t>(r->w) * r->h);
            // Each byte of data[0] indexes the palette in data[1], whose entries are 32-bit ARGB
            // words; source rows lie linesize[0] apart, and the copy stores them w wide.
            const auto* palette = reinterpret_cast<const std::uint32_t*>(r->data[1]);
            for (int y = 0; y < r->h; ++y) {
                for (int x = 0; x < r->w; ++x) {
                    s.argb[static_cast<size_t>(y) * r->w + x] =
                        palette[r->data[0][y * r->linesize[0] + x]];
                }
            }
            m_shown.push_back(std::move(s));
        }
        avsubtitle_free(&sub);
    }
}

ResultCode BitmapSubtitles::Draw(AVFrame& frame, double mediaTime, const SubtitlePlacement& where,
                                 std::string& error) {
    ReadUntil(mediaTime);
    // Entries that end by mediaTime are dropped; since times only go forward, they could never
    // show again.
    std::erase_if(m_shown, [&](const Shown& s) { return s.end <= mediaTime; });
    bool writable = false;
    for (const Shown& s : m_shown) {
        if (s.start > mediaTime) {
            continue;
        }
        if (!writable) {
            // The frame is made writable once, and only when something will be drawn, so a frame
            // with no subtitle on it is left untouched.
            if (av_frame_make_writable(&frame) < 0) {
                error = "Cannot draw the subtitles";
                return result::OutOfMemory;
            }
            writable = true;
        }
        Blend(frame, s, where);
    }
    return result::Ok;
}

void BitmapSubtitles::Blend(AVFrame& frame, const Shown& s, const SubtitlePlacement& where) {
    // Without the shown and placed sizes positions cannot be mapped, so nothing is drawn.
    if (where.shownWidth <= 0 || where.shownHeight <= 0 || where.width <= 0 ||
        where.height <= 0) {
        return;
    }
    const double sx = double(where.width) / where.shownWidth;
    const double sy = double(where.height) / where.shownHeight;
    // The scale is the smaller of the two picture scale factors times the boost: with sx = sy =
    // 0.5 and a frame 240 high, the boost is 288/240 = 1.2 and k = 0.6. Frames 288 or more high
    // get no boost, and below 180 the boost stays at 1.6.
    const double boost = std::clamp(kReadableHeight / frame.height, 1.0, kMaxBoost);
    double k = std::min(sx, sy) * boost;
    k = std::min(k, double(frame.width) / s.width); // never wider than the frame
    const int w = std::max(2, static_cast<int>(std::lround(s.width * k)));
    const int h = std::max(2, static_cast<int>(std::lround(s.height * k)));
    // Its centre keeps its place across the picture; its bottom keeps its distance from the
    // picture's bottom, so that a larger subtitle grows upwards.
    const double centre = where.x + (s.x + s.width / 2.0 - where.cropX) * sx;
    const double bottom = where.y + (s.y + s.height - where.cropY) * sy;
    int x = static_cast<int>(std::lround(centre - w / 2.0));
    int y = static_cast<int>(std::lround(bottom)) - h;
    // The box is pushed back inside the frame; a box larger than the frame starts at 0, and the
    // loops below cut it at the frame's edges.
    x = std::clamp(x, 0, std::max(0, frame.width - w));
    y = std::clamp(y, 0, std::max(0, frame.height - h));

    // m_scaler is replaced on every call for this entry's sizes; RGB32 keeps each pixel as one
    // native 32-bit word, so alpha stays in the top byte that the loops read.
    m_scaler.reset(sws_getContext(s.width, s.height, AV_PIX_FMT_RGB32, w, h, AV_PIX_FMT_RGB32,
                                  SWS_BICUBIC, nullptr, nullptr, nullptr));
    if (!m_scaler) {
        // Without a scaler the entry is skipped for this frame.
        return;
    }
    std::vector<std::uint32_t> scaled(static_cast<size_t>(w) * h);
    const std::uint8_t* src[4] = {reinterpret_cast<const std::uint8_t*>(s.argb.data())};
    const int srcStride[4] = {s.width * 4};
    std::uint8_t* dst[4] = {reinterpret_cast<std::uint8_t*>(scaled.data())};
    const int dstStride[4] = {w * 4};
    sws_scale(m_scaler.get(), src, srcStride, 0, s.height, dst, dstStride);

    // BT.601 at video levels, as the encoders take the pictures.
    auto yOf = [](double r, double g, double b) { return 16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255; };
    // For white (255, 255, 255) the luma above gives 16 + 219 = 235, and both chroma values give
    // 128, because their coefficients sum to 0.
    auto uOf = [](double r, double g, double b) { return 128 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255; };
    auto vOf = [](double r, double g, double b) { return 128 + (112.0 * r - 93.786 * g - 18.214 * b) / 255; };
    const int xEnd = std::min(frame.width, x + w), yEnd = std::min(frame.height, y + h);
    for (int py = y; py < yEnd; ++py) {
        std::uint8_t* luma = frame.data[0] + py * frame.linesize[0];
        for (int px = x; px < xEnd; ++px) {
            const std::uint32_t c = scaled[static_cast<size_t>(py - y) * w + (px - x)];
            // Alpha 0 leaves the pixel alone; otherwise luma is mixed linearly, so half alpha
            // gives the mean of frame and subtitle.
            const double a = (c >> 24) / 255.0;
            if (a <= 0) {
                continue;
            }
            const double r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
            luma[px] = Clip8(luma[px] * (1 - a) + yOf(r, g, b) * a);
        }
    }
    // Each chroma sample covers a 2x2 block of luma pixels; the range takes every block the box
    // touches, with its edges rounded outwards.
    for (int cy = y / 2; cy < (yEnd + 1) / 2; ++cy) {
        std::uint8_t* u = frame.data[1] + cy * frame.linesize[1];
        std::uint8_t* v = frame.data[2] + cy * frame.linesize[2];
        for (int cx = x / 2; cx < (xEnd + 1) / 2; ++cx) {
            double a = 0, ur = 0, vr = 0;
            int n = 0;
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    const int px = cx * 2 + dx - x, py = cy * 2 + dy - y;
                    // Pixels of the block that lie outside the scaled bitmap or outside the frame
                    // are left out.
                    if (px < 0 || py < 0 || px >= w || py >= h || cx * 2 + dx >= xEnd ||
                        cy * 2 + dy >= yEnd) {
                        continue;
                    }
                    const std::uint32_t c = scaled[static_cast<size_t>(py) * w + px];
                    const double pa = (c >> 24) / 255.0;
                    const double r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
                    a += pa;
                    ur += pa * uOf(r, g, b);
                    vr += pa * vOf(r, g, b);
                    ++n;
                }
            }
            if (n == 0 || a <= 0) {
                continue;
            }
            // The chroma is the alpha-weighted mean of the covered pixels, mixed in by their share
            // of the whole block: two opaque pixels out of four give a = 2 and a cover of 0.5, so
            // half of the old chroma stays.
            const double cover = a / 4; // of the whole 2x2 block
            u[cx] = Clip8(u[cx] * (1 - cover) + ur / a * cover);
            v[cx] = Clip8(v[cx] * (1 - cover) + vr / a * cover);
        }
    }
}
