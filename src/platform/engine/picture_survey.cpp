#include "platform/engine/picture_survey.h"

#include "platform/engine/filter_builder.h"
#include "platform/engine/media_input.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/dict.h>
}

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// How much of the start idet looks at, at most.
constexpr double kInterlaceLookSeconds = 3.0;
constexpr int kInterlaceLookFrames = 75;
// Pictures a source marked progressive is looked at for interlaced frames among them.
constexpr int kMarkedLookFrames = 8;
// Black bars: looks spread over the selection, each of a few pictures.
constexpr int kBarLooks = 6;
constexpr int kBarLookFrames = 4;
// A bar thinner than this is not worth a crop (a few dark lines at a picture's edge).
constexpr int kMinBar = 6;

// A graph of one analysing filter: buffer -> filter -> buffersink, built for the first picture.
class AnalysisChain {
public:
    AnalysisChain(const char* filter, std::initializer_list<std::pair<const char*, int>> options)
        : m_filter(filter), m_options(options) {}

    // The picture through the filter; the frames that came out are handed to `seen`.
    template <typename Seen>
    ResultCode Put(const AVFrame& picture, Seen&& seen, std::string& error) {
        if (!m_graph) {
            m_graph.reset(avfilter_graph_alloc());
            if (!m_graph) {
                error = "Cannot set up the picture filters";
                return result::OutOfMemory;
            }
            m_graph->nb_threads = 1;
            FilterBuilder b(m_graph.get(), error);
            m_in = b.AppendSource(picture, picture.sample_aspect_ratio, AVRational{1, 1000});
            b.Make(m_filter);
            for (const auto& [key, value] : m_options) {
                b.SetInt(key, value);
            }
            b.Append();
            m_out = b.AppendSinkAndConfigure();
            if (b.Failed()) {
                return result::Fail;
            }
        }
        if (picture.width != m_width0 && m_width0 != 0) {
            return result::Ok; // a change of size midway: the look so far stands
        }
        m_width0 = picture.width;
        av::Frame in = av::MakeFrame();
        if (!in || av_frame_ref(in.get(), &picture) < 0) {
            error = "Cannot keep the decoded picture";
            return result::OutOfMemory;
        }
        in->pts = m_pts++;
        if (av_buffersrc_add_frame_flags(m_in, in.get(), 0) < 0) {
            return result::Ok; // a picture the filter refuses tells nothing
        }
        av::Frame out = av::MakeFrame();
        while (out && av_buffersink_get_frame(m_out, out.get()) >= 0) {
            seen(*out);
            av_frame_unref(out.get());
        }
        return result::Ok;
    }

private:
    const char* m_filter;
    std::vector<std::pair<const char*, int>> m_options;
    av::FilterGraph m_graph;
    AVFilterContext* m_in = nullptr;
    AVFilterContext* m_out = nullptr;
    std::int64_t m_pts = 0;
    int m_width0 = 0;
};

int MetaInt(const AVFrame& frame, const char* key, int fallback) {
    const AVDictionaryEntry* e = av_dict_get(frame.metadata, key, nullptr, 0);
    return e != nullptr ? std::atoi(e->value) : fallback;
}

bool MarkedInterlacedOrder(AVFieldOrder order) {
    return order == AV_FIELD_TT || order == AV_FIELD_BB || order == AV_FIELD_TB ||
           order == AV_FIELD_BT;
}

// The next picture at or after `from` seconds (a seek lands on the key frame before it), with
// its time in `t`; pictures without a time count as at `from`.
ResultCode NextPictureFrom(FrameDecoder& decoder, MediaInput& input, double from, AVFrame* frame,
                           double& t, std::string& error) {
    for (;;) {
        const ResultCode rc = decoder.Next(frame, error);
        if (rc != result::Ok) {
            return rc;
        }
        t = frame->best_effort_timestamp != AV_NOPTS_VALUE
                ? input.SecondsOf(frame->best_effort_timestamp)
                : from;
        if (t >= from - 0.001) {
            return rc;
        }
    }
}

} // namespace

