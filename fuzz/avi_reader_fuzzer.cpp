// libFuzzer target: CAviFile::Open on arbitrary bytes, then both cursors to the end in an order
// the input chooses. Any crash, hang, out-of-bounds access or outsized allocation is a finding.

#include "media/avi_reader.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CAviFile f(MakeMemorySource(std::vector<std::uint8_t>(data, data + size)));
    if (!f.Open()) {
        return 0;
    }
    // The last byte picks the interleaving of the two cursors.
    const std::uint8_t pattern = size > 0 ? data[size - 1] : 0;
    bool videoDone = false;
    bool audioDone = false;
    for (unsigned step = 0; !videoDone || !audioDone; ++step) {
        std::uint32_t chunkSize = 0;
        if (!videoDone && ((pattern >> (step % 8)) & 1)) {
            bool compressed = false;
            const std::uint8_t* p = f.ReadVideoChunk(chunkSize, compressed);
            videoDone = p == nullptr;
            if (p != nullptr && chunkSize > 0) {
                // Touch the first and last bytes, pad included, as a copier would.
                volatile std::uint8_t sink = p[0] ^ p[chunkSize - 1 + (chunkSize & 1)];
                (void)sink;
            }
            (void)f.LastVideoChunkIsKey();
        } else if (!audioDone) {
            const std::uint8_t* p = f.ReadAudioChunk(chunkSize);
            audioDone = p == nullptr;
            if (p != nullptr && chunkSize > 0) {
                volatile std::uint8_t sink = p[0] ^ p[chunkSize - 1 + (chunkSize & 1)];
                (void)sink;
            }
        } else {
            bool compressed = false;
            videoDone = f.ReadVideoChunk(chunkSize, compressed) == nullptr;
        }
    }
    return 0;
}
