#pragma once

// Which of a file's tracks the preview plays, in the player's own numbering: the ids count the
// tracks of each kind from 1 in the file's stream order.

#include <string>

namespace player {

struct TrackSelection {
    int sound = 0;            // 0: the player's own choice
    int subtitles = 0;        // 0: none
    std::string subtitleFile; // a subtitle file shown instead of a track; empty: none
    bool operator==(const TrackSelection&) const = default;
};

} // namespace player
