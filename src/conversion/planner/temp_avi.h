#pragma once

// The intermediate AVI that every part renders into: "zelk4444.avi" in a folder of this user's
// own under the system temporary folder. A fixed name directly in a shared /tmp would let
// another user plant a link there and have the render overwrite a file of ours.

#include "conversion/planner/main_state.h"

#include <string>

// The system temporary folder: $TMPDIR when set to an absolute path, else /tmp.
std::string SystemTempFolder();

// The private folder under tempRoot ("portavid-<uid>", mode 0700, created when missing), used
// when it is a real folder owned by this user and closed to others; otherwise a fresh private
// folder made there. Ends in '/'. Empty only when no folder could be made at all.
std::string PrivateTempFolder(const std::string& tempRoot);

// Sets state.TempAviFileName to the intermediate file's path under tempRoot.
void MakeTempAviFileName(MainState& state, const std::string& tempRoot = SystemTempFolder());

// The sound of a part coded to MP3 during its render, beside the intermediate: its name with
// ".mp3" in place of ".avi".
std::string SoundSpoolFileName(const std::string& tempAviFileName);

// The intermediate of one process among several running side by side: "zelk4444-<pid>.avi" in
// the folder of state.TempAviFileName.
void UseIntermediateOfProcess(MainState& state, int pid);

// Removes the intermediates "zelk4444-<pid>.avi" (and their sound, "zelk4444-<pid>.mp3") in the
// folder of state.TempAviFileName whose process no longer runs (killed, crashed), which nobody else
// would ever remove. Returns how many were removed.
int RemoveOrphanedIntermediates(const MainState& state);

// What a converter does at start, the window and the command line alike: MakeTempAviFileName, then
// the intermediate of this process, so that conversions running side by side in several windows or
// commands never render into one file; orphaned intermediates are cleared away.
void MakeTempAviFileNameOfThisProcess(MainState& state);
