#pragma once

// What `portavid-convert --info SOURCE` prints: the source's length and every track, each with
// the number and language a choice names it by, its codec, channels or size and flags.

#include "platform/probe/source_tracks.h"

#include <string>

// One line per fact, each ending in a newline.
std::string SourceInfoText(const SourceTracks& tracks);
