// The indexes: a stream's OpenDML super index with its standard indexes, or else the legacy
// "idx1" index, turned into the reader's chunk tables.

#include "media/avi_reader.h"

#include <algorithm>

namespace {

// Index entries are read in blocks of this many bytes.
constexpr std::size_t IndexBlockBytes = 64 * 1024;

} // namespace

void CAviFile::ReadStreamIndex(bool video) {
    if (!ExpectChunk(IdIndx)) {
        return;
    }
    const std::int64_t dataStart = m_pos;
    const std::uint32_t indexBytes = m_current.size;
    AviIndexHeader header{};
    if (!ReadBytes(&header, sizeof header)) {
        return;
    }
    Tables tables;
    if (header.bIndexType == AVI_INDEX_OF_CHUNKS) {
        m_pos = dataStart;
        if (ReadStandardIndex(video, tables)) {
            UseTables(video, std::move(tables));
        }
        return;
    }
    if (header.bIndexType != AVI_INDEX_OF_INDEXES || header.bIndexSubType != 0) {
        return;
    }
    // Every standard index the super index lists, in order; entries beyond the chunk's own size
    // do not exist. A standard index that cannot be read leaves the stream without a table, since
    // a partial one would count too few chunks.
    const std::uint32_t listed = std::min<std::uint32_t>(
        header.nEntriesInUse,
        indexBytes < sizeof header ? 0 : (indexBytes - sizeof header) / sizeof(AviSuperIndexEntry));
    std::vector<AviSuperIndexEntry> entries;
    for (std::uint32_t read = 0; read < listed;) {
        const std::uint32_t n =
            std::min<std::uint32_t>(listed - read, IndexBlockBytes / sizeof(AviSuperIndexEntry));
        const std::size_t had = entries.size();
        entries.resize(had + n);
        if (!ReadBytes(entries.data() + had, static_cast<std::int64_t>(n * sizeof entries[0]))) {
            return;
        }
        read += n;
    }
    for (const AviSuperIndexEntry& e : entries) {
        if (e.qwOffset > static_cast<std::uint64_t>(FileSize())) {
            return;
        }
        m_pos = static_cast<std::int64_t>(e.qwOffset) + 8;
        if (!ReadStandardIndex(video, tables)) {
            return;
        }
    }
    UseTables(video, std::move(tables));
    (video ? m_videoTableFromSuperIndex : m_audioTableFromSuperIndex) = true;
}

bool CAviFile::ReadStandardIndex(bool video, Tables& tables) {
    AviIndexHeader header{};
    if (!ReadBytes(&header, sizeof header)) {
        return false;
    }
    // No file holds more chunks than it has chunk headers: a count beyond that (or the same index
    // listed again and again) fails here instead of growing the tables.
    const std::uint64_t maxEntries = static_cast<std::uint64_t>(FileSize()) / 8;
    if (header.nEntriesInUse > maxEntries - std::min(tables.entries, maxEntries)) {
        return false;
    }
    std::vector<AviStdIndexEntry> block;
    std::uint64_t left = header.nEntriesInUse;
    // Entries are read block by block, so a count larger than the file fails at its end instead
    // of allocating for entries that do not exist.
    while (left > 0) {
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(left, IndexBlockBytes / 8));
        block.resize(n);
        if (!ReadBytes(block.data(), static_cast<std::int64_t>(n * 8))) {
            return false;
        }
        for (const AviStdIndexEntry& e : block) {
            // qwBaseOffset + dwOffset is the chunk's data; wrapping arithmetic keeps a damaged
            // base harmless (the position is only ever compared, never read from).
            const auto position = static_cast<std::int64_t>(header.qwBaseOffset + e.dwOffset - 8);
            if (video) {
                tables.video.push_back({position, (e.dwSize & NotKeyFrameBit) == 0});
            } else {
                const std::uint64_t total = (tables.audio.empty() ? 0 : tables.audio.back().total) +
                                            (e.dwSize & ~NotKeyFrameBit);
                tables.audio.push_back({position, total});
            }
        }
        left -= n;
    }
    tables.entries += header.nEntriesInUse;
    return true;
}

void CAviFile::UseTables(bool video, Tables&& tables) {
    if (video) {
        VideoChunkTable = std::move(tables.video);
        HasVideoChunkTable = true;
    } else {
        AudioChunkTable = std::move(tables.audio);
        HasAudioChunkTable = true;
        NumAudioChunks =
            static_cast<std::int32_t>(std::min<std::uint64_t>(AudioChunkTable.size(), INT32_MAX));
    }
}