ResultCode SurveyInterlace(const std::string& path, double from, const std::atomic<bool>* stop,
                           bool* interlaced, std::string& error) {
    *interlaced = false;
    MediaInput input;
    ResultCode rc = OpenMediaInput(path, AVMEDIA_TYPE_VIDEO, stop, input, error);
    if (result::Failed(rc)) {
        return rc;
    }
    const auto order =
        static_cast<AVFieldOrder>(input.format->streams[input.streamIndex]->codecpar->field_order);
    if (MarkedInterlacedOrder(order)) {
        *interlaced = true;
        return result::Ok;
    }
    input.SeekBefore(from);
    FrameDecoder decoder(input);
    av::Frame frame = av::MakeFrame();
    int looked = 0, marked = 0;
    int tff = 0, bff = 0, progressive = 0;
    AnalysisChain idet("idet", {});
    const int limit = order == AV_FIELD_PROGRESSIVE ? kMarkedLookFrames : kInterlaceLookFrames;
    while (looked < limit) {
        double t = 0;
        rc = NextPictureFrom(decoder, input, from, frame.get(), t, error);
        if (rc != result::Ok) {
            if (result::Failed(rc)) {
                return rc;
            }
            break;
        }
        if (t > from + kInterlaceLookSeconds) {
            break;
        }
        ++looked;
        marked += frame->interlaced_frame ? 1 : 0;
        if (order != AV_FIELD_PROGRESSIVE) {
            rc = idet.Put(
                *frame,
                [&](const AVFrame& out) {
                    // Counts over every picture so far, each judged with its neighbours.
                    tff = MetaInt(out, "lavfi.idet.multiple.tff", tff);
                    bff = MetaInt(out, "lavfi.idet.multiple.bff", bff);
                    progressive = MetaInt(out, "lavfi.idet.multiple.progressive", progressive);
                },
                error);
            if (result::Failed(rc)) {
                return rc;
            }
        }
        av_frame_unref(frame.get());
    }
    if (looked > 0 && 2 * marked > looked) {
        *interlaced = true;
    } else if (order != AV_FIELD_PROGRESSIVE) {
        *interlaced = tff + bff > progressive && tff + bff >= 2;
    }
    return result::Ok;
}

ResultCode SurveyBars(const std::string& path, double from, double to,
                      const std::atomic<bool>* stop, PictureRect* bars, std::string& error) {
    *bars = {};
    int width = 0, height = 0;
    int x1 = 0, y1 = 0, x2 = -1, y2 = -1; // the widest window seen; none yet
    const double span = std::max(0.0, to - from);
    for (int look = 0; look < kBarLooks; ++look) {
        const double at = from + span * (look + 0.5) / kBarLooks;
        MediaInput input;
        ResultCode rc = OpenMediaInput(path, AVMEDIA_TYPE_VIDEO, stop, input, error);
        if (result::Failed(rc)) {
            return rc;
        }
        input.SeekBefore(at);
        FrameDecoder decoder(input);
        av::Frame frame = av::MakeFrame();
        // Each look has a fresh detector: a window is only what its own pictures show.
        AnalysisChain detect("cropdetect", {{"limit", 24}, {"round", 2}, {"skip", 0}, {"reset", 0}});
        int taken = 0;
        while (taken < kBarLookFrames) {
            double t = 0;
            rc = NextPictureFrom(decoder, input, at, frame.get(), t, error);
            if (rc != result::Ok) {
                if (result::Failed(rc)) {
                    return rc;
                }
                break;
            }
            if (width == 0) {
                width = frame->width;
                height = frame->height;
            }
            if (frame->width != width || frame->height != height) {
                return result::Ok; // the picture changes size: no crop fits it all
            }
            ++taken;
            rc = detect.Put(
                *frame,
                [&](const AVFrame& out) {
                    int ax1 = MetaInt(out, "lavfi.cropdetect.x1", 0);
                    int ax2 = MetaInt(out, "lavfi.cropdetect.x2", -1);
                    int ay1 = MetaInt(out, "lavfi.cropdetect.y1", 0);
                    int ay2 = MetaInt(out, "lavfi.cropdetect.y2", -1);
                    if (ax2 < ax1 || ay2 < ay1) {
                        return; // nothing but black
                    }
                    if (x2 < x1) {
                        x1 = ax1, x2 = ax2, y1 = ay1, y2 = ay2;
                    } else {
                        x1 = std::min(x1, ax1), x2 = std::max(x2, ax2);
                        y1 = std::min(y1, ay1), y2 = std::max(y2, ay2);
                    }
                },
                error);
            if (result::Failed(rc)) {
                return rc;
            }
            av_frame_unref(frame.get());
        }
    }
    if (x2 < x1 || y2 < y1 || width <= 0) {
        return result::Ok;
    }
    // Bars too thin to matter are kept; the rest is cut on even lines, never into the picture.
    if (x1 < kMinBar && width - 1 - x2 < kMinBar) {
        x1 = 0, x2 = width - 1;
    }
    if (y1 < kMinBar && height - 1 - y2 < kMinBar) {
        y1 = 0, y2 = height - 1;
    }
    PictureRect r;
    r.x = x1 & ~1;
    r.y = y1 & ~1;
    r.width = ((x2 + 1 - r.x) + 1) & ~1;
    r.height = ((y2 + 1 - r.y) + 1) & ~1;
    r.width = std::min(r.width, width - r.x);
    r.height = std::min(r.height, height - r.y);
    if (r.width >= width && r.height >= height) {
        return result::Ok;
    }
    if (r.width < 16 || r.height < 16) {
        return result::Ok; // not a picture in bars
    }
    *bars = r;
    return result::Ok;
}
