/*
 * Builds and drives one libavfilter graph per clip chain and source picture shape. Push rebuilds
 * the graph when the source's size, format, level range or sample aspect changes, finishing the
 * old graph first so that its held-back pictures go to m_ready. Pull hands those out before
 * anything from the live sink. FitRect does the placement arithmetic that the graph's crop, scale
 * and pad steps follow. The resulting placement tells bitmap subtitles, drawn on each picture as
 * it leaves the sink, where the source pixels landed.
 */
#include "platform/engine/picture_graph.h"

#include "platform/engine/filter_builder.h"
#include "platform/engine/timeline.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Pictures enter the graph stamped with their source time in microseconds.
constexpr AVRational kTimeBase{1, 1000000};

// JPEG-style sources carry full-range levels; the encoders take video levels.
bool FullRange(const AVFrame& source) {
    // The YUVJ formats count as full range whatever the frame's color_range says; other formats
    // follow color_range.
    switch (source.format) {
    case AV_PIX_FMT_YUVJ420P:
    case AV_PIX_FMT_YUVJ422P:
    case AV_PIX_FMT_YUVJ444P:
    case AV_PIX_FMT_YUVJ440P:
        return true;
    default:
        return source.color_range == AVCOL_RANGE_JPEG;
    }
}

} // namespace

// Same arithmetic as PictureFitter::Fit. Example: a 720x576 source with square samples in a
// 1280x720 frame has aspect 1.25, and 1.25 x 720 = 900 is not wider than 1280, so the picture is
// 900x720 at (190, 0). Any mode other than these two fills the whole frame.
FittedRect FitRect(int srcW, int srcH, AVRational sar, int stretchMode, int frameW, int frameH) {
    FittedRect r;
    r.width = frameW;
    r.height = frameH;
    if (stretchMode == PreserveAspectRatio) {
        double displayAspect = srcW * av_q2d(sar) / srcH;
        if (displayAspect * frameH > frameW) {
            r.width = frameW;
            r.height = static_cast<int>(std::lround(frameW / displayAspect));
        } else {
            r.height = frameH;
            r.width = static_cast<int>(std::lround(frameH * displayAspect));
        }
        // Even sizes and offsets keep the chroma planes aligned with the luma.
        r.width = std::clamp(r.width & ~1, 2, frameW & ~1);
        r.height = std::clamp(r.height & ~1, 2, frameH & ~1);
        r.x = ((frameW - r.width) / 2) & ~1;
        r.y = ((frameH - r.height) / 2) & ~1;
    } else if (stretchMode == Crop) {
        r.width = std::min(srcW, frameW) & ~1;
        r.height = std::min(srcH, frameH) & ~1;
        r.cropX = ((srcW - r.width) / 2) & ~1;
        r.cropY = ((srcH - r.height) / 2) & ~1;
        r.x = ((frameW - r.width) / 2) & ~1;
        r.y = ((frameH - r.height) / 2) & ~1;
    }
    return r;
}

// Video-level black, as in PictureFitter::Black.
av::Frame BlackPicture(int width, int height) {
    av::Frame f = av::MakeFrame();
    if (!f) {
        return f;
    }
    f->format = AV_PIX_FMT_YUV420P;
    f->width = width;
    f->height = height;
    if (av_frame_get_buffer(f.get(), 0) < 0) {
        return nullptr;
    }
    for (int y = 0; y < height; ++y) {
        std::memset(f->data[0] + y * f->linesize[0], 16, static_cast<size_t>(width));
    }
    for (int p = 1; p < 3; ++p) {
        for (int y = 0; y < (height + 1) / 2; ++y) {
            std::memset(f->data[p] + y * f->linesize[p], 128, static_cast<size_t>((width + 1) / 2));
        }
    }
    return f;
}

// An equal chain keeps the graph. Otherwise the old graph is finished into m_ready and the opened
// bitmap subtitles are dropped, so that Build opens those of the new chain. The new chain is kept
// even when finishing failed.
ResultCode PictureGraph::SetChain(const PictureChain& chain, std::string& error) {
    if (chain == m_chain) {
        return result::Ok;
    }
    ResultCode rc = Finish(error);
    m_chain = chain;
    m_bitmaps.reset();
    return rc;
}

