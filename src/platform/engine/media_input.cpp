#include "platform/engine/media_input.h"

#include "platform/av/log_level.h"
#include "platform/dvd/title_input.h"
#include "platform/probe/stream_order.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

namespace {

int Interrupt(void* opaque) {
    const auto* stop = static_cast<const std::atomic<bool>*>(opaque);
    return stop != nullptr && stop->load() ? 1 : 0;
}

// Seconds of a stream without one decodable frame after which it counts as undecodable; bad
// packets are common in real files (a cut in a broadcast, a damaged sector, a DVD's sound joined
// mid-frame) and are passed over. Without timestamps, refusals in a row count instead.
constexpr double kLongestUndecodable = 10;
constexpr int kMaxUntimedFailures = 2000;

} // namespace

double MediaInput::SecondsOf(std::int64_t ts) const {
    return ts * av_q2d(format->streams[streamIndex]->time_base) - originSeconds;
}

void MediaInput::SeekBefore(double mediaTime) {
    if (mediaTime < 0.5) {
        return;
    }
    // Aim a little early: some demuxers land on the first key frame after their target. MPEG
    // program and transport streams have no index and land on any picture, so go back further
    // than a DVD's group of pictures lasts: decoding resumes clean at the next key frame before
    // the cut.
    std::string name = format->iformat->name;
    bool unindexed = name.rfind("mpeg", 0) == 0 || name == "vob";
    double margin = unindexed ? 1.5 : 0.1;
    std::int64_t target = static_cast<std::int64_t>(
        (originSeconds + std::max(0.0, mediaTime - margin)) * AV_TIME_BASE);
    if (avformat_seek_file(format.get(), -1, INT64_MIN, target, target, 0) < 0) {
        avformat_seek_file(format.get(), -1, INT64_MIN, target, target, AVSEEK_FLAG_ANY);
    }
    avcodec_flush_buffers(decoder.get());
}

ResultCode OpenSourceFormat(const std::string& path, av::InputContext& format, std::string& error) {
    AVFormatContext* raw = avformat_alloc_context();
    if (const auto title = dvd::ParseTitleSourceName(path)) {
        if (const ResultCode opened = dvd::OpenTitleInput(*title, raw, error);
            result::Failed(opened)) {
            return opened;
        }
        format.reset(raw);
        return result::Ok;
    }
    int rc = avformat_open_input(&raw, path.c_str(), nullptr, nullptr);
    if (rc < 0) {
        error = "Cannot open " + path + ": " + av::ErrorText(rc);
        return rc == AVERROR(ENOENT) ? result::FileNotFound : result::UnknownFileType;
    }
    format.reset(raw);
    rc = avformat_find_stream_info(raw, nullptr);
    if (rc < 0) {
        error = "Cannot read the streams of " + path + ": " + av::ErrorText(rc);
        return result::UnknownFileType;
    }
    return result::Ok;
}

ResultCode OpenMediaInput(const std::string& path, AVMediaType type, const std::atomic<bool>* stop,
                          MediaInput& input, std::string& error, const OutputPictures& output,
                          int wantedStream) {
    // Failures reach the user through the render's own error text.
    av::ApplyLibavLogChoice();
    AVFormatContext* raw = avformat_alloc_context();
    raw->interrupt_callback.callback = Interrupt;
    raw->interrupt_callback.opaque = const_cast<std::atomic<bool>*>(stop);
    int rc = 0;
    if (const auto title = dvd::ParseTitleSourceName(path)) {
        // A DVD title: its cells through libdvdread, streams already listed.
        if (const ResultCode opened = dvd::OpenTitleInput(*title, raw, error);
            result::Failed(opened)) {
            return opened;
        }
        input.format.reset(raw);
    } else {
        rc = avformat_open_input(&raw, path.c_str(), nullptr, nullptr);
        if (rc < 0) {
            error = "Cannot open the source " + path + ": " + av::ErrorText(rc);
            return rc == AVERROR(ENOENT) ? result::FileNotFound : result::UnknownFileType;
        }
        input.format.reset(raw);
        rc = avformat_find_stream_info(raw, nullptr);
        if (rc < 0) {
            error = "Cannot read the streams of " + path + ": " + av::ErrorText(rc);
            return result::UnknownFileType;
        }
    }
    const AVCodec* codec = nullptr;
    int index = -1;
    if (wantedStream >= 0 || type == AVMEDIA_TYPE_AUDIO) {
        // libav's best sound is the one with the highest rate: a film's second language or a
        // commentary as often as not. The source says which one is meant.
        index = wantedStream >= 0 ? wantedStream : DefaultSoundStream(*raw);
        if (index >= static_cast<int>(raw->nb_streams) ||
            (index >= 0 && raw->streams[index]->codecpar->codec_type != type)) {
            error = "The source " + path + " has no " +
                    (type == AVMEDIA_TYPE_VIDEO ? "video" : "audio") + " stream " +
                    std::to_string(wantedStream);
            return result::UnsupportedStream;
        }
        if (index >= 0) {
            codec = avcodec_find_decoder(raw->streams[index]->codecpar->codec_id);
            if (codec == nullptr) {
                index = AVERROR_DECODER_NOT_FOUND;
            }
        }
    } else {
        index = av_find_best_stream(raw, type, -1, -1, &codec, 0);
    }
    if (index < 0 || codec == nullptr) {
        error = std::string("No decodable ") + (type == AVMEDIA_TYPE_VIDEO ? "video" : "audio") +
                " stream in " + path;
        return index == AVERROR_DECODER_NOT_FOUND ? result::NoDecoder : result::UnsupportedStream;
    }
    input.streamIndex = index;
    for (unsigned i = 0; i < raw->nb_streams; ++i) {
        raw->streams[i]->discard = static_cast<int>(i) == index ? AVDISCARD_DEFAULT : AVDISCARD_ALL;
    }
    input.originSeconds =
        raw->start_time != AV_NOPTS_VALUE ? raw->start_time / double(AV_TIME_BASE) : 0;
    input.decoder.reset(avcodec_alloc_context3(codec));
    avcodec_parameters_to_context(input.decoder.get(), raw->streams[index]->codecpar);
    input.decoder->pkt_timebase = raw->streams[index]->time_base;
    if (type == AVMEDIA_TYPE_VIDEO) {
        AVStream* stream = raw->streams[index];
        SourcePictures source;
        source.codec = codec->id;
        source.frameThreads = (codec->capabilities & AV_CODEC_CAP_FRAME_THREADS) != 0;
        source.width = stream->codecpar->width;
        source.height = stream->codecpar->height;
        source.fps = av_q2d(av_guess_frame_rate(raw, stream, nullptr));
        // Without the stream's own rate, the file's (with its sound) errs on the side of threads.
        source.bitRate = stream->codecpar->bit_rate > 0 ? stream->codecpar->bit_rate
                                                        : std::max<std::int64_t>(0, raw->bit_rate);
        input.decoder->thread_count =
            DecodingThreads(source, output, std::thread::hardware_concurrency());
        input.decoder->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    }
    rc = avcodec_open2(input.decoder.get(), codec, nullptr);
    if (rc < 0) {
        error = "Cannot open the decoder for " + path + ": " + av::ErrorText(rc);
        return result::NoDecoder;
    }
    return result::Ok;
}

