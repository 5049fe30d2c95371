/*
 * Parses the portavid-convert command line into CliOptions and builds its --help text, both driven
 * by the kOptions table. ParseCliArguments finds each typed option by its long or short name and
 * passes the value to that row's handler, which checks it and stores it. CliUsage lays out the
 * same rows in two columns. Once every word is read, unless help or version was asked for,
 * TakeNames turns the leftover words into sources and an output, and CheckCombinations refuses
 * options that exclude each other. The first error found ends parsing and is returned as text; a
 * mistyped long option is answered with the nearest name by edit distance.
 */
#include "app/cli/cli_options.h"

#include "platform/user_texts/format_text.h"
#include "platform/user_texts/user_texts.h"
#include "platform/version/version.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <span>

namespace {

// Only ASCII A-Z are mapped; every other byte, UTF-8 included, is kept, so choice names match
// without regard to ASCII case only.
std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return lower;
}

// The whole text must be consumed, so "12x" fails because parsing stops at 'x'. from_chars accepts
// a leading '-' but not '+' or spaces, which leaves negatives to the low bound.
bool ParseInt(std::string_view text, long low, long high, long& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return !text.empty() && ec == std::errc() && ptr == end && value >= low && value <= high;
}

// A plain decimal number, 0 or more, without sign or exponent: "12", "3.5".
bool ParseDecimal(std::string_view text, double& value) {
    // The character filter refuses signs, exponents and spaces before parsing. A leading '.' is
    // refused, so ".5" fails. "1.2.3" passes the filter, but parsing stops at the second dot, so
    // the end check fails.
    if (text.empty() || text.front() == '.' ||
        text.find_first_not_of("0123456789.") != std::string_view::npos) {
        return false;
    }
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    return ec == std::errc() && ptr == end && std::isfinite(value);
}

// Option handlers: each checks its value and stores it, or returns false.
using Apply = bool (*)(CliOptions&, const std::string&);

// Handler for an option without a value: the value passed in is ignored and the flag is set.
template <bool CliOptions::*Field>
bool Set(CliOptions& o, const std::string&) {
    o.*Field = true;
    return true;
}

// Field points at a std::optional of an integer type, and value_type names that type. Low..High is
// checked before narrowing, so for example --screen stores 0..3 into a uint8_t.
template <auto Field, long Low, long High>
bool Whole(CliOptions& o, const std::string& v) {
    long n = 0;
    if (!ParseInt(v, Low, High, n)) {
        return false;
    }
    (o.*Field) = static_cast<typename std::remove_reference_t<decltype(o.*Field)>::value_type>(n);
    return true;
}

template <std::optional<double> CliOptions::*Field>
bool Time(CliOptions& o, const std::string& v) {
    const std::optional<double> seconds = ParseCliTime(v);
    if (!seconds) {
        return false;
    }
    o.*Field = *seconds;
    return true;
}

// Value texts that may stand for a number, compared without regard to case.
template <auto Field, std::size_t N>
bool Choice(CliOptions& o, const std::string& v, const std::array<const char*, N>& names) {
    // The matching name's index in names is what gets stored, so the order of each array defines
    // the numbers: "DivX" lowers to "divx", which is index 1.
    const std::string lower = Lower(v);
    for (std::size_t i = 0; i < N; ++i) {
        if (lower == names[i]) {
            o.*Field = static_cast<std::uint8_t>(i);
            return true;
        }
    }
    return false;
}

// The number is tried first; if that fails, nothing is stored and the size names are tried. "2"
// stores 2, and "320X240" lowers to "320x240", which is index 2.
bool ScreenValue(CliOptions& o, const std::string& v) {
    static constexpr std::array<const char*, 4> sizes = {"208x176", "416x352", "320x240",
                                                         "208x208"};
    return Whole<&CliOptions::screen, 0, 3>(o, v) || Choice<&CliOptions::screen>(o, v, sizes);
}

// "32000" is outside 0..1 as a number, so it falls through to the rate names and stores index 1.
bool QualityValue(CliOptions& o, const std::string& v) {
    static constexpr std::array<const char*, 2> rates = {"22050", "32000"};
    return Whole<&CliOptions::quality, 0, 1>(o, v) || Choice<&CliOptions::quality>(o, v, rates);
}

bool CodecValue(CliOptions& o, const std::string& v) {
    static constexpr std::array<const char*, 2> codecs = {"xvid", "divx"};
    return Choice<&CliOptions::codec>(o, v, codecs);
}

