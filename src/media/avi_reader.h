#pragma once

// CAviFile reads an AVI file with at most one video and one audio stream: its headers and stream
// formats, the chunk tables of its index (legacy "idx1", an OpenDML standard index, or every
// standard index an OpenDML super index lists), and two independent cursors that return the video
// and the audio chunks in file order. An OpenDML file goes on after its first RIFF form in "AVIX"
// forms (libavformat starts one every gigabyte or so); the cursors run through the movi lists of
// all of them. Every size read from the file is checked against the bytes that exist: a corrupt or
// truncated file makes Open or a read fail, never read outside the file or allocate beyond its
// size.

#include "media/avi_format.h"
#include "media/byte_source.h"

#include <cstdint>
#include <memory>
#include <string>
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

    // As stored, except in a file of several RIFF forms: there the first form's header counts only
    // its own frames, and dwTotalFrames is the whole file's, from the OpenDML header ("dmlh") or
    // else from the video stream's super index.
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
    // The first form's movi list: the position of its "movi" type, and just after the list.
    std::int64_t MoviBegPos = 0;
    std::int64_t MoviEndPos = 0;

    struct VideoChunkEntry {
        std::int64_t position = 0; // of the chunk header
        bool key = true;           // false when the index marks it as not a key frame
    };
    struct AudioChunkEntry {
        std::int64_t position = 0; // of the chunk header
        std::uint64_t total = 0;   // running total of the chunk sizes, this one included
    };
    // Per chunk in file order, from the index.
    std::vector<VideoChunkEntry> VideoChunkTable;
    bool HasVideoChunkTable = false;
    std::vector<AudioChunkEntry> AudioChunkTable;
    bool HasAudioChunkTable = false;

    // True when OpenDML "AVIX" forms follow the first RIFF form.
    bool HasExtendedRiffs = false;
    // True when dwTotalFrames and NumAudioChunks count the chunks of every form: always for a file
    // of one form; for one of several, when the counts come from the OpenDML header and super
    // indexes, since a legacy "idx1" covers the first form only. Without it a copy of the counted
    // chunks would silently leave out the later forms.
    bool CountsCoverEveryForm = true;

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
    // The data of one movi list: from its first chunk to its end.
    struct MoviList {
        std::int64_t begin = 0;
        std::int64_t end = 0;
    };
    // Where a cursor stands: after the last chunk it returned, in one of the movi lists.
    struct Cursor {
        std::int64_t position = 0;
        std::size_t list = 0;
    };
    // The chunk tables an index yields, filled by one or several standard indexes.
    struct Tables {
        std::vector<VideoChunkEntry> video;
        std::vector<AudioChunkEntry> audio;
        std::uint64_t entries = 0;
    };

    bool ParseStream(int streamNo, std::uint32_t& bufferCapacity);
    bool ParseOpenDmlHeader();
    void ReadStreamIndex(bool video);
    bool ReadStandardIndex(bool video, Tables& tables);
    void UseTables(bool video, Tables&& tables);
    bool ReadLegacyIndex();
    void FindExtendedForms(std::int64_t riffEnd);
    void CountEveryForm();
    const std::uint8_t* ReadChunk(Cursor& cursor, std::int32_t streamId, bool video,
                                  std::uint32_t& size, FourCC& id);
    bool EnsureBuffer(std::uint64_t size);

    std::unique_ptr<ByteSource> m_source;
    std::int64_t m_pos = 0; // the shared file position
    ChunkHeader m_current;
    std::unique_ptr<std::uint8_t[]> m_buffer;
    std::uint64_t m_bufferCapacity = 0;
    std::vector<MoviList> m_moviLists;
    Cursor m_videoCursor;
    Cursor m_audioCursor;
    std::size_t m_videoChunksRead = 0;
    bool m_lastVideoKey = true;
    std::uint32_t m_openDmlTotalFrames = 0; // 0 when the file has no "dmlh"
    bool m_videoTableFromSuperIndex = false;
    bool m_audioTableFromSuperIndex = false;
};
