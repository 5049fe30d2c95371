#pragma once

// The cells of one title as its program chain lists them, with where each chapter starts: what
// both the title list and the title's reader are built from.

#include "platform/dvd/dvd_handles.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dvd {

struct Cell {
    std::uint32_t firstSector = 0; // in the title set's VOB files, 2048-byte blocks
    std::uint32_t lastSector = 0;
    std::uint32_t lastVobuStart = 0;
    double seconds = 0;
};

struct TitleProgram {
    int titleSet = 0;
    std::vector<Cell> cells;                // in playing order; other angles left out
    std::vector<std::size_t> chapterStarts; // index of each chapter's first cell
    Ifo titleSetIfo;
    const pgc_t* pgc = nullptr; // inside titleSetIfo
};

// Reads title (1-based) of the disc. False with the reason when the IFOs do not hold it.
bool ReadTitleProgram(dvd_reader_t* disc, const ifo_handle_t* manager, int title,
                      TitleProgram& program, std::string& error);

// Seconds of a BCD time of the IFO (hours, minutes, seconds, frames at its frame rate).
double SecondsOf(const dvd_time_t& time);

} // namespace dvd