namespace {

// The file a failure is about, for its reason.
std::string SourceName(const MediaInput& input) {
    return input.format && input.format->url ? input.format->url : "the source";
}

} // namespace

std::string FrameDecoder::FailureText(int code) const {
    const AVCodecParameters* parameters = m_input.format->streams[m_input.streamIndex]->codecpar;
    std::string codec = avcodec_get_name(parameters->codec_id);
    std::transform(codec.begin(), codec.end(), codec.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    const char* track =
        parameters->codec_type == AVMEDIA_TYPE_AUDIO ? "The sound track" : "The picture track";
    const long seconds = static_cast<long>(std::max(0.0, m_badSince));
    char from[32];
    std::snprintf(from, sizeof from, "%ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    return std::string(track) + " (" + codec + ") of " + SourceName(m_input) +
           " cannot be decoded from " + from + ": " + av::ErrorText(code);
}

ResultCode FrameDecoder::Next(AVFrame* frame, std::string& error) {
    // A refusal starts or extends a stretch without frames; a stretch too long ends the stream.
    const auto refused = [&](int code) {
        if (m_failures++ == 0) {
            m_badSince = m_lastPacketAt;
        }
        if (m_lastPacketAt - m_badSince >= kLongestUndecodable ||
            m_failures >= kMaxUntimedFailures) {
            error = FailureText(code);
            return true;
        }
        return false;
    };
    for (;;) {
        int rc = avcodec_receive_frame(m_input.decoder.get(), frame);
        if (rc == 0) {
            m_failures = 0;
            m_badSince = -1;
            return result::Ok;
        }
        if (rc == AVERROR_EOF) {
            return result::False;
        }
        if (rc != AVERROR(EAGAIN)) {
            if (refused(rc)) {
                return result::Fail;
            }
            continue;
        }
        if (m_flushed) {
            return result::False;
        }
        rc = av_read_frame(m_input.format.get(), m_packet.get());
        if (rc == AVERROR_EOF) {
            m_flushed = true;
            avcodec_send_packet(m_input.decoder.get(), nullptr);
            continue;
        }
        if (rc == AVERROR_EXIT) {
            error = "Stopped";
            return result::Abort;
        }
        if (rc < 0) {
            // A read error that is not the end of the file (an I/O error, a damaged structure
            // that cannot be resynchronised).
            error = "Cannot read the source " + SourceName(m_input) + ": " + av::ErrorText(rc);
            return result::Fail;
        }
        if (m_packet->stream_index == m_input.streamIndex) {
            const std::int64_t ts = m_packet->pts != AV_NOPTS_VALUE ? m_packet->pts : m_packet->dts;
            if (ts != AV_NOPTS_VALUE) {
                m_lastPacketAt = m_input.SecondsOf(ts);
            }
            if (m_wanted) {
                bool wanted =
                    m_packet->pts == AV_NOPTS_VALUE || m_wanted(m_input.SecondsOf(m_packet->pts));
                m_input.decoder->skip_frame = wanted ? AVDISCARD_DEFAULT : AVDISCARD_NONREF;
            }
            rc = avcodec_send_packet(m_input.decoder.get(), m_packet.get());
            if (rc < 0 && rc != AVERROR(EAGAIN) && refused(rc)) {
                av_packet_unref(m_packet.get());
                return result::Fail;
            }
        }
        av_packet_unref(m_packet.get());
    }
}
