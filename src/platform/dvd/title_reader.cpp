/*
 * Serves a title's cells as one run of bytes and makes their timestamps continuous. Open reads the
 * IFOs, opens the title set's VOBs, lays the cells end to end as spans, derives each span's
 * timestamp shift from the navigation packs at the cells' ends and then samples blocks for
 * scrambling. The last two steps read through the spans, so the spans must exist first. Read maps
 * a byte offset to a span, fetches up to 32 blocks into a cache, shifts their PES times and copies
 * the bytes out. Failures of any step leave their message in m_error.
 */
#include "platform/dvd/title_reader.h"

#include "platform/user_texts/format_text.h"
#include "platform/user_texts/user_texts.h"

extern "C" {
#include <dvdread/nav_read.h>
#include <dvdread/nav_types.h>
}

#include <algorithm>
#include <cstring>

namespace dvd {

namespace {

constexpr int kBlock = DVD_VIDEO_LB_LEN;
// PTS and DTS are 33-bit counts of a 90 kHz clock. Shifted times are clamped to 0 .. 2^33-1.
constexpr std::int64_t kTimeMask = (std::int64_t{1} << 33) - 1;
// Where the PCI of a navigation pack starts: after the pack header, the system header and the
// private stream's header and sub-stream byte.
constexpr int kPciStart = 0x2D;
// 32 blocks, so 64 KiB is read ahead on each cache miss.
constexpr std::uint32_t kCacheBlocks = 32;

// The three-byte start code prefix 00 00 01 that begins every pack and every packet.
bool IsStart(const std::uint8_t* p) {
    return p[0] == 0 && p[1] == 0 && p[2] == 1;
}

// Private stream 1 (0xBD), MPEG audio 0xC0-0xDF and video 0xE0-0xEF are the packets whose PES
// header may carry times. Padding and private stream 2 carry none.
bool CarriesTimes(std::uint8_t id) {
    return id == 0xBD || (id >= 0xC0 && id <= 0xEF);
}

std::int64_t ReadTime(const std::uint8_t* p) {
    // Gathers 3+8+7+8+7 bits of the five-byte field, skipping the prefix bits and the three marker
    // bits.
    return (std::int64_t{p[0] & 0x0E} << 29) | (std::int64_t{p[1]} << 22) |
           (std::int64_t{p[2] & 0xFE} << 14) | (std::int64_t{p[3]} << 7) | (p[4] >> 1);
}

void WriteTime(std::uint8_t* p, std::int64_t t) {
    // The prefix bits of the first byte (0010 / 0011 / 0001) and the marker bits stay.
    p[0] = static_cast<std::uint8_t>((p[0] & 0xF1) | ((t >> 29) & 0x0E));
    p[1] = static_cast<std::uint8_t>(t >> 22);
    // The marker bits of bytes 2 and 4 are set again, because the shifted value is masked out of
    // those positions.
    p[2] = static_cast<std::uint8_t>(((t >> 14) & 0xFE) | 0x01);
    p[3] = static_cast<std::uint8_t>(t >> 7);
    p[4] = static_cast<std::uint8_t>(((t << 1) & 0xFE) | 0x01);
}

// Calls visit(packet, length) for every packet after the pack header of an MPEG-2 pack.
template <typename Visit> void ForEachPacket(std::uint8_t* pack, Visit visit) {
    // An MPEG-2 pack header is 00 00 01 BA with '01' in the top bits of the next byte. MPEG-1
    // packs are passed over.
    if (!IsStart(pack) || pack[3] != 0xBA || (pack[4] & 0xC0) != 0x40) {
        return; // no MPEG-2 pack header: nothing we understand
    }
    // 14 bytes of pack header plus the stuffing count in the low three bits of byte 13. With 0xF8
    // there, the packets start at byte 14.
    int p = 14 + (pack[13] & 0x07);
    // Stops at the first bytes that are not a start code, or at a packet that would run past the
    // block. The visitor therefore sees whole packets only.
    while (p + 6 <= kBlock && IsStart(pack + p)) {
        const int length = (pack[p + 4] << 8) | pack[p + 5];
        if (p + 6 + length > kBlock) {
            return;
        }
        visit(pack + p, length);
        p += 6 + length;
    }
}

} // namespace

bool PackIsScrambled(const std::uint8_t* pack) {
    bool scrambled = false;
    ForEachPacket(const_cast<std::uint8_t*>(pack), [&](std::uint8_t* packet, int length) {
        // packet[6] is the first byte of the PES header. Its bits 0x30 are the scrambling control,
        // non-zero on a disc read without its keys.
        if (CarriesTimes(packet[3]) && length >= 3 && (packet[6] & 0x30) != 0) {
            scrambled = true;
        }
    });
    return scrambled;
}

bool ShiftPackTimes(std::uint8_t* pack, std::int64_t offset) {
    bool clear = true;
    ForEachPacket(pack, [&](std::uint8_t* packet, int length) {
        // Only MPEG-2 PES headers ('10' in the top bits) are touched. length >= 3 keeps bytes 6 to
        // 8 inside the packet.
        if (!CarriesTimes(packet[3]) || length < 3 || (packet[6] & 0xC0) != 0x80) {
            return;
        }
        // Scrambling is checked before the zero-offset shortcut, so every pack passing through
        // Read is checked, even where no time moves.
        if ((packet[6] & 0x30) != 0) {
            clear = false;
            return;
        }
        if (offset == 0) {
            return;
        }
        // The PTS_DTS flags are 2 for a PTS at byte 9 and 3 for a PTS plus a DTS at byte 14. The
        // header length and the packet length must both cover each five-byte field.
        const int flags = packet[7] >> 6;
        const int headerLength = packet[8];
        auto shift = [&](std::uint8_t* field) {
            std::int64_t t = ReadTime(field) + offset;
            WriteTime(field, std::clamp<std::int64_t>(t, 0, kTimeMask));
        };
        if ((flags & 2) != 0 && headerLength >= 5 && length >= 8) {
            shift(packet + 9);
        }
        if (flags == 3 && headerLength >= 10 && length >= 13) {
            shift(packet + 14);
        }
    });
    return clear;
}

bool TitleReader::Open(const std::string& root, int title, std::string& error) {
    m_root = root;
    m_disc = OpenDisc(root);
    if (!m_disc) {
        error = FormatText(user_text::DvdCannotOpen, root.c_str());
        return false;
    }
    // IFO 0 is the video manager, whose title table maps the title to its title set.
    const Ifo manager(ifoOpen(m_disc.get(), 0));
    if (!manager) {
        error = FormatText(user_text::DvdDamaged, root.c_str());
        return false;
    }
    TitleProgram program;
    if (!ReadTitleProgram(m_disc.get(), manager.get(), title, program, error)) {
        return false;
    }
    // One handle to all of the title set's VOBs, read by sector within the set whichever file a
    // cell lies in.
    m_vobs.reset(DVDOpenFile(m_disc.get(), program.titleSet, DVD_READ_TITLE_VOBS));
    if (!m_vobs) {
        error = FormatText(user_text::DvdTitleSetUnreadable, program.titleSet, title);
        return false;
    }
    std::int64_t start = 0;
    for (const Cell& cell : program.cells) {
        // The spans lie end to end. Cells 100..199 and 500..549 give {100, 100 blocks, start 0}
        // and {500, 50 blocks, start 100}, so 150 blocks and 307200 bytes in all.
        m_spans.push_back({cell.firstSector, cell.lastSector - cell.firstSector + 1, start, 0});
        start += m_spans.back().blocks;
    }
    m_size = start * kBlock;
    m_cache.resize(std::size_t{kCacheBlocks} * kBlock);
    // Reads through m_spans and m_vobs. `program` and its IFO go away when Open returns, and only
    // the spans remain.
    PlaceCellTimes(program.cells);
    // A read error in PlaceCellTimes surfaces here. Navigation packs that are merely missing leave
    // m_error empty.
    if (!m_error.empty() || !SampleForScrambling()) {
        error = m_error;
        return false;
    }
    return true;
}

bool TitleReader::ReadBlocks(std::uint32_t sector, std::uint32_t count, std::uint8_t* buffer) {
    const ssize_t got = DVDReadBlocks(m_vobs.get(), static_cast<int>(sector), count, buffer);
    // A short read fails just like an error. The message names the first sector of the run.
    if (got != static_cast<ssize_t>(count)) {
        m_error = FormatText(user_text::DvdBlocksUnreadable, m_root.c_str(), sector);
        return false;
    }
    return true;
}

bool TitleReader::VobuTimes(std::uint32_t sector, std::int64_t& start, std::int64_t& end) {
    std::uint8_t block[kBlock];
    if (!ReadBlocks(sector, 1, block)) {
        return false;
    }
    // A navigation pack: pack header, system header, then the PCI in private stream 2.
    if (!IsStart(block + 14) || block[17] != 0xBB || !IsStart(block + 38) || block[41] != 0xBF) {
        return false;
    }
    pci_t pci;
    navRead_PCI(&pci, block + kPciStart);
    // Both times are in 90 kHz units.
    start = pci.pci_gi.vobu_s_ptm;
    end = pci.pci_gi.vobu_e_ptm;
    return true;
}

void TitleReader::PlaceCellTimes(const std::vector<Cell>& cells) {
    // The first cell keeps its times; each later one is moved to start where the previous one
    // ended, which changes nothing when the disc's clock runs on between them.
    std::int64_t previousEnd = -1;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        std::int64_t cellStart = 0, lastStart = 0, cellEnd = 0;
        // The second call overwrites the first call's end with its own start, so only the cell's
        // first start and its last end are used.
        if (!VobuTimes(cells[i].firstSector, cellStart, lastStart) ||
            !VobuTimes(cells[i].lastVobuStart, lastStart, cellEnd)) {
            if (!m_error.empty()) {
                return;
            }
            // No navigation packs to go by (a damaged or unusual disc): times as they are.
            m_spans[i].tsOffset = i > 0 ? m_spans[i - 1].tsOffset : 0;
            previousEnd = -1;
            continue;
        }
        // Cell 0 runs 0..900000 (10 s) and keeps offset 0. Cell 1 restarts its clock at 0, so it
        // gets 900000, and its end moves by 900000 as well. A cell that already starts at 900000
        // gets 0.
        m_spans[i].tsOffset = previousEnd >= 0 ? previousEnd - cellStart : 0;
        previousEnd = cellEnd + m_spans[i].tsOffset;
    }
}

