#pragma once

// The position source of a render: its duration and how far the output has got, both in
// 100-nanosecond units of the time line. Safe to call from any thread at any moment, also after
// the render has ended (it then keeps the final values).

#include "result_code.h"

#include <cstdint>

class IMediaSeeking {
public:
    virtual ~IMediaSeeking() = default;
    virtual ResultCode GetDuration(std::int64_t* duration) const = 0;
    virtual ResultCode GetCurrentPosition(std::int64_t* position) const = 0;
};
