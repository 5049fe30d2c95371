#pragma once

// libav writes its own notes about odd or damaged files to standard error, a few hundred lines
// for one bad file. The program says what went wrong in its own words, so those notes are off
// unless a user asks for them (the command line's --verbose).

namespace av {

// Shows libav's log (at its usual level) or silences it, for the rest of the process.
void ShowLibavLog(bool show);

// Called before libav opens a file: silences the log unless ShowLibavLog has chosen.
void ApplyLibavLogChoice();

} // namespace av
