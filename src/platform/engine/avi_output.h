#pragma once

// The intermediate AVI, written with libavformat: the encoded video as stream 0, one chunk per
// frame in order, and 16-bit PCM as stream 1, interleaved with the pictures by time. Each
// WriteAudio call becomes one chunk of its own (the render hands in a second at a time).

#include "platform/av/av_handles.h"
#include "platform/result/result_code.h"

#include <cstdint>
#include <string>

class AviOutput {
public:
    // Creates (replacing) the file. Streams are added before the first write.
    ResultCode Create(const std::string& path, std::string& error);
    // fourcc e.g. "XVID"; frame rate as a fraction.
    void AddVideo(int width, int height, AVRational frameRate, const std::string& fourcc,
                  std::int64_t bitRate);
    void AddAudio(int sampleRate, int channels);
    ResultCode Begin(std::string& error);

    // The next frame's chunk (empty for a repeated picture).
    ResultCode WriteVideo(const std::uint8_t* data, size_t size, bool keyFrame, std::string& error);
    ResultCode WriteAudio(const std::int16_t* samples, int frames, std::string& error);
    // Writes the indexes and the final header; the file is complete only after this.
    ResultCode Finish(std::string& error);

private:
    ResultCode Write(AVPacket* packet, std::string& error);

    av::OutputContext m_ctx;
    int m_video = -1, m_audio = -1, m_channels = 0;
    std::int64_t m_videoCount = 0, m_audioCount = 0;
    av::Packet m_packet = av::MakePacket();
    bool m_begun = false;
};
