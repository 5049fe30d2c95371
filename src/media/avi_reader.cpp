#include "media/avi_reader.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <new>

namespace {

constexpr FourCC IdRiff = MakeFourCC("RIFF");
constexpr FourCC IdAvi = MakeFourCC("AVI ");
constexpr FourCC IdList = MakeFourCC("LIST");
constexpr FourCC IdHdrl = MakeFourCC("hdrl");
constexpr FourCC IdAvih = MakeFourCC("avih");
constexpr FourCC IdStrl = MakeFourCC("strl");
constexpr FourCC IdStrh = MakeFourCC("strh");
constexpr FourCC IdStrf = MakeFourCC("strf");
constexpr FourCC IdIndx = MakeFourCC("indx");
constexpr FourCC IdMovi = MakeFourCC("movi");
constexpr FourCC IdIdx1 = MakeFourCC("idx1");
constexpr FourCC IdJunk = MakeFourCC("JUNK");
constexpr FourCC IdVids = MakeFourCC("vids");
constexpr FourCC IdAuds = MakeFourCC("auds");
constexpr FourCC IdAvix = MakeFourCC("AVIX");
constexpr FourCC IdOdml = MakeFourCC("odml");
constexpr FourCC IdDmlh = MakeFourCC("dmlh");

constexpr int MaxStreams = 10;
// Index entries are read in blocks of this many bytes.
constexpr std::size_t IndexBlockBytes = 64 * 1024;

std::int32_t StreamIdForNumber(int n) {
    return '0' | ('0' + n) << 8;
}

bool IsVideoChunk(FourCC id, std::int32_t streamId) {
    return streamId >= 0 && StreamIdOf(id) == streamId &&
           (SuffixOf(id) == SuffixDc || SuffixOf(id) == SuffixDb);
}

bool IsAudioChunk(FourCC id, std::int32_t streamId) {
    return streamId >= 0 && StreamIdOf(id) == streamId && SuffixOf(id) == SuffixWb;
}

} // namespace

CAviFile::CAviFile(const std::string& path) : m_source(OpenFileSource(path)) {}

CAviFile::CAviFile(std::unique_ptr<ByteSource> source) : m_source(std::move(source)) {}

CAviFile::~CAviFile() = default;

std::int64_t CAviFile::FileSize() const {
    return m_source ? m_source->Size() : 0;
}

bool CAviFile::ReadBytes(void* data, std::int64_t size) {
    if (size == 0) {
        return true;
    }
    if (m_source->ReadAt(m_pos, data, size) != size) {
        return false;
    }
    m_pos += size;
    return true;
}

bool CAviFile::ReadHeader(ChunkHeader& header) {
    std::uint32_t raw[2];
    if (!ReadBytes(raw, sizeof raw)) {
        return false;
    }
    header.id = raw[0];
    header.size = raw[1];
    return true;
}

bool CAviFile::SkipBytes(std::uint64_t size) {
    m_pos += static_cast<std::int64_t>(size);
    return m_pos > 0;
}

bool CAviFile::ExpectChunk(FourCC id) {
    for (;;) {
        if (!ReadHeader(m_current)) {
            return false;
        }
        if (m_current.id != IdJunk) {
            return m_current.id == id;
        }
        if (!SkipBytes(RoundUpToEven(m_current.size))) {
            return false;
        }
    }
}

bool CAviFile::ReadChunkBody(void* data, std::uint32_t size) {
    if (m_current.size < size || !ReadBytes(data, size)) {
        return false;
    }
    return m_current.size == size || SkipBytes(RoundUpToEven(m_current.size - size));
}