bool CAviFile::ReadLegacyIndex() {
    const std::int64_t saved = m_pos;
    m_pos = MoviEndPos;
    if (!ExpectChunk(IdIdx1)) {
        return false;
    }
    const std::int64_t entriesStart = m_pos;
    const std::uint32_t entryCount = m_current.size / 16;
    const std::uint32_t videoCount = VideoStreamId >= 0 ? MainHeader.dwTotalFrames : 0;
    const std::uint32_t audioCount =
        entryCount > MainHeader.dwTotalFrames ? entryCount - MainHeader.dwTotalFrames : 0;

    // Reads the entries in order, block by block, until visit returns false or they run out.
    auto forEachEntry = [&](auto&& visit) -> bool {
        std::vector<AVIINDEXENTRY> block;
        std::uint32_t left = entryCount;
        m_pos = entriesStart;
        while (left > 0) {
            const std::size_t n = std::min<std::size_t>(left, IndexBlockBytes / 16);
            block.resize(n);
            if (!ReadBytes(block.data(), static_cast<std::int64_t>(n * 16))) {
                return false;
            }
            for (const AVIINDEXENTRY& e : block) {
                if (!visit(e)) {
                    return true;
                }
            }
            left -= static_cast<std::uint32_t>(n);
        }
        return true;
    };

    // Offsets are absolute or count from the "movi" type; the first stream-0 entry tells which.
    bool found = false;
    AVIINDEXENTRY aie{};
    if (!forEachEntry([&](const AVIINDEXENTRY& e) {
            if (e.ckid == MakeFourCC("00db") || e.ckid == MakeFourCC("00dc") ||
                e.ckid == MakeFourCC("00wb")) {
                aie = e;
                found = true;
                return false;
            }
            return true;
        }) ||
        !found) {
        return false;
    }
    auto matchesAt = [&](std::int64_t position, bool& matches) {
        ChunkHeader header;
        m_pos = position;
        if (position <= 0 || !ReadHeader(header)) {
            return false;
        }
        matches = header.id == aie.ckid && header.size == aie.dwChunkLength;
        return true;
    };
    bool matches = false;
    std::uint32_t base = 0;
    if (!matchesAt(aie.dwChunkOffset, matches)) {
        return false;
    }
    if (!matches) {
        base = static_cast<std::uint32_t>(MoviBegPos);
        if (!matchesAt(static_cast<std::int64_t>(aie.dwChunkOffset) + MoviBegPos, matches) ||
            !matches) {
            return false;
        }
    }

    std::vector<VideoChunkEntry> videoTable;
    std::vector<AudioChunkEntry> audioTable;
    std::uint64_t total = 0;
    bool valid = true;
    const bool read = forEachEntry([&](const AVIINDEXENTRY& e) {
        if (IsVideoChunk(e.ckid, VideoStreamId)) {
            if ((e.dwFlags & AVIIF_LIST) != 0) {
                valid = false; // "(AIE.dwFlags & AVIIF_LIST) == 0"
                return false;
            }
            if (videoTable.size() < videoCount) {
                videoTable.push_back(
                    {std::int64_t{e.dwChunkOffset} + base, (e.dwFlags & AVIIF_KEYFRAME) != 0});
            }
        } else if (IsAudioChunk(e.ckid, AudioStreamId) && audioTable.size() < audioCount) {
            total += e.dwChunkLength;
            audioTable.push_back({std::int64_t{e.dwChunkOffset} + base, total});
        }
        return true;
    });
    if (!read || !valid) {
        return false;
    }
    // A stream's own OpenDML index stays: in a file of several forms it covers all of them.
    if (!HasVideoChunkTable) {
        VideoChunkTable = std::move(videoTable);
        HasVideoChunkTable = VideoStreamId >= 0;
    }
    if (!HasAudioChunkTable) {
        AudioChunkTable = std::move(audioTable);
        HasAudioChunkTable = true;
        // The unfilled pairs are not counted.
        NumAudioChunks = static_cast<std::int32_t>(
            std::min<std::size_t>(AudioChunkTable.size(), static_cast<std::size_t>(INT32_MAX)));
    }
    m_pos = saved;
    return true;
}
