#pragma once

// One part of a conversion: the current selection of the source becomes a phone AVI
// (ConvertVideoPart) or an MP3 file (ConvertAudioPart). The run control calls them with
// ConversionState 0 and CurrentPart set. The outcome is ConversionState (3 complete, 4 failed,
// 5 cancelled, 6 window closing) and the status text; the output file exists only when the part
// completed, and the intermediate file is gone afterwards. A refused platform request raises
// an error after everything of the part has been released.

#include "conversion/pipelines/part_host.h"
#include "conversion/planner/main_state.h"

#include <string>

void ConvertVideoPart(MainState& state, PartHost& host, const std::string& source,
                      const std::string& output);

void ConvertAudioPart(MainState& state, PartHost& host, const std::string& source,
                      const std::string& output);

// The share of an audio part's progress that its render stands for (the MP3 encoding takes the
// rest): DVD material decodes slowly, stereo sound encodes slowly.
double AudioRenderShare(const std::string& source, bool stereo);