ResultCode PictureGraph::Build(const AVFrame& source, AVRational sampleAspect,
                               double firstTime, std::string& error) {
    m_graph.reset(avfilter_graph_alloc());
    m_in = m_out = nullptr;
    if (!m_graph) {
        error = "Cannot set up the picture filters";
        return result::OutOfMemory;
    }
    // The encoder has the other core: more threads would only compete with it.
    m_graph->nb_threads = 1;
    const bool fullRange = FullRange(source);
    int srcW = source.width, srcH = source.height;
    // The builder reports through error, and its failure is checked only once, after the sink is
    // configured.
    FilterBuilder b(m_graph.get(), error);

    m_in = b.AppendSource(source, sampleAspect, kTimeBase);

    const PictureRect& bars = m_chain.bars;
    // The bars are cut only when they are a proper part of the picture and lie wholly inside it;
    // otherwise the whole picture goes on.
    if (!bars.Empty() && (bars.width < srcW || bars.height < srcH) && bars.x >= 0 &&
        bars.y >= 0 && bars.x + bars.width <= srcW && bars.y + bars.height <= srcH) {
        b.Make("crop");
        b.SetInt("w", bars.width);
        b.SetInt("h", bars.height);
        b.SetInt("x", bars.x);
        b.SetInt("y", bars.y);
        b.SetInt("exact", 1);
        b.Append();
        srcW = bars.width;
        srcH = bars.height;
    }

    // Placement is worked out on the picture as it is after the bars are cut.
    const FittedRect fit =
        FitRect(srcW, srcH, sampleAspect, m_chain.stretchMode, m_chain.width, m_chain.height);
    Deinterlacer deinterlacer = m_chain.deinterlacer;
    if (deinterlacer == Deinterlacer::OneField && m_chain.stretchMode == Crop) {
        deinterlacer = Deinterlacer::Motion; // an unscaled picture needs all of its lines
    }
    if (deinterlacer == Deinterlacer::Motion) {
        b.Make("bwdif");
        b.Set("mode", "send_frame");
        b.Set("deint", "all");
        b.Append();
    } else if (deinterlacer == Deinterlacer::OneField) {
        b.Make("field");
        b.Set("type", "top");
        b.Append();
    }
    // In Crop mode the fitted size equals the cropped size, so the scale step that follows changes
    // only levels and format.
    if (m_chain.stretchMode == Crop) {
        b.Make("crop");
        b.SetInt("w", fit.width);
        b.SetInt("h", fit.height);
        b.SetInt("x", fit.cropX);
        b.SetInt("y", fit.cropY);
        b.SetInt("exact", 1);
        b.Append();
    }
    b.Make("scale");
    b.SetInt("w", fit.width);
    b.SetInt("h", fit.height);
    b.Set("flags", "bicubic");
    // The levels as the source has them, to video levels; both sides with the same matrix, so
    // the colours are not converted, only the levels.
    b.SetInt("in_range", fullRange ? AVCOL_RANGE_JPEG : AVCOL_RANGE_MPEG);
    b.SetInt("out_range", AVCOL_RANGE_MPEG);
    b.Set("in_color_matrix", "bt601");
    b.Set("out_color_matrix", "bt601");
    b.Append();
    b.Make("format");
    b.Set("pix_fmts", "yuv420p");
    b.Append();
    // A picture smaller than the frame is padded with black up to the frame size, at its fitted
    // place.
    if (fit.width != m_chain.width || fit.height != m_chain.height) {
        b.Make("pad");
        b.SetInt("width", m_chain.width);
        b.SetInt("height", m_chain.height);
        b.SetInt("x", fit.x);
        b.SetInt("y", fit.y);
        b.Set("color", "black");
        b.Append();
    }
    const SubtitleTrack& subtitles = m_chain.subtitles;
    if (subtitles.form == SubtitleTrack::Form::Text) {
        // Drawn on the whole output frame, so that a letterboxed picture gets them in its bar.
        b.Make("subtitles");
        b.Set("filename", subtitles.path.c_str());
        b.SetInt("stream_index", subtitles.textIndex);
        if (!subtitles.styled) {
            // Plain text is set in bold letters of about a tenth of the frame's height (the
            // style's sizes count in 288ths of it), capitals of eleven lines on the smallest
            // screen; an outline keeps them apart from any picture.
            b.Set("force_style", "FontName=DejaVu Sans,FontSize=30,Bold=1,Outline=1.5,"
                                 "Shadow=0,MarginV=6,MarginL=4,MarginR=4");
        }
        b.Append();
    }
    m_out = b.AppendSinkAndConfigure();
    if (b.Failed()) {
        return result::Fail;
    }
    // The placement maps source pixels to frame pixels for bitmap subtitles. The bars' corner
    // counts on an axis only when the bars crop shrank that axis.
    m_placement.sourceWidth = source.width;
    m_placement.sourceHeight = source.height;
    m_placement.cropX = (srcW != source.width ? bars.x : 0) + fit.cropX;
    m_placement.cropY = (srcH != source.height ? bars.y : 0) + fit.cropY;
    m_placement.shownWidth = m_chain.stretchMode == Crop ? fit.width : srcW;
    m_placement.shownHeight = m_chain.stretchMode == Crop ? fit.height : srcH;
    m_placement.x = fit.x;
    m_placement.y = fit.y;
    m_placement.width = fit.width;
    m_placement.height = fit.height;
    // Pictures come out in the sink's time base, which FromSink uses to time the subtitles.
    m_timeBase = av_buffersink_get_time_base(m_out);
    // Bitmap subtitles are opened once per chain, at the time of the first picture, and survive
    // rebuilds for new picture shapes.
    if (subtitles.form == SubtitleTrack::Form::Bitmap && !m_bitmaps) {
        auto bitmaps = std::make_unique<BitmapSubtitles>();
        ResultCode rc = bitmaps->Open(subtitles, firstTime, error);
        if (result::Failed(rc)) {
            return rc;
        }
        m_bitmaps = std::move(bitmaps);
    }
    // Recorded only once the graph is built; Push compares each next picture with these values.
    m_srcW = source.width;
    m_srcH = source.height;
    m_srcFormat = source.format;
    m_srcRange = fullRange ? 1 : 0;
    m_srcAspect = sampleAspect;
    return result::Ok;
}

