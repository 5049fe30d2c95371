#include "platform/dvd/title_program.h"

#include "platform/user_texts/format_text.h"
#include "platform/user_texts/user_texts.h"

#include <cstdarg>

namespace dvd {

namespace {

int FromBcd(std::uint8_t value) {
    return (value >> 4) * 10 + (value & 0x0F);
}

// The cells that play when the title plays straight through: an angle block contributes its
// first angle only.
bool PlaysInFirstAngle(const cell_playback_t& cell) {
    return cell.block_type != BLOCK_TYPE_ANGLE_BLOCK || cell.block_mode == BLOCK_MODE_FIRST_CELL;
}

} // namespace

double SecondsOf(const dvd_time_t& time) {
    const int rateCode = (time.frame_u >> 6) & 0x03;
    const double fps = rateCode == 1 ? 25.0 : rateCode == 3 ? 30000.0 / 1001.0 : 0.0;
    double seconds =
        FromBcd(time.hour) * 3600.0 + FromBcd(time.minute) * 60.0 + FromBcd(time.second);
    if (fps > 0) {
        seconds += FromBcd(time.frame_u & 0x3F) / fps;
    }
    return seconds;
}

Reader OpenDisc(const std::string& root) {
    // libdvdread tells about every file it misses on the terminal; what matters reaches the
    // user through our own messages.
    static const dvd_logger_cb quiet = {[](void*, dvd_logger_level_t, const char*, va_list) {}};
    return Reader(DVDOpen2(nullptr, &quiet, root.c_str()));
}

bool ReadTitleProgram(dvd_reader_t* disc, const ifo_handle_t* manager, int title,
                      TitleProgram& program, std::string& error) {
    const tt_srpt_t* titles = manager->tt_srpt;
    if (titles == nullptr || title < 1 || title > titles->nr_of_srpts) {
        error = FormatText(user_text::DvdNoSuchTitle, title, titles ? titles->nr_of_srpts : 0);
        return false;
    }
    const title_info_t& info = titles->title[title - 1];
    program.titleSet = info.title_set_nr;
    program.titleSetIfo.reset(ifoOpen(disc, info.title_set_nr));
    const ifo_handle_t* vts = program.titleSetIfo.get();
    if (vts == nullptr || vts->vts_ptt_srpt == nullptr || vts->vts_pgcit == nullptr ||
        info.vts_ttn < 1 || info.vts_ttn > vts->vts_ptt_srpt->nr_of_srpts) {
        error = FormatText(user_text::DvdTitleSetUnreadable, info.title_set_nr, title);
        return false;
    }
    const ttu_t& parts = vts->vts_ptt_srpt->title[info.vts_ttn - 1];
    if (parts.nr_of_ptts < 1 || parts.ptt[0].pgcn < 1 ||
        parts.ptt[0].pgcn > vts->vts_pgcit->nr_of_pgci_srp) {
        error = FormatText(user_text::DvdTitleSetUnreadable, info.title_set_nr, title);
        return false;
    }
    // The title plays one program chain from its first chapter on; chapters kept in other
    // chains (rare, for discs with several endings) are not followed.
    const int pgcn = parts.ptt[0].pgcn;
    const pgc_t* pgc = vts->vts_pgcit->pgci_srp[pgcn - 1].pgc;
    if (pgc == nullptr || pgc->cell_playback == nullptr || pgc->program_map == nullptr ||
        pgc->nr_of_cells == 0) {
        error = FormatText(user_text::DvdTitleSetUnreadable, info.title_set_nr, title);
        return false;
    }
    program.pgc = pgc;
    const int firstCell = pgc->program_map[parts.ptt[0].pgn - 1];
    std::vector<int> cellIndex(pgc->nr_of_cells + 1, -1); // cell number -> index in cells
    for (int n = firstCell; n >= 1 && n <= pgc->nr_of_cells; ++n) {
        const cell_playback_t& c = pgc->cell_playback[n - 1];
        if (!PlaysInFirstAngle(c) || c.last_sector < c.first_sector) {
            continue;
        }
        cellIndex[n] = static_cast<int>(program.cells.size());
        program.cells.push_back(
            {c.first_sector, c.last_sector, c.last_vobu_start_sector, SecondsOf(c.playback_time)});
    }
    if (program.cells.empty()) {
        error = FormatText(user_text::DvdTitleSetUnreadable, info.title_set_nr, title);
        return false;
    }
    for (int i = 0; i < parts.nr_of_ptts; ++i) {
        const ptt_info_t& part = parts.ptt[i];
        if (part.pgcn != pgcn || part.pgn < 1 || part.pgn > pgc->nr_of_programs) {
            continue;
        }
        // A chapter starts at its program's first cell, or the next one that plays.
        for (int n = pgc->program_map[part.pgn - 1]; n <= pgc->nr_of_cells; ++n) {
            if (n >= 1 && cellIndex[n] >= 0) {
                const auto index = static_cast<std::size_t>(cellIndex[n]);
                if (program.chapterStarts.empty() || program.chapterStarts.back() < index) {
                    program.chapterStarts.push_back(index);
                }
                break;
            }
        }
    }
    if (program.chapterStarts.empty() || program.chapterStarts.front() != 0) {
        program.chapterStarts.insert(program.chapterStarts.begin(), 0);
    }
    return true;
}

} // namespace dvd
