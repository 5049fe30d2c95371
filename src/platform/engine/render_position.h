#pragma once

// What the progress timer reads from a render in progress: its length and how far it has got,
// both in 100-nanosecond units. The render engine implements it; the main-window state holds a
// non-owning pointer to it only while a part renders.

#include "platform/result/result_code.h"

#include <cstdint>

class IRenderPosition {
public:
    virtual ~IRenderPosition() = default;
    // Both may be called from the user-interface thread at any moment while the render runs.
    virtual ResultCode GetDuration(std::int64_t& duration) = 0;
    virtual ResultCode GetCurrentPosition(std::int64_t& position) = 0;
};
