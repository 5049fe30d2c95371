#pragma once

// The pictures of one clip's source at given media times: decodes from the key frame before the
// clip's start and hands out, for each requested time, the frame shown at that moment (the last
// one starting at or before it), so a cut lands on the exact frame and not on a key frame.

#include "platform/engine/media_input.h"

class VideoClipReader {
public:
    // `output` describes the pictures made from the source, which sets the decoder's threads.
    ResultCode Open(const std::string& path, double mediaStart, const std::atomic<bool>* stop,
                    std::string& error, const OutputPictures& output = {});
    // The media times that will be asked for: first, first + step, ... Pictures between them
    // that nothing refers to are then not decoded at all (a halved frame rate needs only half).
    void SetRequestGrid(double first, double step);
    // The frame shown at mediaTime (times must not go backwards); null past the end of the
    // stream. Valid until the next call.
    ResultCode FrameAt(double mediaTime, const AVFrame** frame, std::string& error);
    // Sample aspect ratio of the source pictures (1:1 when unknown).
    AVRational SampleAspect() const;
    // Counts the pictures FrameAt has moved on to: the same number means the same picture.
    std::int64_t FrameNumber() const { return m_frameNumber; }

private:
    ResultCode Advance(std::string& error); // decodes the next frame into m_next

    MediaInput m_input;
    std::unique_ptr<FrameDecoder> m_decoder;
    av::Frame m_current = av::MakeFrame();
    av::Frame m_next = av::MakeFrame();
    bool m_haveCurrent = false, m_haveNext = false, m_ended = false;
    double m_currentTime = 0, m_nextTime = 0;
    double m_frameDuration = 0.04;
    std::int64_t m_frameNumber = 0;
};
