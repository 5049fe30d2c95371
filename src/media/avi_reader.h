#pragma once

// CAviFile reads an AVI file with at most one video and one audio stream: its headers and stream
// formats, the chunk tables of its index (legacy "idx1", or the first OpenDML standard index of a
// stream), and two independent cursors that return the video and the audio chunks in file order.
// Every size read from the file is checked against the bytes that exist: a corrupt or truncated
// file makes Open or a read fail, never read outside the file or allocate beyond its size.

#include "media/avi_format.h"
#include "media/byte_source.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CAviFile {
public:
    // Opens the file read-only; nothing is parsed until Open.
    explicit CAviFile(const std::string& path);
    explicit CAviFile(std::unique_ptr<ByteSource> source);
    ~CAviFile();
    CAviFile(const CAviFile&) = delete;
    CAviFile& operator=(const CAviFile&) = delete;

    // True when the file was accepted; then the headers, formats, NumAudioChunks and the chunk
    // tables are set and both cursors stand at the first chunk of the movi data.
    bool Open();

    // The next video ("dc" or "db") chunk of the video stream, or nullptr. size is the stored size;
    // the buffer holds the data and, for an odd size, the pad byte. Valid until the next read of
    // either kind.
    const std::uint8_t* ReadVideoChunk(std::uint32_t& size, bool& compressed);
    // The next "wb" chunk of the audio stream, or nullptr; the same buffer rule.
    const std::uint8_t* ReadAudioChunk(std::uint32_t& size);

    // False when the source's index marks the video chunk returned last as not a key frame.
    // Chunks the index does not cover (or a file without an index) count as key frames.
    bool LastVideoChunkIsKey() const { return m_lastVideoKey; }

    MainAVIHeader MainHeader{};
    AVIStreamHeader VideoStreamHeader{};
    AVIStreamHeader AudioStreamHeader{};
    std::int32_t VideoStreamId = -1; // the first two characters of the stream's chunk ids, or -1
    std::int32_t AudioStreamId = -1;
    std::vector<std::uint8_t> VideoFormat; // the whole "strf" body; empty when none
    std::vector<std::uint8_t> AudioFormat;
    bool HasVideoFormat = false;
    bool HasAudioFormat = false;
    std::int32_t NumAudioChunks = 0;
    std::int64_t MoviBegPos = 0;
    std::int64_t MoviEndPos = 0;
    // Per video chunk in file order: header position, NotKeyFrameBit for non-key frames.
    std::vector<std::uint32_t> VideoChunkTable;
    bool HasVideoChunkTable = false;
    // Per audio chunk in file order: header position and running total of the chunk sizes.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> AudioChunkTable;
    bool HasAudioChunkTable = false;

    // True when "AVIX" forms follow the first RIFF form: their chunks and indexes are not read,
    // so the cursors and the index cover only the first part of such a file.
    bool HasExtendedRiffs = false;

    // Total size of the underlying file (for callers that bound counts by it).
    std::int64_t FileSize() const;

private:
    struct ChunkHeader {
        FourCC id = 0;
        std::uint32_t size = 0;
    };

    bool ReadBytes(void* data, std::int64_t size);
    bool ReadHeader(ChunkHeader& header);
    bool SkipBytes(std::uint64_t size);
    bool ExpectChunk(FourCC id);
    bool ReadChunkBody(void* data, std::uint32_t size);
    bool ParseStream(int streamNo, std::uint32_t& bufferCapacity);
    void ReadStreamIndex(bool video);
    bool ReadStandardIndex(bool video);
    bool ReadLegacyIndex();
    const std::uint8_t* ReadChunk(std::int64_t& cursor, std::int32_t streamId, bool video,
                                  std::uint32_t& size, FourCC& id);
    bool EnsureBuffer(std::uint64_t size);

    std::unique_ptr<ByteSource> m_source;
    std::int64_t m_pos = 0; // the shared file position
    ChunkHeader m_current;
    std::unique_ptr<std::uint8_t[]> m_buffer;
    std::uint64_t m_bufferCapacity = 0;
    std::int64_t m_afterVideoChunkPos = 0;
    std::int64_t m_afterAudioChunkPos = 0;
    std::size_t m_videoChunksRead = 0;
    bool m_lastVideoKey = true;
};
