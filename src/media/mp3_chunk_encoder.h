#pragma once

// The sound coded to MP3 one source chunk at a time: the chunk's PCM is gathered into whole
// encoder blocks, and the MP3 bytes of the blocks it completes belong to that chunk (none when it
// completes none); the partial last block and the encoder's final frames make the last chunk.
// Single-threaded, like the encoder it owns.

#include "media/mp3_chunk_source.h"
#include "media/mp3_enc.h"
#include "media/pcm_block.h"

#include <cstdint>
#include <optional>
#include <vector>

class Mp3ChunkEncoder : public Mp3ChunkSource {
public:
    // Opens the encoder stream (the module must be loaded); false when the encoder refuses.
    bool Open(bool Stereo, std::int32_t SampleRate, std::int32_t BitRate);

    // False when an encoder call on a full block fails.
    bool NextChunk(const std::uint8_t* pcm, std::uint32_t size,
                   std::vector<std::uint8_t>& mp3) override;
    // Closes the stream. A failed partial block loses only its own frames, a failed finish only
    // the encoder's last frames.
    void LastChunk(std::vector<std::uint8_t>& mp3) override;

private:
    CMp3Enc m_encoder;
    std::optional<PcmBlock> m_block;
};
