/*
 * Fills a SourceInfo for a path, opening it as a DVD title when the name parses as one and with
 * libavformat otherwise. It reads the best video stream, skipping cover pictures, and the chosen
 * or default sound stream. Stream ends come from each stream's own duration and start offset, else
 * from the container's duration. When a non-DVD container does not know its length, the file is
 * read to measure every stream's end; those measured ends replace the stated ones and the
 * whole-file duration. An unusable sound stream returns after the video fields are already filled.
 */
#include "platform/engine/source_info.h"

#include "platform/av/av_handles.h"
#include "platform/av/stream_ends.h"
#include "platform/dvd/title_input.h"
#include "platform/probe/stream_order.h"

#include <algorithm>
#include <filesystem>
#include <vector>

namespace {

// Counts as the stream's own length only when the duration is set and positive; zero or unset
// makes EndOf fall back to the container's duration.
bool HasOwnLength(const AVStream* st) {
    return st->duration != AV_NOPTS_VALUE && st->duration > 0;
}

// Gives the end relative to the container's start, as stream start minus container start plus
// stream length. Example: container start 1.0 s, stream start_time 1500 and duration 10000 at time
// base 1/1000 give 1.5 - 1.0 + 10.0 = 10.5 s. Without an own length it is the container duration,
// or 0.
double EndOf(const AVFormatContext* fmt, const AVStream* st) {
    double start = fmt->start_time != AV_NOPTS_VALUE ? fmt->start_time / double(AV_TIME_BASE) : 0;
    if (HasOwnLength(st)) {
        double streamStart =
            st->start_time != AV_NOPTS_VALUE ? st->start_time * av_q2d(st->time_base) : start;
        return streamStart - start + st->duration * av_q2d(st->time_base);
    }
    return fmt->duration != AV_NOPTS_VALUE ? fmt->duration / double(AV_TIME_BASE) : 0;
}

} // namespace

ResultCode ProbeSource(const std::string& path, SourceInfo& info, int soundStream) {
    // Reset first, so no field of an earlier probe survives an early return.
    info = SourceInfo{};
    av::InputContext fmt;
    if (const auto title = dvd::ParseTitleSourceName(path)) {
        AVFormatContext* raw = avformat_alloc_context();
        std::string error;
        if (const ResultCode rc = dvd::OpenTitleInput(*title, raw, error); result::Failed(rc)) {
            return rc;
        }
        fmt.reset(raw);
    } else {
        std::error_code ec;
        // The error_code overload makes a missing or unreadable path give false here instead of
        // throwing.
        if (!std::filesystem::is_regular_file(path, ec)) {
            return result::FileNotFound;
        }
        AVFormatContext* raw = nullptr;
        if (avformat_open_input(&raw, path.c_str(), nullptr, nullptr) < 0) {
            return result::UnknownFileType;
        }
        fmt.reset(raw);
        // Fills codec parameters and durations that the stream checks below rely on.
        if (avformat_find_stream_info(fmt.get(), nullptr) < 0) {
            return result::UnknownFileType;
        }
    }
    info.duration = fmt->duration != AV_NOPTS_VALUE ? fmt->duration / double(AV_TIME_BASE) : 0;
    // A file that does not know its length is read to its end, so that a clip is neither cut at
    // a guess nor rendered past the end of its pictures. A DVD title knows its own from its IFO.
    std::vector<double> measured;
    if (!dvd::ParseTitleSourceName(path) && av::LengthIsUnknown(fmt.get())) {
        measured = av::MeasureStreamEnds(path);
    }
    // A negative index, meaning no such stream, converts to a huge size_t and so also yields 0, as
    // does any stream the measurement did not cover.
    const auto measuredEnd = [&](int index) {
        return static_cast<std::size_t>(index) < measured.size() ? measured[index] : 0.0;
    };
    int v = av_find_best_stream(fmt.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    // A stream flagged as an attached picture is cover art, not moving video, so hasVideo stays
    // false.
    if (v >= 0 && !(fmt->streams[v]->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
        AVStream* st = fmt->streams[v];
        info.hasVideo = true;
        AVRational rate = av_guess_frame_rate(fmt.get(), st, nullptr);
        info.frameRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0;
        info.width = st->codecpar->width;
        info.height = st->codecpar->height;
        info.videoEnd = EndOf(fmt.get(), st);
        info.videoEndStated = HasOwnLength(st);
        // A measured end wins over the header's and counts as the stream's own length.
        if (measuredEnd(v) > 0) {
            info.videoEnd = measuredEnd(v);
            info.videoEndStated = true;
        }
        // Example: 750 frames at 25 fps gives 30 s.
        if (st->nb_frames > 0 && info.frameRate > 0) {
            info.statedVideoEnd = st->nb_frames / info.frameRate;
        }
    }
    // An explicit index outside the file, or one that is not audio, is refused. A negative result
    // from DefaultSoundStream means no sound and is accepted.
    int a = soundStream >= 0 ? soundStream : DefaultSoundStream(*fmt);
    if (a >= static_cast<int>(fmt->nb_streams) ||
        (a >= 0 && fmt->streams[a]->codecpar->codec_type != AVMEDIA_TYPE_AUDIO)) {
        return result::UnsupportedStream;
    }
    if (a >= 0) {
        AVStream* st = fmt->streams[a];
        info.hasAudio = true;
        info.channels = st->codecpar->ch_layout.nb_channels;
        info.sampleRate = st->codecpar->sample_rate;
        info.audioEnd = EndOf(fmt.get(), st);
        info.audioEndStated = HasOwnLength(st);
        if (measuredEnd(a) > 0) {
            info.audioEnd = measuredEnd(a);
            info.audioEndStated = true;
        }
    }
    // With measurement, the later of the video and sound ends becomes the file's duration.
    if (const double end = std::max(measuredEnd(v), measuredEnd(a)); end > 0) {
        info.duration = end;
    }
    return result::Ok;
}