bool CAviFile::Open() {
    m_buffer.reset();
    m_bufferCapacity = 0;
    if (!m_source || !m_source->IsOpen()) {
        return false;
    }
    m_pos = 0;

    FourCC type = 0;
    if (!ExpectChunk(IdRiff) || !ReadBytes(&type, 4) || type != IdAvi) {
        return false;
    }
    const std::int64_t riffEnd =
        m_pos - 4 + static_cast<std::int64_t>(RoundUpToEven(m_current.size));
    if (!ExpectChunk(IdList) || !ReadBytes(&type, 4) || type != IdHdrl || m_pos <= 0) {
        return false;
    }
    const std::int64_t headerListEnd =
        m_pos + static_cast<std::int64_t>(RoundUpToEven(m_current.size)) - 4;
    if (!ExpectChunk(IdAvih) || !ReadChunkBody(&MainHeader, sizeof MainHeader)) {
        return false;
    }

    VideoStreamId = AudioStreamId = -1;
    VideoFormat.clear();
    AudioFormat.clear();
    HasVideoFormat = HasAudioFormat = false;
    VideoChunkTable.clear();
    AudioChunkTable.clear();
    HasVideoChunkTable = HasAudioChunkTable = false;
    NumAudioChunks = 0;
    HasExtendedRiffs = false;
    CountsCoverEveryForm = true;
    m_moviLists.clear();
    m_videoChunksRead = 0;
    m_lastVideoKey = true;
    m_openDmlTotalFrames = 0;
    m_videoTableFromSuperIndex = m_audioTableFromSuperIndex = false;

    // The stream lists, and the OpenDML header list that muxers put after them.
    std::uint32_t bufferCapacity = 0;
    for (int streamNo = 0;;) {
        ChunkHeader list;
        if (!ReadHeader(list)) {
            return false;
        }
        if (list.id != IdList) {
            break;
        }
        const std::int64_t listEnd = m_pos + static_cast<std::int64_t>(RoundUpToEven(list.size));
        if (!ReadBytes(&type, 4)) {
            return false;
        }
        if (type == IdStrl) {
            if (streamNo >= MaxStreams || !ParseStream(streamNo, bufferCapacity)) {
                return false;
            }
            ++streamNo;
        } else if (type != IdOdml || !ParseOpenDmlHeader()) {
            break;
        }
        m_pos = listEnd;
    }
    if (VideoStreamId < 0) {
        MainHeader.dwTotalFrames = 0;
    }

    if (headerListEnd <= 0) {
        return false;
    }
    m_pos = headerListEnd;
    ChunkHeader movi;
    for (;;) {
        if (!ReadHeader(movi)) {
            return false;
        }
        if (movi.id == IdList) {
            if (!ReadBytes(&type, 4)) {
                return false;
            }
            if (type == IdMovi) {
                break;
            }
            m_pos += static_cast<std::int64_t>(RoundUpToEven(movi.size)) - 4;
        } else {
            m_pos += static_cast<std::int64_t>(RoundUpToEven(movi.size));
        }
        if (m_pos < 1) {
            return false;
        }
    }
    MoviBegPos = m_pos - 4;
    if (MoviBegPos <= 0) {
        return false;
    }
    MoviEndPos = MoviBegPos + static_cast<std::int64_t>(RoundUpToEven(movi.size));
    m_moviLists.push_back({m_pos, MoviEndPos});
    FindExtendedForms(riffEnd);
    m_videoCursor = m_audioCursor = Cursor{m_pos, 0};

    const bool needIndex =
        (VideoStreamId >= 0 && !HasVideoChunkTable) || (AudioStreamId >= 0 && !HasAudioChunkTable);
    if (needIndex && (MainHeader.dwFlags & AVIF_HASINDEX) != 0 && !ReadLegacyIndex()) {
        return false;
    }
    if (HasExtendedRiffs) {
        CountEveryForm();
    }

    // dwSuggestedBufferSize is only a hint; no chunk can be larger than the file.
    const std::uint64_t initial =
        std::min<std::uint64_t>(bufferCapacity, static_cast<std::uint64_t>(FileSize()));
    if (initial > 0 && !EnsureBuffer(initial)) {
        return false;
    }
    return true;
}

bool CAviFile::ParseOpenDmlHeader() {
    return ExpectChunk(IdDmlh) && ReadChunkBody(&m_openDmlTotalFrames, 4);
}

// Each "AVIX" form that follows holds one more movi list. Forms are walked, not trusted: each step
// moves forward by at least a header, and the walk ends at the first thing that is not such a form.
void CAviFile::FindExtendedForms(std::int64_t riffEnd) {
    for (std::int64_t at = riffEnd;;) {
        std::uint32_t form[3] = {};
        if (m_source->ReadAt(at, form, sizeof form) != sizeof form || form[0] != IdRiff ||
            form[2] != IdAvix) {
            return;
        }
        HasExtendedRiffs = true;
        const std::int64_t formEnd = at + 8 + static_cast<std::int64_t>(RoundUpToEven(form[1]));
        for (std::int64_t p = at + 12; p + 12 <= formEnd;) {
            std::uint32_t list[3] = {};
            if (m_source->ReadAt(p, list, sizeof list) != sizeof list) {
                return;
            }
            if (list[0] == IdList && list[2] == IdMovi) {
                m_moviLists.push_back(
                    {p + 12, p + 8 + static_cast<std::int64_t>(RoundUpToEven(list[1]))});
                break;
            }
            p += 8 + static_cast<std::int64_t>(RoundUpToEven(list[1]));
        }
        at = formEnd;
    }
}

// The first form's header counts its own frames only; the whole file's count is in the OpenDML
// header, or else in the video stream's super index. A legacy index covers the first form only.
void CAviFile::CountEveryForm() {
    const bool videoCounted = VideoStreamId < 0 || m_openDmlTotalFrames > 0 ||
                              (HasVideoChunkTable && m_videoTableFromSuperIndex);
    if (VideoStreamId >= 0) {
        MainHeader.dwTotalFrames =
            m_openDmlTotalFrames > 0
                ? m_openDmlTotalFrames
                : static_cast<std::uint32_t>(std::min<std::size_t>(
                      std::max<std::size_t>(VideoChunkTable.size(), MainHeader.dwTotalFrames),
                      UINT32_MAX));
    }
    const bool audioCounted =
        AudioStreamId < 0 || (HasAudioChunkTable && m_audioTableFromSuperIndex);
    CountsCoverEveryForm = videoCounted && audioCounted;
}

