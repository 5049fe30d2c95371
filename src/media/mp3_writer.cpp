/*
 * Converts by reading each PCM audio chunk from the intermediate in order and passing it to the
 * Mp3ChunkSource chosen by StartWithSound. The MP3 bytes that each chunk yields are written
 * through a buffered output file. After the last chunk, the source's tail is written and the
 * buffer flushed. A failed read, write, source call or cancellation returns false at once.
 */
#include "media/mp3_writer.h"

#include "media/buff_file.h"
#include "media/progress_step.h"

#include <vector>

bool CMp3Writer::Convert(bool Stereo, std::int32_t SampleRate, std::int32_t BitRate,
                         const PumpEvents& pumpEvents) {
    Mp3ChunkSource* sound = StartWithSound(Stereo, SampleRate, BitRate);
    if (sound == nullptr) {
        return false;
    }
    std::unique_ptr<CBuffFile> out =
        CBuffFile::NewBuffFile(m_output.Handle(), BuffFileWrite, OutputBufferSize);
    if (!out) {
        return false;
    }
    // Every byte the encoder returns goes out unchanged; a short write (a full disk) fails the
    // conversion rather than leaving a truncated file reported as complete.
    std::vector<std::uint8_t> mp3;
    mp3.reserve(32000);
    auto write = [&] {
        const auto bytes = static_cast<std::int32_t>(mp3.size());
        const bool written = bytes == 0 || out->Write(mp3.data(), bytes) == bytes;
        mp3.clear();
        return written;
    };

    ProgressStep progress(pumpEvents);
    const std::int32_t chunks = pAviFile->NumAudioChunks;
    std::int64_t bytesRead = 0;
    for (std::int32_t i = 0; i < chunks; ++i) {
        std::uint32_t size = 0;
        const std::uint8_t* data = pAviFile->ReadAudioChunk(size);
        if (data == nullptr) {
            return false;
        }
        bytesRead += size;
        // The fraction is computed only when asked for: for example, chunk 50 of 200 reports 0.25.
        if (!progress.Advance(bytesRead, [&] { return static_cast<double>(i) / chunks; })) {
            return false;
        }
        if (!sound->NextChunk(data, size, mp3) || !write()) {
            return false;
        }
    }
    // Called even after zero chunks, so an empty sound still gets whatever the source holds at its
    // end.
    sound->LastChunk(mp3);
    if (!write()) {
        return false;
    }
    const bool flushed = out->Flush() == 0;
    out.reset();
    return flushed;
}