// The word "chapters" is checked before any number. It sets splitChapters and leaves split unset.
bool SplitValue(CliOptions& o, const std::string& v) {
    if (Lower(v) == "chapters") {
        o.splitChapters = true;
        return true;
    }
    return Whole<&CliOptions::split, 1, 4>(o, v);
}

// "A-B" or "A" for one chapter, A <= B.
bool ChaptersValue(CliOptions& o, const std::string& v) {
    // Without a dash, substr(0, npos) is the whole text and the last chapter is parsed from the
    // whole text too, so "5" gives chapters 5 to 5. "3-" fails on the empty second half, "-3" on
    // the empty first, and "4-2" on last < first.
    const std::size_t dash = v.find('-');
    const std::string_view text(v);
    long first = 0, last = 0;
    if (!ParseInt(text.substr(0, dash), 1, 999, first) ||
        !ParseInt(dash == std::string::npos ? text : text.substr(dash + 1), 1, 999, last) ||
        last < first) {
        return false;
    }
    o.chapters = std::make_pair(static_cast<int>(first), static_cast<int>(last));
    return true;
}

// Stored as 0 auto, 1 on, 2 off, following the array order.
bool DeinterlaceValue(CliOptions& o, const std::string& v) {
    static constexpr std::array<const char*, 3> modes = {"auto", "on", "off"};
    return Choice<&CliOptions::deinterlace>(o, v, modes);
}

// The order here is off, auto, so off stores 0 and auto stores 1, the reverse of the deinterlace
// array's first two names.
bool CropValue(CliOptions& o, const std::string& v) {
    static constexpr std::array<const char*, 2> modes = {"off", "auto"};
    return Choice<&CliOptions::crop>(o, v, modes);
}

// Handler for --audio-track and --subtitles: any non-empty text is stored as typed and interpreted
// later, and an empty one is refused.
template <std::optional<std::string> CliOptions::*Field>
bool Text(CliOptions& o, const std::string& v) {
    if (v.empty()) {
        return false;
    }
    o.*Field = v;
    return true;
}

// An empty folder name is refused, and the parse then ends with a bad-value message.
bool OutputFolderValue(CliOptions& o, const std::string& v) {
    o.outputFolder = v;
    return !v.empty();
}

// One option of the command line. Adding an option is one row here and its handler.
struct OptionRow {
    const char* name;      // the long name without "--"
    char shortName;        // 0 when there is none
    const char* valueName; // shown in --help; nullptr for an option without a value
    const char* expected;  // what the value may be, for the message about a bad one
    const char* help;      // the text of --help, wrapped to the screen's width there
    // The row's handler, called with an empty string for options that take no value.
    Apply apply;
};

