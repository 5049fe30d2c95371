#include "app/cli/cli_options.h"

#include "platform/user_texts/format_text.h"
#include "platform/user_texts/user_texts.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>

namespace {

bool ParseInt(const std::string& text, long low, long high, long& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && value >= low && value <= high;
}

bool ParseSeconds(const std::string& text, double& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && std::isfinite(value) && value >= 0;
}

} // namespace

std::string CliUsage() {
    return R"(Usage: portavid-convert [options] SOURCE OUTPUT

Converts a video file (or a DVD VOB file) into an AVI for a phone screen (MPEG-4 video, MP3
sound), or with --audio the sound of a source into an MP3 file. Settings come from
PortavidConverter.ini beside the program; the options below override them for this run only
and are never saved.

Options:
  --audio          convert the sound to MP3 instead of making a phone AVI
  --start S        start the selection at S seconds (default: the beginning)
  --end S          end the selection at S seconds, more than 0 (default: the end of the clip)
  --split N        convert the whole clip in N equal parts, N = 1..4; 1 is the whole clip as
                   one piece; parts 2..N are written to OUTPUT with "_2" ... "_N" before the
                   extension; without --split the selection is converted as one part
  --screen N       phone screen: 0 = 208x176, 1 = 416x352, 2 = 320x240, 3 = 208x208
  --max-size MB    largest size of one output file in megabytes, 1..9999
  --bitrate K      highest video bit rate in kbit/s, 100..2000
  --stereo         stereo sound (only for sources with two or more channels)
  --mono           mono sound, whatever the remembered setting says
  --quality Q      sound quality: 0 = 22050 Hz, 1 = 32000 Hz
  --codec C        video encoder: xvid or divx
  --stretch        stretch the picture to the screen instead of keeping its proportions
  --overwrite      replace existing output files (otherwise the run refuses to start)
  --verbose        show libav's own messages about the source (hidden otherwise)
  --help           show this text

Progress goes to standard error, and a failed part says why. Ctrl-C, SIGTERM or a closed
terminal (SIGHUP) cancels: the running part's unfinished output and the intermediate file are
removed, parts already finished stay. Each output appears under its name only when complete.

Exit status: 0 every part complete, 1 a part failed, 2 bad usage, an unusable source or output
name, or a split of a clip too short for its parts, 130 cancelled.

Example:
  portavid-convert --screen 2 --max-size 60 --split 3 movie.mpg phone.avi
)";
}

CliParseResult ParseCliArguments(const std::vector<std::string>& arguments) {
    CliParseResult result;
    CliOptions& o = result.options;
    std::vector<std::string> positional;

    using Flag = bool CliOptions::*;
    const std::map<std::string, Flag> flags = {
        {"--audio", &CliOptions::audio},         {"--stereo", &CliOptions::stereo},
        {"--mono", &CliOptions::mono},           {"--stretch", &CliOptions::stretch},
        {"--overwrite", &CliOptions::overwrite}, {"--verbose", &CliOptions::verbose},
        {"--help", &CliOptions::help},           {"-h", &CliOptions::help}};
    // Options with a value: each checks its value and stores it, or says what is wrong.
    using Setter = std::function<bool(const std::string&)>;
    auto integer = [](auto& field, long low, long high) {
        return [&field, low, high](const std::string& v) {
            long n = 0;
            if (!ParseInt(v, low, high, n)) {
                return false;
            }
            field = static_cast<std::remove_reference_t<decltype(*field)>>(n);
            return true;
        };
    };
    auto seconds = [](std::optional<double>& field) {
        return [&field](const std::string& v) {
            double s = 0;
            if (!ParseSeconds(v, s)) {
                return false;
            }
            field = s;
            return true;
        };
    };
    const std::map<std::string, std::pair<Setter, const char*>> valued = {
        {"--start", {seconds(o.start), "a number of seconds, 0 or more"}},
        {"--end", {seconds(o.end), "a number of seconds, 0 or more"}},
        {"--split", {integer(o.split, 1, 4), "1, 2, 3 or 4"}},
        {"--screen", {integer(o.screen, 0, 3), "0, 1, 2 or 3"}},
        {"--max-size", {integer(o.maxSize, 1, 9999), "megabytes, 1..9999"}},
        {"--bitrate", {integer(o.bitRate, 100, 2000), "kbit/s, 100..2000"}},
        {"--quality", {integer(o.quality, 0, 1), "0 or 1"}},
        {"--codec",
         {[&o](const std::string& v) {
              if (v != "xvid" && v != "divx") {
                  return false;
              }
              o.codec = v == "divx" ? 1 : 0;
              return true;
          },
          "xvid or divx"}},
    };

    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        if (const auto flag = flags.find(arg); flag != flags.end()) {
            o.*(flag->second) = true;
            continue;
        }
        if (const auto option = valued.find(arg); option != valued.end()) {
            if (i + 1 >= arguments.size()) {
                result.error =
                    FormatText(user_text::CliOptionNeedsValue, arg.c_str(), option->second.second);
                return result;
            }
            const std::string& value = arguments[++i];
            if (!option->second.first(value)) {
                result.error = FormatText(user_text::CliBadValue, arg.c_str(), value.c_str(),
                                          option->second.second);
                return result;
            }
            continue;
        }
        if (arg.size() > 1 && arg[0] == '-' && arg != "--") {
            result.error = FormatText(user_text::CliUnknownOption, arg.c_str());
            return result;
        }
        if (arg == "--") {
            positional.insert(positional.end(), arguments.begin() + i + 1, arguments.end());
            break;
        }
        positional.push_back(arg);
    }
    if (o.help) {
        return result;
    }
    if (positional.size() != 2) {
        result.error = user_text::CliExpectedSourceAndOutput;
        return result;
    }
    o.source = positional[0];
    o.output = positional[1];
    if (o.source.empty()) {
        result.error = user_text::CliSourceNameEmpty;
    } else if (o.output.empty()) {
        result.error = user_text::CliOutputNameEmpty;
    } else if (o.output.back() == '/') {
        result.error = FormatText(user_text::CliOutputIsFolderName, o.output.c_str());
    } else if (o.stereo && o.mono) {
        result.error = user_text::CliStereoAndMono;
    } else if (o.end && *o.end == 0) {
        // Inside, an end of 0 means "not set"; it would convert the whole clip.
        result.error = user_text::CliEndZero;
    } else if (o.split && (o.start || o.end)) {
        result.error = user_text::CliSplitWithStartOrEnd;
    } else if (o.start && o.end && *o.end < *o.start) {
        result.error = user_text::CliEndBeforeStart;
    }
    return result;
}
