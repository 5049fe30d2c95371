/*
 * Feeds each source chunk's PCM through a PcmBlock so the encoder is only ever called with whole
 * blocks, appending the MP3 of every completed block to the caller's vector. LastChunk then codes
 * the remainder and the encoder's final frames. Open must come first: it sizes the block from the
 * encoder's NeedSoundBytes, and NextChunk fails until then.
 */
#include "media/mp3_chunk_encoder.h"

namespace {

// A null data pointer is how the encoder reports a failed call; zero bytes appends nothing and
// still succeeds.
bool Append(std::vector<std::uint8_t>& mp3, const std::uint8_t* data, std::uint32_t bytes) {
    if (data == nullptr) {
        return false;
    }
    mp3.insert(mp3.end(), data, data + bytes);
    return true;
}

} // namespace

bool Mp3ChunkEncoder::Open(bool Stereo, std::int32_t SampleRate, std::int32_t BitRate) {
    if (!m_encoder.Init(Stereo, SampleRate, BitRate)) {
        return false;
    }
    m_block.emplace(m_encoder.NeedSoundBytes());
    return true;
}

bool Mp3ChunkEncoder::NextChunk(const std::uint8_t* pcm, std::uint32_t size,
                                std::vector<std::uint8_t>& mp3) {
    if (!m_block) {
        return false;
    }
    return m_block->Gather(pcm, size, [&](std::uint32_t values, const std::int16_t* samples) {
        std::uint32_t bytes = 0;
        const std::uint8_t* data = m_encoder.EncodeChunk(values, samples, bytes);
        return Append(mp3, data, bytes);
    });
}

void Mp3ChunkEncoder::LastChunk(std::vector<std::uint8_t>& mp3) {
    if (m_block && m_block->OutstandingValues() > 0) {
        std::uint32_t bytes = 0;
        const std::uint8_t* data =
            m_encoder.EncodeChunk(m_block->OutstandingValues(), m_block->Samples(), bytes);
        Append(mp3, data, bytes);
    }
    // Dropping the block before Finish makes a repeated LastChunk code no partial block, and makes
    // a later NextChunk fail.
    m_block.reset();
    std::uint32_t bytes = 0;
    const std::uint8_t* data = m_encoder.Finish(bytes);
    Append(mp3, data, bytes);
}
