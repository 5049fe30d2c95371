#pragma once

// Where the writers take the MP3 bytes of their sound chunks from: coded from the intermediate's
// PCM as it goes (Mp3ChunkEncoder), or coded while the render was still running and kept until
// now (Mp3ChunkSpool). Both give the same bytes for the same PCM.

#include <cstdint>
#include <vector>

class Mp3ChunkSource {
public:
    virtual ~Mp3ChunkSource() = default;

    // Appends to mp3 the MP3 bytes that belong to the next source chunk, whose size bytes of
    // 16-bit PCM are at pcm (possibly none). False when they cannot be had.
    virtual bool NextChunk(const std::uint8_t* pcm, std::uint32_t size,
                           std::vector<std::uint8_t>& mp3) = 0;
    // Appends the end of the sound, after the last source chunk: what the encoder still held.
    // What cannot be had is only left out.
    virtual void LastChunk(std::vector<std::uint8_t>& mp3) = 0;
};
