// Reading the streams' chunks in order, each through the chunk table or by walking the movi lists.

#include "media/avi_reader.h"

#include <algorithm>
#include <cassert>
#include <new>

// Grows only: a buffer of at least size bytes is kept as it is. Otherwise the old buffer is freed
// before the new allocation, and a failed allocation leaves no buffer and returns false.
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
        // A cursor that enters the next list starts at that list's first chunk; within a list it
        // resumes after its last chunk. Every other chunk is stepped over whole, pad included.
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
                // The padded size is checked against the bytes left before the buffer grows: a
                // 1001-byte chunk reads 1002 bytes.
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
    // The table entry is picked by the count of chunks returned so far. When that entry lies
    // elsewhere, or the table is shorter, the chunk counts as a key frame.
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