// Row order is the order of --help. It is also the search order of FindLong, FindShort and
// NearestCliOption, where the earliest row wins a tie.
constexpr OptionRow kOptions[] = {
    {"audio", 0, nullptr, nullptr, "convert the sound to MP3 instead of making a phone AVI",
     Set<&CliOptions::audio>},
    {"start", 0, "TIME", "seconds or [[h:]m:]s[.ms], 0 or more",
     "start the selection at TIME (default: the beginning); a TIME is "
     "seconds (90, 12.5) or [[h:]m:]s[.ms] (1:30, 1:02:03.5)",
     Time<&CliOptions::start>},
    {"end", 0, "TIME", "seconds or [[h:]m:]s[.ms], 0 or more",
     "end the selection at TIME, more than 0 (default: the end of the clip)",
     Time<&CliOptions::end>},
    {"split", 0, "N", "1, 2, 3 or 4",
     "convert the whole clip in N equal parts, N = 1..4; 1 is the whole clip as "
     "one piece; parts 2..N are written to OUTPUT with \"_2\" ... \"_N\" before the "
     "extension; without --split the selection is converted as one part; --split chapters "
     "makes one part per chapter of a DVD title, named as the equal parts are",
     SplitValue},
    {"title", 0, "N", "a title number, 1..99",
     "the title of a DVD to convert (default: the main film, the longest title)",
     Whole<&CliOptions::title, 1, 99>},
    {"chapters", 0, "A-B", "chapter numbers A-B with A <= B",
     "convert chapters A to B of the DVD title (A alone for one chapter)", ChaptersValue},
    {"info", 0, nullptr, nullptr,
     "show SOURCE's length and tracks (pictures, sound, subtitles, with the numbers "
     "--audio-track and --subtitles take), or a DVD's titles with their chapters and "
     "languages, and convert nothing (SOURCE only, no OUTPUT)",
     Set<&CliOptions::info>},
    {"screen", 's', "N", "0, 1, 2 or 3, or the screen's size such as 320x240",
     "phone screen, by number or size: 0=208x176, 1=416x352, 2=320x240, "
     "3=208x208",
     ScreenValue},
    {"max-size", 'm', "MB", "megabytes, 1..9999",
     "largest size of one output file in megabytes, 1..9999", Whole<&CliOptions::maxSize, 1, 9999>},
    {"bitrate", 0, "K", "kbit/s, 100..2000", "highest video bit rate in kbit/s, 100..2000",
     Whole<&CliOptions::bitRate, 100, 2000>},
    {"frame-rate-limit", 0, "F", "frames per second, 10..40",
     "halve the frame rate of sources faster than F frames per second, 10..40",
     Whole<&CliOptions::frameRateLimit, 10, 40>},
    {"stereo", 0, nullptr, nullptr, "stereo sound (only for sources with two or more channels)",
     Set<&CliOptions::stereo>},
    {"mono", 0, nullptr, nullptr, "mono sound, whatever the remembered setting says",
     Set<&CliOptions::mono>},
    {"quality", 0, "Q", "0 or 1 (or 22050, 32000)",
     "sound quality: 0 = 22050 Hz, 1 = 32000 Hz (the number or the rate)", QualityValue},
    {"codec", 0, "C", "xvid or divx", "video encoder: xvid or divx (in any case)", CodecValue},
    {"stretch", 0, nullptr, nullptr,
     "stretch the picture to the screen instead of keeping its proportions",
     Set<&CliOptions::stretch>},
    {"deinterlace", 0, "M", "auto, on or off",
     "auto: deinterlace a source whose pictures are interlaced (marked so, or found so in "
     "its first seconds); on: always; off: never (remembered; at first auto)",
     DeinterlaceValue},
    {"crop", 0, "M", "auto or off",
     "auto: cut away black bars burnt into the picture, measured over the selection, so "
     "that the picture fills more of the screen; off: keep the picture framed as the source "
     "frames it (remembered; at first off)",
     CropValue},
    {"audio-track", 0, "T", "a track number or a language code",
     "the sound track to convert: its number as --info lists it, or its language as a two- or "
     "three-letter ISO 639 code (en, eng; fr, fra and fre are all French); default: the track "
     "the source marks as default, else its first; also for --audio",
     Text<&CliOptions::audioTrack>},
    {"subtitles", 0, "T", "a track number, a language code or a subtitle file",
     "burn subtitles into the picture: a subtitle track's number as --info lists it, its "
     "language, or a subtitle file (.srt, .ass, .ssa, .vtt); default: none",
     Text<&CliOptions::subtitles>},
    {"output-folder", 'o', "FOLDER", "a folder name",
     "write each SOURCE's output into FOLDER under the source's name, with "
     "\".avi\" (or \".mp3\" with --audio); then every name given is a SOURCE",
     OutputFolderValue},
    {"overwrite", 0, nullptr, nullptr,
     "replace existing output files (otherwise the run refuses to start)",
     Set<&CliOptions::overwrite>},
    {"quiet", 'q', nullptr, nullptr, "show only errors: no progress and no part messages",
     Set<&CliOptions::quiet>},
    {"verbose", 0, nullptr, nullptr, "show libav's own messages about the source (hidden otherwise)",
     Set<&CliOptions::verbose>},
    {"help", 'h', nullptr, nullptr, "show this text", Set<&CliOptions::help>},
    {"version", 'V', nullptr, nullptr, "show the program's version and its settings file",
     Set<&CliOptions::version>},
};

// An exact, case-sensitive match on the name after "--"; nullptr when no row has it.
const OptionRow* FindLong(std::string_view name) {
    for (const OptionRow& row : kOptions) {
        if (name == row.name) {
            return &row;
        }
    }
    return nullptr;
}

// Rows without a short form are skipped, so their 0 never matches.
const OptionRow* FindShort(char name) {
    for (const OptionRow& row : kOptions) {
        if (row.shortName != 0 && row.shortName == name) {
            return &row;
        }
    }
    return nullptr;
}

