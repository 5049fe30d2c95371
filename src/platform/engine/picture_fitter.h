#pragma once

// Fits source pictures into the output frame (YUV 4:2:0) by a clip's stretch mode: stretched
// to the whole frame, scaled to fit with black bars keeping the display aspect ratio, or
// centred unscaled and cropped.

#include "platform/av/av_handles.h"

class PictureFitter {
public:
    PictureFitter(int width, int height) : m_width(width), m_height(height) {}

    // A new output frame holding the source picture; null when out of memory.
    av::Frame Fit(const AVFrame& source, AVRational sampleAspect, int stretchMode);
    // A new black output frame.
    av::Frame Black() const;

private:
    av::Frame NewFrame() const;

    int m_width, m_height;
    av::Scaler m_scaler;
    int m_srcW = 0, m_srcH = 0, m_srcFormat = -1, m_dstW = 0, m_dstH = 0;
    bool m_fullRange = false;
};
