#pragma once

// The sound of one clip's source as 16-bit interleaved PCM in the group's format: decoded from
// before the clip's start, resampled and mixed down (or up) to the group's rate and channel
// count, starting exactly at the clip's media start (silence first when the sound starts later
// in the file than the clip).

#include "platform/engine/media_input.h"

#include <vector>

class AudioClipReader {
public:
    AudioClipReader() = default;
    ~AudioClipReader() { av_channel_layout_uninit(&m_inLayout); }
    AudioClipReader(const AudioClipReader&) = delete;
    AudioClipReader& operator=(const AudioClipReader&) = delete;

    // stream: the source's stream index to play, -1 for its default sound.
    ResultCode Open(const std::string& path, int stream, double mediaStart, int sampleRate,
                    int channels, const std::atomic<bool>* stop, std::string& error);
    // Up to `frames` sample frames into dst; *got < frames only at the end of the sound.
    ResultCode Read(std::int16_t* dst, int frames, int* got, std::string& error);
    // Media time reached so far (for spotting a source that ends early).
    double MediaTimeReached() const { return m_mediaStart + m_delivered / double(m_rate); }

private:
    ResultCode Refill(std::string& error);
    ResultCode SetUpResampler(const AVFrame& frame, std::string& error);

    MediaInput m_input;
    std::unique_ptr<FrameDecoder> m_decoder;
    av::Resampler m_swr;
    av::Frame m_frame = av::MakeFrame();
    AVChannelLayout m_inLayout{};
    int m_inRate = 0, m_inFormat = -1;
    int m_rate = 0, m_channels = 0;
    double m_mediaStart = 0;
    std::int64_t m_delivered = 0;
    bool m_started = false, m_ended = false;
    std::int64_t m_skip = 0;   // output samples still to drop before the clip's start
    double m_nextFrameAt = -1; // media time where the next decoded sound should begin; -1 unknown
    std::vector<std::int16_t> m_pending; // converted samples not yet handed out
    size_t m_pendingPos = 0;             // in samples (not frames)
};
