#pragma once

// The command line of portavid-convert. Every option overrides a remembered setting (or a window
// choice) for this run only; nothing is saved.
//
// The options follow the GNU conventions: "--name value" and "--name=value", short forms
// ("-s 2", "-s2", "-qs2"), "--" ends the options, and a misspelt name is answered with the
// nearest one. Each option is one row of the table in cli_options.cpp (name, short form, value,
// help text, and the handler that checks the value and stores it here); --help is made from that
// table, and the manual page from --help.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct CliOptions {
    bool audio = false; // the sound to MP3 instead of a phone AVI
    std::optional<double> start;
    std::optional<double> end;
    std::optional<int> split; // 1 = whole clip as one piece, 2..4 = equal parts
    bool splitChapters = false; // --split chapters: one part per chapter
    std::optional<int> title;   // a DVD's title, 1-based; default its main film
    std::optional<std::pair<int, int>> chapters; // first and last chapter, 1-based
    bool info = false; // list a file's tracks or a DVD's titles instead of converting
    std::optional<std::uint8_t> screen;
    std::optional<std::int32_t> maxSize; // MB
    std::optional<std::int32_t> bitRate; // kbit/s
    std::optional<std::int32_t> frameRateLimit; // frames per second above which the rate halves
    bool stereo = false;
    bool mono = false;
    std::optional<std::uint8_t> quality;
    std::optional<std::uint8_t> codec; // 0 XviD, 1 DivX
    bool stretch = false;
    std::optional<std::uint8_t> deinterlace; // 0 auto, 1 on, 2 off (the Deinterlace setting)
    std::optional<std::uint8_t> crop;        // 1 auto: cut black bars away, 0 off (CropBlackBars)
    bool overwrite = false;
    bool verbose = false; // libav's own log lines on standard error
    bool quiet = false;   // only errors on standard error: no progress, no part lines
    bool help = false;
    bool version = false;
    // The sound track: its number as --info lists it, or a language code; unset: the default.
    std::optional<std::string> audioTrack;
    // Subtitles to burn in: a track number, a language code or a subtitle file; unset: none.
    std::optional<std::string> subtitles;
    // Every SOURCE named, in order. Without -o there is exactly one, and OUTPUT names the file.
    std::vector<std::string> sources;
    std::string outputFolder; // -o FOLDER: each source's output goes there under its own name
    // The first source and its output file: OUTPUT as given, or the name in the -o folder.
    std::string source;
    std::string output;
};

struct CliParseResult {
    CliOptions options;
    std::string error; // empty when the command line is usable
};

CliParseResult ParseCliArguments(const std::vector<std::string>& arguments);

// The output file of source in folder: the source's name with the extension of the output kind
// (".avi", or ".mp3" for the sound).
std::string OutputNameInFolder(const std::string& folder, const std::string& source, bool audio);

// A time as seconds ("90", "12.5") or [[h:]m:]s[.ms] ("1:30", "1:02:03.5"); minutes and seconds
// after the first field are below 60. Nothing when the text is not such a time.
std::optional<double> ParseCliTime(std::string_view text);

// The long option nearest to a misspelt one ("--scren" -> "--screen"); empty when none is near.
std::string NearestCliOption(std::string_view name);

std::string CliUsage();

// "portavid-convert (Portavid Converter) 2.0", the first line of --version.
std::string CliVersionLine();