// Levenshtein distance kept in a single row. diagonal holds the previous row's value at j-1 before
// it is overwritten. For example, "scren" against "screen" is 1 (one insertion).
std::size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// The "=value" part is dropped so the message names only the option: "--scren=2" is reported as
// "--scren", with "--screen" suggested.
std::string UnknownOptionError(const std::string& arg) {
    std::string name = arg;
    if (const auto eq = name.find('='); eq != std::string::npos) {
        name.resize(eq);
    }
    const std::string nearest = NearestCliOption(name);
    return nearest.empty()
               ? FormatText(user_text::CliUnknownOption, name.c_str())
               : FormatText(user_text::CliUnknownOptionNearest, name.c_str(), nearest.c_str());
}

// The file names after the options: SOURCE OUTPUT, or with -o every one a SOURCE.
std::string TakeNames(CliOptions& o, const std::vector<std::string>& names) {
    // Returns the error text, or empty when the names fit. With --info there must be exactly one
    // non-empty name and no -o folder.
    if (o.info) {
        if (names.size() != 1 || names[0].empty() || !o.outputFolder.empty()) {
            return user_text::CliInfoExpectsSource;
        }
        o.sources = names;
        o.source = names[0];
        return {};
    }
    // With -o every name is a source. output is set only for the first one; the others get theirs
    // per source later.
    if (!o.outputFolder.empty()) {
        if (names.empty()) {
            return user_text::CliExpectedSources;
        }
        for (const std::string& name : names) {
            if (name.empty()) {
                return user_text::CliSourceNameEmpty;
            }
        }
        o.sources = names;
        o.source = names.front();
        o.output = OutputNameInFolder(o.outputFolder, o.source, o.audio);
        return {};
    }
    // Without -o the words must be exactly SOURCE and OUTPUT.
    if (names.size() != 2) {
        return user_text::CliExpectedSourceAndOutput;
    }
    o.sources = {names[0]};
    o.source = names[0];
    o.output = names[1];
    if (o.source.empty()) {
        return user_text::CliSourceNameEmpty;
    }
    if (o.output.empty()) {
        return user_text::CliOutputNameEmpty;
    }
    // An output ending in '/' names a folder rather than a file.
    if (o.output.back() == '/') {
        return FormatText(user_text::CliOutputIsFolderName, o.output.c_str());
    }
    return {};
}

// Checked in this order, so only the first conflict found is reported.
std::string CheckCombinations(const CliOptions& o) {
    if (o.stereo && o.mono) {
        return user_text::CliStereoAndMono;
    }
    if (o.end && *o.end == 0) {
        // Inside, an end of 0 means "not set"; it would convert the whole clip.
        return user_text::CliEndZero;
    }
    // Splitting, by parts or by chapters, converts whole ranges by itself, so it excludes any
    // explicit start, end or chapter range.
    if ((o.split || o.splitChapters) && (o.start || o.end || o.chapters)) {
        return user_text::CliSplitWithStartOrEnd;
    }
    if (o.chapters && (o.start || o.end)) {
        return user_text::CliChaptersWithStartOrEnd;
    }
    // An end equal to the start is let through here.
    if (o.start && o.end && *o.end < *o.start) {
        return user_text::CliEndBeforeStart;
    }
    return {};
}

} // namespace

// Splits on ':' into at most three fields. For example, "1:02:03.5" gives seconds 3.5, then "02"
// adds 2*60 = 120 and "1" adds 1*3600, for 3723.5. An empty text is one empty field and fails in
// ParseDecimal.
std::optional<double> ParseCliTime(std::string_view text) {
    std::vector<std::string_view> fields;
    for (std::size_t from = 0;;) {
        const std::size_t colon = text.find(':', from);
        // A count of npos takes the rest of the text for the last field.
        fields.push_back(text.substr(from, colon == std::string_view::npos ? colon : colon - from));
        if (colon == std::string_view::npos) {
            break;
        }
        from = colon + 1;
    }
    if (fields.size() > 3) {
        return std::nullopt;
    }
    double seconds = 0;
    // Only the last field may carry a fraction. Once there is any colon, it must stay below 60.
    if (!ParseDecimal(fields.back(), seconds) || (fields.size() > 1 && seconds >= 60)) {
        return std::nullopt;
    }
    // The fields before the seconds are whole minutes and hours; a minute below an hour field is
    // below 60 too, the first field is not bounded ("90:00" is an hour and a half).
    double scale = 60;
    // Walks from the field just before the seconds back to the first, multiplying the scale by 60
    // at each step.
    for (std::size_t i = fields.size() - 1; i-- > 0;) {
        long whole = 0;
        // Only the first field is left unbounded (up to 1000000), so "90:00" is 5400 seconds.
        const long high = i == 0 ? 1000000 : 59;
        if (!ParseInt(fields[i], 0, high, whole) ||
            fields[i].find_first_not_of("0123456789") != std::string_view::npos) {
            return std::nullopt;
        }
        seconds += static_cast<double>(whole) * scale;
        scale *= 60;
    }
    return seconds;
}

