/*
 * Turns a disc's IFO data into TitleInfo records. ReadDiscInfo opens the disc and its video
 * manager IFO, then asks ReadTitleProgram for each title's cells and chapter starts. It sums cell
 * lengths into durations and chapter spans, and ReadTracks adds the sound and subtitle tracks that
 * the title's program chain enables. Language codes from the IFO become lower-case two-letter
 * codes, which LanguageName and LanguageCode3 look up in a fixed table. The longest title is
 * marked as the main one, and TitleSummary renders one line per title for a list.
 */
#include "platform/dvd/dvd_info.h"

#include "platform/dvd/title_program.h"
#include "platform/user_texts/format_text.h"
#include "platform/user_texts/user_texts.h"

#include <cctype>
#include <cmath>
#include <cstdio>

namespace dvd {

namespace {

struct Language {
    const char* code2;
    const char* code3;
    const char* name;
};

// The languages films are dubbed and subtitled in, by their two-letter code (ISO 639-1) as a
// DVD's IFO gives it, with the three-letter code (ISO 639-2/B) that containers carry.
constexpr Language kLanguages[] = {
    {"ar", "ara", "Arabic"},    {"bg", "bul", "Bulgarian"},  {"ca", "cat", "Catalan"},
    {"cs", "cze", "Czech"},     {"da", "dan", "Danish"},     {"de", "ger", "German"},
    {"el", "gre", "Greek"},     {"en", "eng", "English"},    {"es", "spa", "Spanish"},
    {"et", "est", "Estonian"},  {"eu", "baq", "Basque"},     {"fa", "per", "Persian"},
    {"fi", "fin", "Finnish"},   {"fr", "fre", "French"},     {"ga", "gle", "Irish"},
    {"gl", "glg", "Galician"},  {"he", "heb", "Hebrew"},     {"hi", "hin", "Hindi"},
    {"hr", "hrv", "Croatian"},  {"hu", "hun", "Hungarian"},  {"id", "ind", "Indonesian"},
    {"is", "ice", "Icelandic"}, {"it", "ita", "Italian"},    {"ja", "jpn", "Japanese"},
    {"ko", "kor", "Korean"},    {"lt", "lit", "Lithuanian"}, {"lv", "lav", "Latvian"},
    {"ms", "may", "Malay"},     {"nl", "dut", "Dutch"},      {"no", "nor", "Norwegian"},
    {"pl", "pol", "Polish"},    {"pt", "por", "Portuguese"}, {"ro", "rum", "Romanian"},
    {"ru", "rus", "Russian"},   {"sk", "slo", "Slovak"},     {"sl", "slv", "Slovenian"},
    {"sr", "srp", "Serbian"},   {"sv", "swe", "Swedish"},    {"th", "tha", "Thai"},
    {"tr", "tur", "Turkish"},   {"uk", "ukr", "Ukrainian"},  {"vi", "vie", "Vietnamese"},
    {"zh", "chi", "Chinese"},
};

// A linear search by two-letter code; a code outside the table gives null.
const Language* FindLanguage(const std::string& code) {
    for (const Language& language : kLanguages) {
        if (code == language.code2) {
            return &language;
        }
    }
    return nullptr;
}

// The IFO packs both letters into one 16-bit value, high byte first, so the letters F and R become
// "fr". A value that is not two letters, zero included, gives an empty string.
std::string LanguageOf(std::uint16_t code) {
    const char text[] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF), '\0'};
    if (!std::isalpha(static_cast<unsigned char>(text[0])) ||
        !std::isalpha(static_cast<unsigned char>(text[1]))) {
        return {};
    }
    return {static_cast<char>(std::tolower(static_cast<unsigned char>(text[0]))),
            static_cast<char>(std::tolower(static_cast<unsigned char>(text[1])))};
}

// Walks the title set's attribute tables, at most 8 sound and 32 subtitle entries, and keeps only
// those whose control word in the program chain has its top bit set. The stream number within each
// coding also comes from that control word.
void ReadTracks(const TitleProgram& program, bool wide, TitleInfo& title) {
    const vtsi_mat_t* mat = program.titleSetIfo->vtsi_mat;
    if (mat == nullptr) {
        return;
    }
    for (int i = 0; i < mat->nr_of_vts_audio_streams && i < 8; ++i) {
        const std::uint16_t control = program.pgc->audio_control[i];
        if ((control & 0x8000) == 0) {
            continue; // not in this title
        }
        // Three bits of the control word give the stream number within its coding, so an AC-3
        // track with n = 1 gets stream id 0x81.
        const int n = (control >> 8) & 0x07;
        const audio_attr_t& attr = mat->vts_audio_attr[i];
        SoundTrack track;
        track.language = LanguageOf(attr.lang_code);
        // The attribute stores the channel count minus one: a value of 5 gives six channels.
        track.channels = attr.channels + 1;
        switch (attr.audio_format) {
        case 0:
            track.format = "AC-3";
            track.streamId = 0x80 + n;
            break;
        case 2:
        case 3:
            track.format = "MPEG";
            track.streamId = 0xC0 + n;
            break;
        case 4:
            track.format = "LPCM";
            track.streamId = 0xA0 + n;
            break;
        case 6:
            track.format = "DTS";
            track.streamId = 0x88 + n;
            break;
        default:
            continue; // a coding the player could not decode anyway
        }
        title.sound.push_back(track);
    }
    for (int i = 0; i < mat->nr_of_vts_subp_streams && i < 32; ++i) {
        const std::uint32_t control = program.pgc->subp_control[i];
        if ((control & 0x80000000u) == 0) {
            continue;
        }
        // Each track names the stream it uses for each picture shape; a 16:9 title uses the
        // wide one.
        const int n = static_cast<int>((wide ? control >> 16 : control >> 24) & 0x1F);
        // Five bits give the subtitle stream number, so n = 3 in the chosen position gives stream
        // id 0x23.
        title.subtitles.push_back({LanguageOf(mat->vts_subp_attr[i].lang_code), 0x20 + n});
    }
}

} // namespace

