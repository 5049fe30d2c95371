#pragma once

// What an opened file offers: its kind (sound, pictures or both), its length, its channel count
// and its frame rate, asked of the media detector.

#include "conversion/planner/main_state.h"
#include "platform/probe/media_detector.h"

#include <string>

// Sets SourceKind, ClipDuration, SourceChannels and MovieFrameRate. A file the detector cannot
// read gives kind 0 (2 when its name ends in ".VOB" in any case) and length 0, silently.
void ProbeSource(MainState& state, IMediaDetector& detector, const std::string& path);
