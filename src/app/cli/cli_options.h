#pragma once

// The command line of portavid-convert. Every option overrides a remembered setting (or a window
// choice) for this run only; nothing is saved.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct CliOptions {
    bool audio = false; // the sound to MP3 instead of a phone AVI
    std::optional<double> start;
    std::optional<double> end;
    std::optional<int> split; // 1 = whole clip as one piece, 2..4 = equal parts
    std::optional<std::uint8_t> screen;
    std::optional<std::int32_t> maxSize; // MB
    std::optional<std::int32_t> bitRate; // kbit/s
    bool stereo = false;
    bool mono = false;
    std::optional<std::uint8_t> quality;
    std::optional<std::uint8_t> codec; // 0 XviD, 1 DivX
    bool stretch = false;
    bool overwrite = false;
    bool verbose = false; // libav's own log lines on standard error
    bool help = false;
    std::string source;
    std::string output;
};

struct CliParseResult {
    CliOptions options;
    std::string error; // empty when the command line is usable
};

CliParseResult ParseCliArguments(const std::vector<std::string>& arguments);

std::string CliUsage();
