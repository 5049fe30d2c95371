#pragma once

// What the IFO files of a DVD say about its titles: length, chapters, picture shape, and the
// language and coding of every sound and subtitle track. No libdvdread type shows here.

#include "platform/result/result_code.h"

#include <string>
#include <vector>

namespace dvd {

struct SoundTrack {
    std::string language; // ISO 639-1 ("fr"); empty when the disc does not say
    std::string format;   // "AC-3", "DTS", "LPCM", "MPEG"
    int channels = 0;
    int streamId = 0; // the id of its stream in the program stream (0x80 + n for AC-3, ...)
};

struct SubtitleTrack {
    std::string language;
    int streamId = 0; // 0x20 + n
};

struct Chapter {
    double start = 0; // seconds into the title
    double length = 0;
};

struct TitleInfo {
    int number = 0;   // 1-based, as the disc's menus count
    int titleSet = 0; // the VTS_nn files it lies in
    double duration = 0;
    std::vector<Chapter> chapters;
    bool wide = false;        // 16:9 rather than 4:3
    bool letterboxed = false; // a 16:9 film drawn into a 4:3 picture with bars
    std::vector<SoundTrack> sound;
    std::vector<SubtitleTrack> subtitles;
};

struct DiscInfo {
    std::vector<TitleInfo> titles;
    int mainTitle = 0; // the longest title's number (the first of equals); 0 when none
};

// Reads the titles of the disc at root. result::FileNotFound when it is no DVD,
// result::InvalidFileFormat when its IFOs are damaged (error says so).
ResultCode ReadDiscInfo(const std::string& root, DiscInfo& info, std::string& error);

// One line for a title list: "Title 1: 1:52:07, 28 chapters, 16:9, English, French".
std::string TitleSummary(const TitleInfo& title);

// The English name of an ISO 639-1 language code ("fr" -> "French"); the code itself when it is
// unknown, "Unknown language" when empty.
std::string LanguageName(const std::string& code);
// The ISO 639-2 code that containers and libav use ("fr" -> "fre"); empty when unknown.
std::string LanguageCode3(const std::string& code);

} // namespace dvd
