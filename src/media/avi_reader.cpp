/*
 * Open reads the RIFF header, then the hdrl list with its stream lists and OpenDML header, then
 * finds the first movi list, the later AVIX forms and the indexes, and leaves both chunk cursors
 * at the first movi chunk. Every read goes through the shared position m_pos. ReadBytes advances
 * it only after a full read, while skips move it without reading, so a jump past the end of the
 * file fails at the next read. ExpectChunk steps over JUNK chunks and leaves the header it stopped
 * at in m_current, where ReadChunkBody and ParseStream find the chunk's size.
 */
#include "media/avi_reader.h"

#include <algorithm>

namespace {

constexpr int MaxStreams = 10;

// Puts '0' and the digit into the low two bytes in file order, as StreamIdOf reads them: stream 3
// gives 0x30 | 0x33 << 8 = 0x3330, the first half of "03wb". Only 0 to 9 give digits.
std::int32_t StreamIdForNumber(int n) {
    return '0' | ('0' + n) << 8;
}

} // namespace

CAviFile::CAviFile(const std::string& path) : m_source(OpenFileSource(path)) {}

CAviFile::CAviFile(std::unique_ptr<ByteSource> source) : m_source(std::move(source)) {}

CAviFile::~CAviFile() = default;

std::int64_t CAviFile::FileSize() const {
    return m_source ? m_source->Size() : 0;
}

// A short read fails and leaves m_pos where it was.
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

// Moves the position without reading. A skip past the end is caught by the next read; this fails
// only when the position does not stay positive.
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

// A chunk smaller than the record fails; a larger chunk's rest is skipped. The records read here
// have even sizes, so padding the rest pads the chunk: a 57-byte avih leaves 1 byte, skipped as 2,
// which ends at the 58 stored bytes.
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
    // The RIFF size counts from the form type. After the type m_pos is 12, so a size of 1000 puts
    // the form's end, where an AVIX form may start, at 1008.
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
    // A stream list goes to ParseStream and an odml list to the OpenDML header. The first other
    // chunk or list ends the walk. Setting m_pos to listEnd steps over whatever the parsers left
    // unread.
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
    // With the frame count zeroed, ReadLegacyIndex reserves no entries for video and takes every
    // idx1 entry as a possible audio one.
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
    // movi.size counts from the type, so MoviEndPos is just after the list, while its chunks start
    // four bytes later, at m_pos.
    MoviBegPos = m_pos - 4;
    if (MoviBegPos <= 0) {
        return false;
    }
    MoviEndPos = MoviBegPos + static_cast<std::int64_t>(RoundUpToEven(movi.size));
    m_moviLists.push_back({m_pos, MoviEndPos});
    FindExtendedForms(riffEnd);
    m_videoCursor = m_audioCursor = Cursor{m_pos, 0};

    // The legacy index is read only for a stream its own OpenDML index left without a table, and
    // only when the main header flags one. A flagged index that cannot be used fails Open; an
    // unflagged file keeps empty tables.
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

bool CAviFile::ParseStream(int streamNo, std::uint32_t& bufferCapacity) {
    AVIStreamHeader header{};
    if (!ExpectChunk(IdStrh) || !ReadChunkBody(&header, sizeof header)) {
        return false;
    }
    bool video = false;
    // A second video or audio stream, or a stream of another type, fails the whole Open.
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

    // A missing or unreadable index only leaves the stream without a table.
    ReadStreamIndex(video);
    return true;
}
