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

// The intermediate of this process: "zelk4444-<random>.avi" in the folder of
// state.TempAviFileName, owned through the lock file "zelk4444-<random>.lock" beside it, which
// this process holds until it ends. Runs side by side (other windows, commands, other PID
// namespaces sharing the folder) never get the same name. False when no file can be made there.
bool UseIntermediateOfThisProcess(MainState& state);

// Removes, in the folder of state.TempAviFileName, the intermediates and their sound whose process
// has ended (killed, crashed), which nobody else would ever remove: those whose lock is free,
// those without a lock file, and those of older versions named after a process id that no longer
// runs. Returns how many files were removed.
int RemoveOrphanedIntermediates(const MainState& state);

// Empties the other private folders of this user under tempRoot ("portavid-<uid>-..."), made when
// the usual one could not be used, of what ended processes left there, and removes those that
// are then empty. Returns how many folders were removed.
int RemoveAbandonedTempFolders(const std::string& tempRoot);

// What a converter does at start, the window and the command line alike: MakeTempAviFileName, then
// the intermediate of this process, so that conversions running side by side in several windows or
// commands never render into one file; orphaned intermediates are cleared away.
void MakeTempAviFileNameOfThisProcess(MainState& state);
