/*
 * Codes the render's PCM chunk by chunk through its own Mp3ChunkEncoder during Add, appending each
 * chunk's MP3 to the spool file and recording each chunk's PCM and MP3 sizes. Finish appends the
 * tail and rewinds the file. After that the object serves as an Mp3ChunkSource, replaying the
 * stored bytes in the same order. Any failure sets m_failed for good, and Covers then refuses the
 * spool, so the writer codes the sound itself.
 */
#include "media/mp3_chunk_spool.h"

#include <cstdint>
#include <limits>
#include <unistd.h>

Mp3ChunkSpool::Mp3ChunkSpool(std::string path, bool Stereo, std::int32_t SampleRate,
                             std::int32_t BitRate)
    : m_path(std::move(path)), m_stereo(Stereo), m_sampleRate(SampleRate), m_bitRate(BitRate) {}

// The file is deleted only when Open created it, and it is closed before its name is unlinked.
Mp3ChunkSpool::~Mp3ChunkSpool() {
    if (m_file) {
        m_file.reset();
        ::unlink(m_path.c_str());
    }
}

bool Mp3ChunkSpool::Open() {
    if (m_file || m_path.empty()) {
        return false;
    }
    // Read back by the writer, so opened for both.
    m_file.reset(std::fopen(m_path.c_str(), "w+b"));
    if (!m_file) {
        m_failed = true;
        return false;
    }
    if (!m_encoder.Open(m_stereo, m_sampleRate, m_bitRate)) {
        m_failed = true;
        return false;
    }
    m_stage.reserve(32000);
    return true;
}

bool Mp3ChunkSpool::Store(const std::vector<std::uint8_t>& mp3) {
    return mp3.empty() || std::fwrite(mp3.data(), 1, mp3.size(), m_file.get()) == mp3.size();
}

void Mp3ChunkSpool::Add(const std::int16_t* pcm, std::size_t values) {
    if (m_failed || m_finished || !m_file) {
        m_failed = true;
        return;
    }
    const std::size_t bytes = values * 2;
    m_stage.clear();
    // Both sizes are kept as uint32 in Chunk, so a chunk whose PCM or MP3 reaches half that range
    // fails the spool instead of being cut short.
    if (bytes > std::numeric_limits<std::uint32_t>::max() / 2 ||
        !m_encoder.NextChunk(reinterpret_cast<const std::uint8_t*>(pcm),
                             static_cast<std::uint32_t>(bytes), m_stage) ||
        m_stage.size() > std::numeric_limits<std::uint32_t>::max() / 2 || !Store(m_stage)) {
        m_failed = true;
        return;
    }
    m_chunks.push_back(
        {static_cast<std::uint32_t>(bytes), static_cast<std::uint32_t>(m_stage.size())});
}

void Mp3ChunkSpool::Finish() {
    if (m_failed || m_finished || !m_file) {
        m_failed = true;
        return;
    }
    m_stage.clear();
    m_encoder.LastChunk(m_stage);
    m_lastBytes = static_cast<std::uint32_t>(m_stage.size());
    // The flush pushes the buffered writes out and the seek rewinds, so the first NextChunk reads
    // the first chunk's bytes from the start of the file.
    if (!Store(m_stage) || std::fflush(m_file.get()) != 0 ||
        std::fseek(m_file.get(), 0, SEEK_SET) != 0) {
        m_failed = true;
        return;
    }
    m_finished = true;
}

bool Mp3ChunkSpool::Covers(const CAviFile& intermediate) const {
    if (m_failed || !m_finished || intermediate.NumAudioChunks < 0 ||
        m_chunks.size() != static_cast<std::size_t>(intermediate.NumAudioChunks)) {
        return false;
    }
    if (!intermediate.HasAudioChunkTable) {
        return true; // the sizes are checked chunk by chunk as the writer reads them
    }
    const std::vector<CAviFile::AudioChunkEntry>& table = intermediate.AudioChunkTable;
    if (table.size() != m_chunks.size()) {
        return false;
    }
    std::uint64_t total = 0;
    // Each table entry is compared with the running PCM sum: for example, chunks of 4608 and 4608
    // bytes must meet totals of 4608 and 9216.
    for (std::size_t i = 0; i < m_chunks.size(); ++i) {
        total += m_chunks[i].pcmBytes;
        if (table[i].total != total) {
            return false;
        }
    }
    return true;
}

bool Mp3ChunkSpool::Read(std::uint32_t bytes, std::vector<std::uint8_t>& mp3) {
    const std::size_t at = mp3.size();
    mp3.resize(at + bytes);
    if (bytes > 0 && std::fread(mp3.data() + at, 1, bytes, m_file.get()) != bytes) {
        mp3.resize(at);
        return false;
    }
    return true;
}

bool Mp3ChunkSpool::NextChunk(const std::uint8_t* /*pcm*/, std::uint32_t size,
                              std::vector<std::uint8_t>& mp3) {
    // The size must equal the PCM size recorded for this chunk, so a read that is out of step with
    // the intermediate is refused.
    if (!m_finished || m_nextRead >= m_chunks.size() || m_chunks[m_nextRead].pcmBytes != size) {
        return false;
    }
    return Read(m_chunks[m_nextRead++].mp3Bytes, mp3);
}

void Mp3ChunkSpool::LastChunk(std::vector<std::uint8_t>& mp3) {
    if (m_finished && m_nextRead == m_chunks.size()) {
        Read(m_lastBytes, mp3);
        // Stepping past the chunk count makes a second LastChunk do nothing.
        ++m_nextRead;
    }
}
