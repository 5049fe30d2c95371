#pragma once

// The enumerations of the preview graph and the two contracts by which components attach to it.

#include <cstdint>
#include <string>

namespace player {
class Filter;
}

enum TGraphMode { gmNormal, gmCapture, gmDVD };

// Callers compare against the numbers 1, 2 and 3; the order is fixed.
enum TGraphState { gsUninitialized, gsStopped, gsPaused, gsPlaying };

enum TControlEvent {
    cePlay,
    cePause,
    ceStop,
    ceFileRendering,
    ceFileRendered,
    ceDVDRendering,
    ceDVDRendered,
    ceActive
};

enum TFilterOperation { foAdding, foAdded, foRemoving, foRemoved, foRefresh };

// A component that contributes a filter to every graph of a TFilterGraph.
class IFilter {
public:
    virtual player::Filter* GetFilter() = 0;
    virtual std::string GetName() = 0;
    virtual void NotifyFilter(TFilterOperation operation, int param) = 0;

protected:
    ~IFilter() = default;
};

// A component that follows a TFilterGraph: raw graph notifications and what the graph did.
class IEvent {
public:
    virtual void GraphEvent(long event, std::intptr_t param1, std::intptr_t param2) = 0;
    virtual void ControlEvent(TControlEvent event, int param) = 0;

protected:
    ~IEvent() = default;
};

// Media time is counted in 100-nanosecond units.
inline int RefTimeToMiliSec(std::int64_t refTime) {
    return static_cast<int>(refTime / 10000);
}
inline std::int64_t MiliSecToRefTime(int ms) {
    return static_cast<std::int64_t>(ms) * 10000;
}