std::string NearestCliOption(std::string_view name) {
    std::string typed = Lower(name);
    // Leading dashes are stripped, so "--Scren", "-scren" and "scren" are all compared as "scren".
    typed.erase(0, std::min(typed.find_first_not_of('-'), typed.size()));
    if (typed.empty()) {
        return {};
    }
    const OptionRow* best = nullptr;
    std::size_t bestDistance = 0;
    for (const OptionRow& row : kOptions) {
        const std::string_view candidate = row.name;
        // A beginning of one name ("--scr") is as near as can be.
        const std::size_t distance = candidate.starts_with(typed)
                                         ? 0
                                         : EditDistance(typed, candidate);
        // The strict comparison keeps the earliest row among equal distances, so "s" (a prefix of
        // several names) gives "--start".
        if (best == nullptr || distance < bestDistance) {
            best = &row;
            bestDistance = distance;
        }
    }
    // Near enough to be a slip of the fingers: about one edit in three letters.
    const std::size_t allowed = std::max<std::size_t>(1, typed.size() / 3);
    return bestDistance <= allowed ? std::string("--") + best->name : std::string();
}

// The source's folders are dropped and its extension replaced or added: "/v/film.mkv" into "out"
// gives "out/film.avi".
std::string OutputNameInFolder(const std::string& folder, const std::string& source, bool audio) {
    const std::filesystem::path name =
        std::filesystem::path(source).filename().replace_extension(audio ? ".mp3" : ".avi");
    return (std::filesystem::path(folder) / name).string();
}

// Built from program_version's product name and version.
std::string CliVersionLine() {
    return std::string("portavid-convert (") + program_version::ProductName + ") " +
           program_version::Version;
}

std::string CliUsage() {
    std::string usage = R"(Usage: portavid-convert [options] SOURCE OUTPUT
  or:  portavid-convert [options] SOURCE... -o FOLDER

Converts a video file or a DVD (a VIDEO_TS folder, the folder holding it, a disc image, a disc
drive, or one VOB file of it) into an AVI for a phone screen (MPEG-4 video, MP3 sound), or with
--audio the sound of a source into an MP3 file. The options below override the remembered
settings for this run only and are never saved.

Settings come from PortavidConverter.ini: an installed program keeps it per user in
$XDG_CONFIG_HOME/PortavidConverter/ (default ~/.config/PortavidConverter/); a program run from
its build folder is portable and keeps it beside itself. --version names the file in use.

Options:
)";
    // Two columns: the option with its value, then its text wrapped within 79 characters; an
    // option too wide for the first column has its text start on the next line.
    constexpr std::size_t column = 24;
    constexpr std::size_t width = 79;
    for (const OptionRow& row : kOptions) {
        std::string line = row.shortName != 0 ? std::string("  -") + row.shortName + ", "
                                              : std::string(6, ' ');
        line += std::string("--") + row.name;
        if (row.valueName != nullptr) {
            line += std::string(" ") + row.valueName;
        }
        // The option needs two spaces before the help column. "  -o, --output-folder FOLDER" is 28
        // characters wide, so it gets a line of its own and its help starts on the next line.
        if (line.size() + 2 > column) {
            usage += line + '\n';
            line.clear();
        }
        // Pads, or starts, the help column at 24 characters.
        line.resize(column, ' ');
        std::string_view help = row.help;
        bool lineEmpty = true;
        while (!help.empty()) {
            const std::size_t space = help.find(' ');
            const std::string_view word = help.substr(0, space);
            help = space == std::string_view::npos ? std::string_view() : help.substr(space + 1);
            // The first word on a line is always placed, even if it alone runs past the width.
            // Later words wrap once they would pass 79.
            if (!lineEmpty && line.size() + 1 + word.size() > width) {
                usage += line + '\n';
                line.assign(column, ' ');
                lineEmpty = true;
            }
            line += (lineEmpty ? "" : " ") + std::string(word);
            lineEmpty = false;
        }
        usage += line + '\n';
    }
    usage += R"(
An option's value follows it as the next word or after "=" (--screen=2, -s 2, -s2); "--" ends
the options, so that a name starting with "-" is a file. Choices such as --codec take any case.