bool TitleReader::SampleForScrambling() {
    // An encrypted disc scrambles its picture and sound packets (the navigation packs stay
    // clear); a few blocks from every part of the title show it before anything is converted.
    const std::int64_t blocks = m_size / kBlock;
    // Takes up to 64 samples, spread evenly. With 1000 blocks the indices are 1, 15, 31 … 984.
    const std::int64_t samples = std::min<std::int64_t>(blocks, 64);
    std::uint8_t block[kBlock];
    for (std::int64_t s = 0; s < samples; ++s) {
        // For s == 0 this takes block 1, not block 0. In a title of one block that index lies past
        // the end, and the sample is skipped.
        const std::int64_t index = blocks * s / samples + (s == 0 ? 1 : 0);
        // Finds the last span starting at or before index: upper_bound gives the first span
        // starting after it. Span 0 starts at 0, so one step back is always a span.
        const auto span =
            std::upper_bound(m_spans.begin(), m_spans.end(), index,
                             [](std::int64_t i, const Span& x) { return i < x.start; }) -
            1;
        if (index >= blocks ||
            !ReadBlocks(static_cast<std::uint32_t>(span->firstSector + (index - span->start)), 1,
                        block)) {
            // A failed read ends the check with its error. Only a skipped index goes on to the
            // next sample.
            if (!m_error.empty()) {
                return false;
            }
            continue;
        }
        if (PackIsScrambled(block)) {
            m_error = FormatText(user_text::DvdEncrypted, m_root.c_str());
            return false;
        }
    }
    return true;
}

