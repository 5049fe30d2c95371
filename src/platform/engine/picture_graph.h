#pragma once

// The picture path of a render over libavfilter: a clip's decoded pictures go in, fitted output
// frames (YUV 4:2:0, the output size) come out, in the same order. Between them, as the clip's
// chain asks: black bars cut away, deinterlacing, scaling into the frame by the clip's stretch
// mode with the sample aspect ratio honoured, black bars to fill the frame, subtitles burnt in.
//
// Some steps hold a picture back (a motion-adaptive deinterlacer looks at the next one), so a
// picture pushed in may come out only after a later push or at Finish.

#include "platform/av/av_handles.h"
#include "platform/engine/bitmap_subtitles.h"
#include "platform/engine/subtitle_source.h"
#include "platform/result/result_code.h"

#include <deque>
#include <memory>
#include <string>

// A rectangle of the source picture, in pixels; empty (zero width) for the whole picture.
struct PictureRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool Empty() const { return width <= 0 || height <= 0; }
    bool operator==(const PictureRect&) const = default;
};

enum class Deinterlacer {
    None,
    Motion,   // bwdif, one frame out per frame in
    OneField, // the top field alone, scaled to the frame (cheap, for small screens)
};

// Everything the graph of one clip is built from.
struct PictureChain {
    int width = 0, height = 0; // the output frame
    int stretchMode = 0;       // StretchMode of the time line
    Deinterlacer deinterlacer = Deinterlacer::None;
    PictureRect bars; // the picture inside black bars burnt into the source; empty: keep all
    SubtitleTrack subtitles; // burnt in
    bool operator==(const PictureChain&) const = default;
};

// Where a picture of srcW x srcH (sample aspect ratio sar) lands in the output frame.
struct FittedRect {
    int cropX = 0, cropY = 0;     // Crop mode: the top left corner taken from the source
    int width = 0, height = 0;    // the scaled picture
    int x = 0, y = 0;             // its place in the frame
};
FittedRect FitRect(int srcW, int srcH, AVRational sar, int stretchMode, int frameW, int frameH);

// A black output frame; null when out of memory.
av::Frame BlackPicture(int width, int height);

class PictureGraph {
public:
    // The chain for the pictures pushed from now on. A different chain finishes the pictures of
    // the previous one first: take them with Pull before pushing.
    ResultCode SetChain(const PictureChain& chain, std::string& error);
    // One picture in; mediaTime is its time in the source (subtitles are timed by it).
    ResultCode Push(const AVFrame& source, AVRational sampleAspect, double mediaTime,
                    std::string& error);
    // No more pictures for now: whatever the graph holds back comes out.
    ResultCode Finish(std::string& error);
    // The next fitted picture, or null when none is ready (or drawing its subtitles failed:
    // DrawError then says why).
    av::Frame Pull();
    const std::string& DrawError() const { return m_drawError; }

private:
    ResultCode Build(const AVFrame& source, AVRational sampleAspect, double firstTime,
                     std::string& error);
    av::Frame FromSink();

    SubtitlePlacement m_placement; // of the graph built last
    PictureChain m_chain;
    std::unique_ptr<BitmapSubtitles> m_bitmaps; // bitmap subtitles of the chain, once opened
    std::string m_drawError;
    av::FilterGraph m_graph;
    AVFilterContext* m_in = nullptr;
    AVFilterContext* m_out = nullptr;
    AVRational m_timeBase{1, 1000000}; // of the pictures coming out
    std::deque<av::Frame> m_ready; // the last graph's pictures, finished before a new one
    // What the graph was built for: another size or format of picture needs a new one.
    int m_srcW = 0, m_srcH = 0, m_srcFormat = -1, m_srcRange = -1;
    AVRational m_srcAspect{0, 1};
};