ResultCode PictureGraph::Push(const AVFrame& source, AVRational sampleAspect, double mediaTime,
                              std::string& error) {
    const int range = FullRange(source) ? 1 : 0;
    // Any change of shape rebuilds the graph. The old graph is finished first, so its held
    // pictures reach m_ready in order. A failed build drops the graph, so the next push tries
    // again.
    if (!m_graph || source.width != m_srcW || source.height != m_srcH ||
        source.format != m_srcFormat || range != m_srcRange ||
        av_cmp_q(sampleAspect, m_srcAspect) != 0) {
        ResultCode rc = Finish(error);
        if (result::Succeeded(rc)) {
            rc = Build(source, sampleAspect, mediaTime, error);
        }
        if (result::Failed(rc)) {
            m_graph.reset();
            return rc;
        }
    }
    av::Frame in = av::MakeFrame();
    if (!in || av_frame_ref(in.get(), &source) < 0) {
        error = "Cannot keep the decoded picture";
        return result::OutOfMemory;
    }
    // Stamped in microseconds to match kTimeBase: a picture at 1.5 s gets pts 1500000.
    in->pts = std::llround(mediaTime * 1e6);
    in->sample_aspect_ratio = sampleAspect;
    int ret = av_buffersrc_add_frame_flags(m_in, in.get(), 0);
    if (ret < 0) {
        error = "Cannot scale the picture: " + av::ErrorText(ret);
        return result::Fail;
    }
    return result::Ok;
}

ResultCode PictureGraph::Finish(std::string& error) {
    if (!m_graph || m_in == nullptr) {
        return result::Ok;
    }
    // A null frame ends the stream and lets the held-back pictures out.
    int ret = av_buffersrc_add_frame_flags(m_in, nullptr, 0);
    m_in = nullptr; // the graph takes no more
    // Zero width marks the shape as unknown, so the next Push rebuilds even for a picture of the
    // same shape.
    m_srcW = 0;
    if (ret < 0) {
        error = "Cannot scale the picture: " + av::ErrorText(ret);
        return result::Fail;
    }
    // What it held back is kept, so that a new graph can take the next pictures.
    for (av::Frame f = FromSink(); f; f = FromSink()) {
        m_ready.push_back(std::move(f));
    }
    m_graph.reset();
    return result::Ok;
}

av::Frame PictureGraph::FromSink() {
    if (!m_graph || m_out == nullptr) {
        return nullptr;
    }
    av::Frame out = av::MakeFrame();
    if (!out || av_buffersink_get_frame(m_out, out.get()) < 0) {
        return nullptr;
    }
    if (m_bitmaps) {
        // A picture without a time is drawn as if at time 0. A failed draw loses the picture and
        // leaves the reason in m_drawError.
        const double mediaTime = out->pts != AV_NOPTS_VALUE ? out->pts * av_q2d(m_timeBase) : 0;
        if (result::Failed(m_bitmaps->Draw(*out, mediaTime, m_placement, m_drawError))) {
            return nullptr;
        }
    }
    return out;
}

av::Frame PictureGraph::Pull() {
    // Pictures of the finished graph come first, since they precede any pushed into the new one.
    if (!m_ready.empty()) {
        av::Frame f = std::move(m_ready.front());
        m_ready.pop_front();
        return f;
    }
    return FromSink();
}
