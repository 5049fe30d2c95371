#pragma once

// One title of a DVD as one stream of bytes: its cells' blocks one after the other, whatever
// VOB files they lie in, with the timestamps of every cell moved so that each cell starts where
// the one before it ended. Discs restart their clock between separately made recordings; the
// demultiplexer on top then sees one clip whose time never jumps back and has no gap, so the
// sound stays with the pictures over the whole title.

#include "platform/dvd/title_program.h"

#include <cstdint>
#include <string>
#include <vector>

namespace dvd {

class TitleReader {
public:
    // Opens title (1-based) of the disc at root. False with the reason when the disc, its IFOs
    // or the title's first blocks cannot be read, or when the title is encrypted.
    bool Open(const std::string& root, int title, std::string& error);

    std::int64_t Size() const { return m_size; }
    // Copies up to `size` bytes from `offset` of the title into buffer; the count copied, 0 at
    // the end, -1 when the blocks cannot be read (error() says why).
    int Read(std::int64_t offset, std::uint8_t* buffer, int size);
    const std::string& error() const { return m_error; }

private:
    struct Span {
        std::uint32_t firstSector = 0;
        std::uint32_t blocks = 0;
        std::int64_t start = 0;    // its first block within the title's blocks
        std::int64_t tsOffset = 0; // added to its timestamps, 90 kHz
    };

    bool ReadBlocks(std::uint32_t sector, std::uint32_t count, std::uint8_t* buffer);
    // Presentation start and end of the VOBU whose navigation pack is at sector; false when
    // the block is no navigation pack.
    bool VobuTimes(std::uint32_t sector, std::int64_t& start, std::int64_t& end);
    void PlaceCellTimes(const std::vector<Cell>& cells);
    bool SampleForScrambling();

    Reader m_disc;
    File m_vobs;
    std::vector<Span> m_spans;
    std::int64_t m_size = 0;
    std::string m_root;
    std::string m_error;
    std::vector<std::uint8_t> m_cache; // blocks read ahead, times already moved
    std::int64_t m_cacheFirst = 0;
    std::uint32_t m_cacheCount = 0;
};

// Moves every presentation and decoding time in a 2048-byte program stream pack by offset
// (90 kHz units, kept within 33 bits and never below 0). Returns false when a packet of the
// pack is scrambled (an encrypted disc read without its keys).
bool ShiftPackTimes(std::uint8_t* pack, std::int64_t offset);

// Whether the pack carries a scrambled packet.
bool PackIsScrambled(const std::uint8_t* pack);

} // namespace dvd
