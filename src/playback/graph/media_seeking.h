#pragma once

// The seeking interface of the preview graph: positions in 100-nanosecond units. Obtained from
// TFilterGraph::QueryInterface while the graph is active; once the graph is gone every request
// fails.

#include "platform/result/result_code.h"

#include <cstdint>
#include <memory>

namespace player {
class Player;
}

constexpr std::uint32_t AM_SEEKING_NoPositioning = 0;
constexpr std::uint32_t AM_SEEKING_AbsolutePositioning = 1;

class IMediaSeeking {
public:
    virtual ~IMediaSeeking() = default;
    virtual ResultCode GetDuration(std::int64_t& duration) = 0;
    virtual ResultCode GetCurrentPosition(std::int64_t& current) = 0;
    // The position where playback ends: the end of the file.
    virtual ResultCode GetStopPosition(std::int64_t& stop) = 0;
    // Absolute positioning of the current position; the stop position cannot be moved.
    virtual ResultCode SetPositions(std::int64_t* current, std::uint32_t currentFlags,
                                    std::int64_t* stop, std::uint32_t stopFlags) = 0;
};

// The seeking interface of a player, holding it weakly.
std::shared_ptr<IMediaSeeking> MakeMediaSeeking(std::weak_ptr<player::Player> player);
