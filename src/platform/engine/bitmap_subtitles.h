#pragma once

// Subtitles that are pictures (DVD subpictures, Blu-ray PGS, DVB), read from their stream in
// step with the pictures and laid over the fitted frame where they stand on the source's
// picture, a little larger than the picture is scaled, so that they stay readable on a small
// screen.

#include "platform/av/av_handles.h"
#include "platform/engine/subtitle_source.h"

#include <string>
#include <vector>

// How the source's picture lies in the output frame.
struct SubtitlePlacement {
    int sourceWidth = 0, sourceHeight = 0; // the picture the subtitles are placed on
    int cropX = 0, cropY = 0;              // taken away from its left and top before scaling
    int shownWidth = 0, shownHeight = 0;   // what is left of it, scaled to:
    int x = 0, y = 0, width = 0, height = 0; // its place in the frame
};

class BitmapSubtitles {
public:
    ResultCode Open(const SubtitleTrack& track, double mediaStart, std::string& error);
    // Lays what is shown at mediaTime (seconds of the source; never going backwards) over the
    // frame, a YUV 4:2:0 picture.
    ResultCode Draw(AVFrame& frame, double mediaTime, const SubtitlePlacement& where,
                    std::string& error);

private:
    struct Shown {
        double start = 0, end = 0;
        int x = 0, y = 0, width = 0, height = 0;
        std::vector<std::uint32_t> argb; // width * height
    };
    void ReadUntil(double mediaTime);
    void Blend(AVFrame& frame, const Shown& s, const SubtitlePlacement& where);

    av::InputContext m_format;
    av::CodecContext m_decoder;
    int m_stream = -1;
    double m_origin = 0;
    bool m_ended = false;
    av::Packet m_pending = av::MakePacket(); // read but not yet due
    bool m_havePending = false;
    std::vector<Shown> m_shown;
    av::Scaler m_scaler;
};