bool CAviFile::ParseStream(int streamNo, std::uint32_t& bufferCapacity) {
    AVIStreamHeader header{};
    if (!ExpectChunk(IdStrh) || !ReadChunkBody(&header, sizeof header)) {
        return false;
    }
    bool video = false;
    if (header.fccType == IdVids) {
        if (VideoStreamId >= 0) {
            return false;
        }
        VideoStreamId = StreamIdForNumber(streamNo);
        VideoStreamHeader = header;
        video = true;
    } else if (header.fccType == IdAuds) {
        if (AudioStreamId >= 0) {
            return false;
        }
        AudioStreamId = StreamIdForNumber(streamNo);
        AudioStreamHeader = header;
    } else {
        return false;
    }
    bufferCapacity = std::max(bufferCapacity, header.dwSuggestedBufferSize);

    if (!ExpectChunk(IdStrf) || m_current.size > FileSize() - m_pos) {
        return false;
    }
    std::vector<std::uint8_t>& format = video ? VideoFormat : AudioFormat;
    format.assign(m_current.size, 0);
    if (!ReadBytes(format.data(), m_current.size)) {
        return false;
    }
    (video ? HasVideoFormat : HasAudioFormat) = true;
    // Step over the pad byte of an odd format, so that an index behind it is found.
    m_pos += m_current.size & 1;

    ReadStreamIndex(video);
    return true;
}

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

bool CAviFile::EnsureBuffer(std::uint64_t size) {
    if (m_buffer && m_bufferCapacity >= size) {
        return true;
    }
    m_buffer.reset();
    m_bufferCapacity = 0;
    const std::uint64_t allocate = std::max<std::uint64_t>(size, 1);
    m_buffer.reset(new (std::nothrow) std::uint8_t[allocate]);
    if (!m_buffer) {
        return false;
    }
    m_bufferCapacity = allocate;
    return true;
}

const std::uint8_t* CAviFile::ReadChunk(Cursor& cursor, std::int32_t streamId, bool video,
                                        std::uint32_t& size, FourCC& id) {
    if (streamId < 0 || !m_source) {
        return nullptr;
    }
    // Reads stay inside the movi lists, one after the other.
    for (; cursor.list < m_moviLists.size(); ++cursor.list) {
        const MoviList& list = m_moviLists[cursor.list];
        m_pos = std::max(cursor.position, list.begin);
        while (m_pos < list.end) {
            ChunkHeader header;
            if (!ReadHeader(header)) {
                return nullptr;
            }
            const bool wanted =
                video ? IsVideoChunk(header.id, streamId) : IsAudioChunk(header.id, streamId);
            if (wanted) {
                const std::uint64_t stored = RoundUpToEven(header.size);
                if (static_cast<std::uint64_t>(FileSize() - m_pos) < stored ||
                    !EnsureBuffer(stored) ||
                    !ReadBytes(m_buffer.get(), static_cast<std::int64_t>(stored))) {
                    return nullptr;
                }
                cursor.position = m_pos;
                size = header.size;
                id = header.id;
                return m_buffer.get();
            }
            m_pos += static_cast<std::int64_t>(RoundUpToEven(header.size));
            cursor.position = m_pos;
        }
    }
    return nullptr;
}

const std::uint8_t* CAviFile::ReadVideoChunk(std::uint32_t& size, bool& compressed) {
    assert(MoviBegPos <= m_videoCursor.position && "MoviBegPos <= AfterVideoChunkPos");
    FourCC id = 0;
    const std::uint8_t* data = ReadChunk(m_videoCursor, VideoStreamId, true, size, id);
    if (data == nullptr) {
        return nullptr;
    }
    compressed = SuffixOf(id) == SuffixDc;
    // The index's mark counts only when it describes this very chunk.
    const std::int64_t position =
        m_videoCursor.position - 8 - static_cast<std::int64_t>(RoundUpToEven(size));
    m_lastVideoKey = true;
    if (m_videoChunksRead < VideoChunkTable.size()) {
        const VideoChunkEntry& entry = VideoChunkTable[m_videoChunksRead];
        if (entry.position == position) {
            m_lastVideoKey = entry.key;
        }
    }
    ++m_videoChunksRead;
    return data;
}

const std::uint8_t* CAviFile::ReadAudioChunk(std::uint32_t& size) {
    assert(MoviBegPos <= m_audioCursor.position && "MoviBegPos <= AfterAudioChunkPos");
    FourCC id = 0;
    return ReadChunk(m_audioCursor, AudioStreamId, false, size, id);
}
