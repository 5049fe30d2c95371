#pragma once

// The sound of a part coded to MP3 while the render is still running, so that the writer after
// it (the remux, or the MP3 file's writer) only copies finished chunks: each PCM chunk the render
// writes to the intermediate is handed in here as well and coded as the writers would code it
// (Mp3ChunkEncoder), its MP3 bytes appended to a spool file (the sound may last hours) and their
// sizes kept in memory. The writer then reads the chunks back in order, each checked against the
// size of the intermediate's PCM chunk it stands for. The spool file is removed when the object
// goes, on every path. Single-threaded.

#include "media/avi_reader.h"
#include "media/mp3_chunk_encoder.h"
#include "media/mp3_chunk_source.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class Mp3ChunkSpool : public Mp3ChunkSource {
public:
    // Nothing is created before Open. The values describe the PCM and choose the MP3, as for
    // the writers.
    Mp3ChunkSpool(std::string path, bool Stereo, std::int32_t SampleRate, std::int32_t BitRate);
    // Removes the spool file.
    ~Mp3ChunkSpool() override;
    Mp3ChunkSpool(const Mp3ChunkSpool&) = delete;
    Mp3ChunkSpool& operator=(const Mp3ChunkSpool&) = delete;

    // Creates the spool file and opens the encoder (the module must be loaded).
    bool Open();
    // Codes one PCM chunk of values 16-bit values. Once anything has failed, the spool is of no
    // use and takes nothing more.
    void Add(const std::int16_t* pcm, std::size_t values);
    // After the last chunk: codes the end of the sound and makes the spool ready for reading.
    void Finish();

    // True when every chunk was coded and stored, and they stand for the intermediate's sound
    // chunk by chunk (as many, each of the same size); only then may a writer take them.
    bool Covers(const CAviFile& intermediate) const;

    // Reading, after Finish: the chunks in order. NextChunk fails when size is not that of the
    // PCM the chunk was coded from.
    bool NextChunk(const std::uint8_t* pcm, std::uint32_t size,
                   std::vector<std::uint8_t>& mp3) override;
    void LastChunk(std::vector<std::uint8_t>& mp3) override;

    const std::string& Path() const { return m_path; }

private:
    struct Chunk {
        std::uint32_t pcmBytes;
        std::uint32_t mp3Bytes;
    };
    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    bool Store(const std::vector<std::uint8_t>& mp3);
    bool Read(std::uint32_t bytes, std::vector<std::uint8_t>& mp3);

    std::string m_path;
    bool m_stereo;
    std::int32_t m_sampleRate;
    std::int32_t m_bitRate;
    std::unique_ptr<std::FILE, FileCloser> m_file;
    Mp3ChunkEncoder m_encoder;
    std::vector<Chunk> m_chunks;
    std::uint32_t m_lastBytes = 0;
    std::vector<std::uint8_t> m_stage;
    bool m_failed = false;
    bool m_finished = false;
    std::size_t m_nextRead = 0;
};
