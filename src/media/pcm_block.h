#pragma once

// The PCM gathering of the MP3 coding (Mp3ChunkEncoder): source chunks of any size are collected
// into blocks of exactly NeedSoundBytes (one full encoder call), one block reused throughout.

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <cstring>
#include <vector>

class PcmBlock {
public:
    explicit PcmBlock(std::uint32_t needSoundBytes)
        : NeedSoundBytes(needSoundBytes), m_samples((needSoundBytes + 1) / 2) {}

    // Adds size bytes; each time the block fills, calls full(values, pcm) with the block's
    // NeedSoundBytes / 2 values and empties it. Stops with false when full returns false.
    template <typename Full>
    bool Gather(const std::uint8_t* data, std::uint32_t size, Full&& full) {
        auto* block = reinterpret_cast<std::uint8_t*>(m_samples.data());
        while (size > 0) {
            const std::uint32_t n = std::min(size, NeedSoundBytes - OutstandingSoundBytes);
            std::memcpy(block + OutstandingSoundBytes, data, n);
            OutstandingSoundBytes += n;
            assert(OutstandingSoundBytes <= NeedSoundBytes &&
                   "OutstandingSoundBytes <= NeedSoundBytes");
            data += n;
            size -= n;
            if (OutstandingSoundBytes == NeedSoundBytes) {
                OutstandingSoundBytes = 0;
                if (!full(NeedSoundBytes / 2, m_samples.data())) {
                    return false;
                }
            }
        }
        return true;
    }

    // The values of a partly filled last block.
    std::uint32_t OutstandingValues() const { return OutstandingSoundBytes / 2; }
    const std::int16_t* Samples() const { return m_samples.data(); }

    const std::uint32_t NeedSoundBytes;
    std::uint32_t OutstandingSoundBytes = 0;

private:
    std::vector<std::int16_t> m_samples;
};
