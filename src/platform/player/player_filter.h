#pragma once

// A component that joins a player's pipeline while it belongs to the player (the video renderer).

#include "platform/result/result_code.h"

struct mpv_handle;

namespace player {

class Player;

class Filter {
public:
    virtual ~Filter() = default;

protected:
    friend class Player;
    // Called by Player::AddFilter with the player's libmpv core.
    virtual ResultCode Join(mpv_handle* core) = 0;
    // Called by Player::RemoveFilter and before the core is destroyed: after it returns the filter
    // holds nothing of the core.
    virtual void Leave() = 0;
};

} // namespace player
