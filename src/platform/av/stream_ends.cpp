/*
 * Finds where each stream ends by reading every packet without decoding it. A stream's end is its
 * latest timestamp plus that packet's duration, taken from the file's start time. A video stream
 * whose packets carry no timestamps falls back to its packet count at the guessed frame rate.
 */
#include "platform/av/stream_ends.h"

#include "platform/av/av_handles.h"

extern "C" {
#include <libavutil/dict.h>
}

#include <algorithm>

namespace av {

// A duration estimated from the bit rate counts as unknown, just like a missing or non-positive
// one.
bool LengthIsUnknown(const AVFormatContext* format) {
    return format->duration == AV_NOPTS_VALUE || format->duration <= 0 ||
           format->duration_estimation_method == AVFMT_DURATION_FROM_BITRATE;
}

std::vector<double> MeasureStreamEnds(const std::string& path) {
    AVDictionary* options = nullptr;
    // With this whitelist libav opens only the file protocol for this path.
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    AVFormatContext* raw = nullptr;
    const int opened = avformat_open_input(&raw, path.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0) {
        return {};
    }
    InputContext format(raw);
    if (avformat_find_stream_info(format.get(), nullptr) < 0) {
        return {};
    }
    const double start =
        format->start_time != AV_NOPTS_VALUE ? format->start_time / double(AV_TIME_BASE) : 0;
    std::vector<double> ends(format->nb_streams, 0.0);
    // Packets without timestamps count by the stream's frame rate (raw video).
    std::vector<long long> untimed(format->nb_streams, 0);
    Packet packet(av_packet_alloc());
    if (!packet) {
        return {};
    }
    while (av_read_frame(format.get(), packet.get()) >= 0) {
        const int index = packet->stream_index;
        if (index >= 0 && static_cast<unsigned>(index) < format->nb_streams) {
            const AVStream* stream = format->streams[index];
            // pts is preferred; dts serves for packets that only carry a decoding time.
            const std::int64_t ts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
            if (ts != AV_NOPTS_VALUE) {
                // Example: ts 900 and duration 100 in a 1/1000 time base, with start 0.5 s, give
                // 1.0 - 0.5 = 0.5 s.
                const double end =
                    (ts + std::max<std::int64_t>(0, packet->duration)) * av_q2d(stream->time_base) -
                    start;
                ends[index] = std::max(ends[index], end);
            } else {
                ++untimed[index];
            }
        }
        av_packet_unref(packet.get());
    }
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* stream = format->streams[i];
        const AVRational rate = av_guess_frame_rate(format.get(), format->streams[i], nullptr);
        // Only a video stream with no timed packets at all is counted: 250 packets at 25 frames
        // per second end at 10 s.
        if (ends[i] <= 0 && untimed[i] > 0 && stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO &&
            rate.num > 0 && rate.den > 0) {
            ends[i] = untimed[i] / av_q2d(rate);
        }
    }
    return ends;
}

} // namespace av