int TitleReader::Read(std::int64_t offset, std::uint8_t* buffer, int size) {
    int copied = 0;
    while (copied < size && offset < m_size) {
        const std::int64_t index = offset / kBlock;
        // Offset 5000 is block 2, byte 904 within it.
        if (index < m_cacheFirst || index >= m_cacheFirst + m_cacheCount) {
            // Blocks are read a run at a time, up to the end of their cell.
            const auto span =
                std::upper_bound(m_spans.begin(), m_spans.end(), index,
                                 [](std::int64_t i, const Span& x) { return i < x.start; }) -
                1;
            // A run never passes its span's end, since the next cell's blocks need not follow on
            // the disc.
            const auto count = static_cast<std::uint32_t>(
                std::min<std::int64_t>(kCacheBlocks, span->start + span->blocks - index));
            // The cache is emptied first, so a failed read leaves no stale blocks that a later
            // call would take as cached.
            m_cacheCount = 0;
            if (!ReadBlocks(static_cast<std::uint32_t>(span->firstSector + (index - span->start)),
                            count, m_cache.data())) {
                // Bytes already copied are returned first; the failure shows on the next call.
                return copied > 0 ? copied : -1;
            }
            for (std::uint32_t b = 0; b < count; ++b) {
                // Times are shifted once, as blocks enter the cache, so rereading from the cache
                // never shifts them twice.
                if (!ShiftPackTimes(m_cache.data() + std::size_t{b} * kBlock, span->tsOffset)) {
                    m_error = FormatText(user_text::DvdEncrypted, m_root.c_str());
                    return copied > 0 ? copied : -1;
                }
            }
            m_cacheFirst = index;
            m_cacheCount = count;
        }
        const auto within =
            static_cast<std::size_t>((index - m_cacheFirst) * kBlock + offset % kBlock);
        const std::int64_t available =
            std::int64_t{m_cacheCount} * kBlock - static_cast<std::int64_t>(within);
        // Copies up to the end of the request or of the cache, whichever comes first. The loop
        // refills the cache as needed and stops at m_size, which yields 0 at the title's end.
        const int n = static_cast<int>(std::min<std::int64_t>(size - copied, available));
        std::memcpy(buffer + copied, m_cache.data() + within, static_cast<std::size_t>(n));
        copied += n;
        offset += n;
    }
    return copied;
}

} // namespace dvd
