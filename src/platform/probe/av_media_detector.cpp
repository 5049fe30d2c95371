// The media detector over libavformat: opens the file, reads enough of it to know its streams,
// and answers per stream from the stream's parameters.

#include "platform/av/av_handles.h"
#include "platform/av/log_level.h"
#include "platform/av/stream_ends.h"
#include "platform/dvd/title_input.h"
#include "platform/probe/media_detector.h"

extern "C" {
#include <libavutil/dict.h>
#include <libavutil/rational.h>
}

#include <filesystem>
#include <system_error>
#include <vector>

namespace {

bool IsValid(AVRational r) {
    return r.num > 0 && r.den > 0;
}

class AvMediaDetector final : public IMediaDetector {
public:
    ResultCode SetFilename(const std::string& path) override {
        m_input.reset();
        m_stream = nullptr;
        m_measuredEnds.clear();
        if (const auto title = dvd::ParseTitleSourceName(path)) {
            AVFormatContext* raw = avformat_alloc_context();
            std::string error;
            if (const ResultCode rc = dvd::OpenTitleInput(*title, raw, error); result::Failed(rc)) {
                return rc;
            }
            m_input.reset(raw);
            return result::Ok;
        }
        // Only plain files: a pipe or a device would keep the user interface waiting for ever.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) {
            return result::FileNotFound;
        }
        // A name is a local file, never a URL or a protocol ("http:", "concat:", ...): give
        // libav an absolute path and let it open nothing but files, also for playlists that
        // name other files.
        const std::string fullPath = std::filesystem::absolute(path, ec).string();
        av::ApplyLibavLogChoice(); // what is wrong with a file, the caller says
        AVDictionary* options = nullptr;
        av_dict_set(&options, "protocol_whitelist", "file", 0);
        AVFormatContext* raw = nullptr;
        const int opened = avformat_open_input(&raw, fullPath.c_str(), nullptr, &options);
        av_dict_free(&options);
        if (opened < 0) {
            return result::UnknownFileType; // libav has freed what it allocated
        }
        av::InputContext input(raw);
        if (avformat_find_stream_info(input.get(), nullptr) < 0) {
            return result::InvalidFileFormat;
        }
        // Without a length from the container, the packets tell it: planning the run with a
        // guessed or no length would cut the conversion short.
        if (av::LengthIsUnknown(input.get())) {
            m_measuredEnds = av::MeasureStreamEnds(fullPath);
        }
        m_input = std::move(input);
        return result::Ok;
    }

    ResultCode GetOutputStreams(std::int32_t& count) override {
        count = 0;
        if (!m_input) {
            return result::WrongState;
        }
        count = static_cast<std::int32_t>(m_input->nb_streams);
        return result::Ok;
    }

    ResultCode SetCurrentStream(std::int32_t index) override {
        if (!m_input || index < 0 || static_cast<unsigned>(index) >= m_input->nb_streams) {
            m_stream = nullptr;
            return result::InvalidArgument;
        }
        m_stream = m_input->streams[index];
        return result::Ok;
    }

    ResultCode GetStreamType(StreamMajorType& type) override {
        type = StreamMajorType::Other;
        if (m_stream == nullptr) {
            return result::WrongState;
        }
        switch (m_stream->codecpar->codec_type) {
        case AVMEDIA_TYPE_VIDEO:
            // A cover picture inside a sound file is no movie.
            if ((m_stream->disposition & AV_DISPOSITION_ATTACHED_PIC) == 0) {
                type = StreamMajorType::Video;
            }
            break;
        case AVMEDIA_TYPE_AUDIO:
            type = StreamMajorType::Audio;
            break;
        default:
            break;
        }
        return result::Ok;
    }

    ResultCode GetStreamLength(double& seconds) override {
        seconds = 0.0;
        if (m_stream == nullptr) {
            return result::WrongState;
        }
        // The length read from the packets when the container has none it is sure of, else the
        // stream's own length when the container states it, else the container's.
        if (static_cast<std::size_t>(m_stream->index) < m_measuredEnds.size() &&
            m_measuredEnds[m_stream->index] > 0) {
            seconds = m_measuredEnds[m_stream->index];
            return result::Ok;
        }
        if (m_stream->duration != AV_NOPTS_VALUE && m_stream->duration > 0 &&
            IsValid(m_stream->time_base)) {
            seconds = static_cast<double>(m_stream->duration) * av_q2d(m_stream->time_base);
            return result::Ok;
        }
        if (m_input->duration != AV_NOPTS_VALUE && m_input->duration > 0) {
            seconds = static_cast<double>(m_input->duration) / AV_TIME_BASE;
            return result::Ok;
        }
        return result::Fail;
    }

    ResultCode GetFrameRate(double& framesPerSecond) override {
        framesPerSecond = 0.0;
        if (m_stream == nullptr || m_stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO) {
            return result::WrongState;
        }
        // The average rate is what the stream plays at; the real base rate r_frame_rate may be
        // a field rate (59.94 for interlaced 29.97) and is only the fallback.
        if (IsValid(m_stream->avg_frame_rate)) {
            framesPerSecond = av_q2d(m_stream->avg_frame_rate);
            return result::Ok;
        }
        if (IsValid(m_stream->r_frame_rate)) {
            framesPerSecond = av_q2d(m_stream->r_frame_rate);
            return result::Ok;
        }
        return result::Fail;
    }

    ResultCode GetAudioChannels(std::int32_t& channels) override {
        channels = 0;
        if (m_stream == nullptr || m_stream->codecpar->codec_type != AVMEDIA_TYPE_AUDIO) {
            return result::WrongState;
        }
        if (m_stream->codecpar->ch_layout.nb_channels <= 0) {
            return result::Fail;
        }
        channels = m_stream->codecpar->ch_layout.nb_channels;
        return result::Ok;
    }

private:
    av::InputContext m_input;
    AVStream* m_stream = nullptr;
    std::vector<double> m_measuredEnds; // by stream index; empty when the container knew
};

} // namespace

std::unique_ptr<IMediaDetector> CreateMediaDetector() {
    return std::make_unique<AvMediaDetector>();
}
