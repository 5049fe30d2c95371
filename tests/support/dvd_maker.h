#pragma once

// A small DVD-Video made at test time by make_dvd.sh (ffmpeg, spumux, dvdauthor, genisoimage):
// folder/DVD/VIDEO_TS and, when asked, folder/dvd.iso.
//
// Title 1: 3 s test pattern, chapters at 0 and about 1.5 s, tones of 300 Hz (English) and
// 500 Hz (French). Title 2, the main film: about 12 s in two recordings whose clocks both start
// near 0.5 s (the second at the title's 8 s), a white flash with a 1 kHz beep at the top of every
// second of each recording, a 440 Hz (English) or 660 Hz (French) hum between the beeps, a German
// subtitle bar from 0.5 s to 7.5 s, four chapters. The title set's VOB is cut into three files.

#include <string>

namespace pvtest {

inline constexpr double kDvdMainSeconds = 12.0;
inline constexpr double kDvdShortSeconds = 3.0;

// Returns false (with a test failure) when the disc could not be made.
bool MakeDvd(const std::string& folder, bool iso);

} // namespace pvtest
