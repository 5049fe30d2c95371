#pragma once

// Builds a libavfilter graph filter by filter, every option set as a value: nothing is parsed
// from a text, so a file name or a number can never change what the graph does. The first error
// is kept and every later call does nothing.

#include "platform/av/av_handles.h"

#include <cstdint>
#include <string>

class FilterBuilder {
public:
    FilterBuilder(AVFilterGraph* graph, std::string& error) : m_graph(graph), m_error(error) {}

    // A new filter of that name, its options still to be set; null after an error.
    AVFilterContext* Make(const char* name);
    // Options of the filter made last.
    void Set(const char* key, const char* value);
    void SetInt(const char* key, std::int64_t value);
    void SetQ(const char* key, AVRational value);
    // Initialises the filter made last and links the end of the chain so far to it.
    AVFilterContext* Append();
    // Sets up the buffer source of a chain for pictures like `picture`, stamped in timeBase.
    AVFilterContext* AppendSource(const AVFrame& picture, AVRational sampleAspect,
                                  AVRational timeBase);
    // Ends the chain in a buffer sink and configures the graph.
    AVFilterContext* AppendSinkAndConfigure();

    bool Failed() const { return m_failed; }

private:
    void Check(int ret, const char* key);
    void Fail(const std::string& error);

    AVFilterGraph* m_graph;
    std::string& m_error;
    AVFilterContext* m_current = nullptr;
    AVFilterContext* m_last = nullptr;
    bool m_failed = false;
};