Progress goes to standard error, and a failed part says why. Ctrl-C, Ctrl-\, SIGTERM or a
closed terminal (SIGHUP) cancels: the running part's unfinished output and the intermediate file
are removed, parts already finished stay. Each output appears under its name only when complete,
and never replaces a file that appeared under that name during the run.

A track that is not there, a language the source has no track in, or a subtitle file that
cannot be read stops the run before anything is written, naming the tracks there are.

Exit status: 0 every part complete, 1 a part failed, 2 bad usage, an unusable source or output
name, a track choice that cannot be made, or a split of a clip too short for its parts, 130
cancelled.

Examples:
  portavid-convert --screen 2 --max-size 60 --split 3 movie.mpg phone.avi

  portavid-convert -s 320x240 -m 120 --start 1:30 --end 12:00 movie.mkv phone.avi

  portavid-convert --audio *.mkv -o ~/Music

  portavid-convert --split chapters ~/Film/VIDEO_TS film.avi

  portavid-convert --info film.mkv

  portavid-convert --audio-track fr --subtitles film.srt film.mkv phone.avi
)";
    return usage;
}

// Options are applied as they are read. On the first error the result is returned at once, holding
// the options parsed so far together with the message.
CliParseResult ParseCliArguments(const std::vector<std::string>& arguments) {
    CliParseResult result;
    CliOptions& o = result.options;
    std::vector<std::string> names;

    // Stores the value of row as typed after the option shown as typed, or says what is wrong.
    auto apply = [&](const OptionRow& row, const std::string& typed, const std::string& value) {
        if (!row.apply(o, value)) {
            result.error =
                FormatText(user_text::CliBadValue, typed.c_str(), value.c_str(), row.expected);
            return false;
        }
        return true;
    };
    // Sets the error for an option that came last with no value to take.
    auto needsValue = [&](const OptionRow& row, const std::string& typed) {
        result.error = FormatText(user_text::CliOptionNeedsValue, typed.c_str(), row.expected);
    };

    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        // Words shorter than two characters or not starting with '-', and every word after "--",
        // are names.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            names.push_back(arg); // "-" alone is a name as well
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg[1] == '-') {
            const std::size_t eq = arg.find('=');
            const std::string typed = arg.substr(0, eq);
            const OptionRow* row = FindLong(std::string_view(typed).substr(2));
            if (row == nullptr) {
                result.error = UnknownOptionError(arg);
                return result;
            }
            if (row->valueName == nullptr) {
                if (eq != std::string::npos) {
                    result.error = FormatText(user_text::CliOptionTakesNoValue, typed.c_str());
                    return result;
                }
                // A value-less option's handler gets an empty string, which Set ignores.
                row->apply(o, {});
            } else if (eq != std::string::npos) {
                if (!apply(*row, typed, arg.substr(eq + 1))) {
                    return result;
                }
            } else if (i + 1 >= arguments.size()) {
                needsValue(*row, typed);
                return result;
            } else if (!apply(*row, typed, arguments[++i])) {
                return result;
            }
            continue;
        }
        // Short options, several after one "-" ("-qs2"); one with a value takes the rest of the
        // word, or the next word.
        for (std::size_t j = 1; j < arg.size(); ++j) {
            const std::string typed = std::string("-") + arg[j];
            const OptionRow* row = FindShort(arg[j]);
            if (row == nullptr) {
                result.error = FormatText(user_text::CliUnknownOption, typed.c_str());
                return result;
            }
            if (row->valueName == nullptr) {
                row->apply(o, {});
                continue;
            }
            // The rest of the word is the value: "-s2" gives "2", and in "-qs2" q is set, then s
            // takes "2".
            if (j + 1 < arg.size()) {
                if (!apply(*row, typed, arg.substr(j + 1))) {
                    return result;
                }
            } else if (i + 1 >= arguments.size()) {
                needsValue(*row, typed);
                return result;
            } else if (!apply(*row, typed, arguments[++i])) {
                return result;
            }
            // An option with a value has used up the rest of the word, so the scan of this word
            // stops.
            break;
        }
    }
    // Help and version skip the name and combination checks, so "--help" alone, with no SOURCE, is
    // not an error.
    if (o.help || o.version) {
        return result;
    }
    // The names are checked before the combinations, and only the first error is kept.
    result.error = TakeNames(o, names);
    if (result.error.empty()) {
        result.error = CheckCombinations(o);
    }
    return result;
}