// Clears info first, so a failed read leaves no titles from an earlier call. A title that cannot
// be read is skipped, and only an empty list is an error.
ResultCode ReadDiscInfo(const std::string& root, DiscInfo& info, std::string& error) {
    info = DiscInfo{};
    const Reader disc = OpenDisc(root);
    if (!disc) {
        error = FormatText(user_text::DvdCannotOpen, root.c_str());
        return result::FileNotFound;
    }
    // ifoOpen with 0 reads the video manager, whose title table numbers the titles from 1.
    const Ifo manager(ifoOpen(disc.get(), 0));
    if (!manager || manager->tt_srpt == nullptr) {
        error = FormatText(user_text::DvdDamaged, root.c_str());
        return result::InvalidFileFormat;
    }
    for (int t = 1; t <= manager->tt_srpt->nr_of_srpts; ++t) {
        TitleProgram program;
        std::string why;
        if (!ReadTitleProgram(disc.get(), manager.get(), t, program, why)) {
            continue; // a title the IFOs cannot describe is not offered
        }
        TitleInfo title;
        title.number = t;
        title.titleSet = program.titleSet;
        for (const Cell& cell : program.cells) {
            title.duration += cell.seconds;
        }
        const std::size_t count = program.chapterStarts.size();
        // Each chapter runs from its first cell to the next chapter's first cell, or to the last
        // cell. Earlier cells add to start and its own cells to length. With chapter starts {0, 3}
        // and five cells, chapter 2 gets cells 0-2 in start and cells 3-4 in length.
        for (std::size_t c = 0; c < count; ++c) {
            const std::size_t end =
                c + 1 < count ? program.chapterStarts[c + 1] : program.cells.size();
            Chapter chapter;
            for (std::size_t i = 0; i < end; ++i) {
                (i < program.chapterStarts[c] ? chapter.start : chapter.length) +=
                    program.cells[i].seconds;
            }
            title.chapters.push_back(chapter);
        }
        if (const vtsi_mat_t* mat = program.titleSetIfo->vtsi_mat) {
            // The code takes aspect value 3 as 16:9; any other value counts as 4:3.
            title.wide = mat->vts_video_attr.display_aspect_ratio == 3;
            title.letterboxed = mat->vts_video_attr.letterboxed != 0;
        }
        ReadTracks(program, title.wide, title);
        info.titles.push_back(std::move(title));
    }
    if (info.titles.empty()) {
        error = FormatText(user_text::DvdNoTitles, root.c_str());
        return result::InvalidFileFormat;
    }
    // The main film is the longest title; of equals (to the millisecond) the first.
    long best = -1;
    for (const TitleInfo& title : info.titles) {
        // best starts at -1, so the first title wins even with a zero duration; strict > keeps the
        // earlier of equals.
        const long ms = std::lround(title.duration * 1000);
        if (ms > best) {
            best = ms;
            info.mainTitle = title.number;
        }
    }
    return result::Ok;
}

std::string LanguageName(const std::string& code) {
    if (code.empty()) {
        return user_text::DvdUnknownLanguage;
    }
    const Language* language = FindLanguage(code);
    return language ? language->name : code;
}

std::string LanguageCode3(const std::string& code) {
    const Language* language = FindLanguage(code);
    return language ? language->code3 : std::string();
}

std::string TitleSummary(const TitleInfo& title) {
    // Rounded to whole seconds before splitting: 6727.4 s becomes 1:52:07.
    const long seconds = std::lround(title.duration);
    char clock[32];
    std::snprintf(clock, sizeof clock, "%ld:%02ld:%02ld", seconds / 3600, seconds / 60 % 60,
                  seconds % 60);
    // A separate text is chosen when the title has exactly one chapter.
    std::string summary = FormatText(
        title.chapters.size() == 1 ? user_text::DvdTitleLineOneChapter : user_text::DvdTitleLine,
        title.number, clock, static_cast<int>(title.chapters.size()), title.wide ? "16:9" : "4:3");
    // Sound tracks are listed by language name in IFO order, repeats included.
    for (const SoundTrack& track : title.sound) {
        summary += ", " + LanguageName(track.language);
    }
    return summary;
}

} // namespace dvd
