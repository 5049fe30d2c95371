/*
 * Builds a chain of libavfilter filters in a graph. Make creates a filter and makes it current,
 * the Set calls give it options, and Append initialises it and links output pad 0 of the chain's
 * last filter to its input pad 0. AppendSource starts a chain with a buffer source, and
 * AppendSinkAndConfigure ends it with a buffer sink and configures the whole graph. Fail keeps
 * only the first error, written into the caller's string, and the steps check m_failed first, so a
 * chain can be written without checking each call.
 */
#include "platform/engine/filter_builder.h"

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

AVFilterContext* FilterBuilder::Make(const char* name) {
    if (m_failed) {
        return nullptr;
    }
    const AVFilter* filter = avfilter_get_by_name(name);
    // An unknown name and a failed allocation give the same error.
    AVFilterContext* ctx =
        filter != nullptr ? avfilter_graph_alloc_filter(m_graph, filter, nullptr) : nullptr;
    if (ctx == nullptr) {
        Fail(std::string("Cannot set up the picture filter ") + name);
        return nullptr;
    }
    // Only a filter made successfully becomes current; after a failure m_current keeps the
    // previous filter, which the Set calls then leave alone because m_failed is set.
    m_current = ctx;
    return ctx;
}

void FilterBuilder::Set(const char* key, const char* value) {
    if (!m_failed) {
        // AV_OPT_SEARCH_CHILDREN lets the key reach the filter's private options as well as the
        // generic ones.
        Check(av_opt_set(m_current, key, value, AV_OPT_SEARCH_CHILDREN), key);
    }
}

void FilterBuilder::SetInt(const char* key, std::int64_t value) {
    // As a text: many filters take their sizes and places as expressions, which a number
    // written out is too.
    Set(key, std::to_string(value).c_str());
}

void FilterBuilder::SetQ(const char* key, AVRational value) {
    if (!m_failed) {
        Check(av_opt_set_q(m_current, key, value, AV_OPT_SEARCH_CHILDREN), key);
    }
}

AVFilterContext* FilterBuilder::Append() {
    if (m_failed) {
        return nullptr;
    }
    // All options were already set one by one, so the filter is initialised without an option
    // string.
    int ret = avfilter_init_str(m_current, nullptr);
    if (ret < 0) {
        Fail(std::string("Cannot set up the picture filter ") + m_current->filter->name + ": " +
             av::ErrorText(ret));
        return nullptr;
    }
    // The first filter of a chain has nothing before it and only becomes m_last.
    if (m_last != nullptr) {
        ret = avfilter_link(m_last, 0, m_current, 0);
        if (ret < 0) {
            Fail("Cannot link the picture filters: " + av::ErrorText(ret));
            return nullptr;
        }
    }
    m_last = m_current;
    return m_current;
}

AVFilterContext* FilterBuilder::AppendSource(const AVFrame& picture, AVRational sampleAspect,
                                             AVRational timeBase) {
    Make("buffer");
    SetInt("width", picture.width);
    SetInt("height", picture.height);
    const char* format = av_get_pix_fmt_name(static_cast<AVPixelFormat>(picture.format));
    if (format == nullptr) {
        Fail("Cannot set up the picture filters for this kind of picture");
        return nullptr;
    }
    Set("pix_fmt", format);
    SetQ("time_base", timeBase);
    // A sample aspect with a zero or negative part is given as square pixels.
    SetQ("pixel_aspect", sampleAspect.num > 0 && sampleAspect.den > 0 ? sampleAspect
                                                                       : AVRational{1, 1});
    return Append();
}

AVFilterContext* FilterBuilder::AppendSinkAndConfigure() {
    Make("buffersink");
    AVFilterContext* sink = Append();
    if (m_failed) {
        return nullptr;
    }
    // The graph is configured only once the sink is in place, and this negotiates formats across
    // all of its links.
    int ret = avfilter_graph_config(m_graph, nullptr);
    if (ret < 0) {
        Fail("Cannot set up the picture filters: " + av::ErrorText(ret));
        return nullptr;
    }
    return sink;
}

void FilterBuilder::Check(int ret, const char* key) {
    if (ret < 0) {
        Fail(std::string("Cannot set ") + key + " of the picture filter " +
             m_current->filter->name + ": " + av::ErrorText(ret));
    }
}

void FilterBuilder::Fail(const std::string& error) {
    // Later failures are ignored, so the text names the first step that went wrong.
    if (!m_failed) {
        m_error = error;
        m_failed = true;
    }
}
