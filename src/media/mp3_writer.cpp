#include "media/mp3_writer.h"

#include "media/buff_file.h"
#include "media/pcm_block.h"
#include "media/progress_step.h"
#include "media/writer_start.h"

CMp3Writer::CMp3Writer(const std::string& aviPath, const std::string& outputPath)
    : pAviFile(std::make_unique<CAviFile>(aviPath)), m_output(outputPath) {}

CMp3Writer::~CMp3Writer() = default;

bool CMp3Writer::Convert(bool Stereo, std::int32_t SampleRate, std::int32_t BitRate,
                         const PumpEvents& pumpEvents) {
    if (!StartFromIntermediate(pAviFile.get(), m_output,
                               [&] { return m_encoder.Init(Stereo, SampleRate, BitRate); })) {
        return false;
    }
    std::unique_ptr<CBuffFile> out =
        CBuffFile::NewBuffFile(m_output.Handle(), BuffFileWrite, OutputBufferSize);
    if (!out) {
        return false;
    }
    // Every byte the encoder returns goes out unchanged; a short write (a full disk) fails the
    // conversion rather than leaving a truncated file reported as complete.
    auto write = [&](const std::uint8_t* data, std::uint32_t bytes) {
        return data != nullptr &&
               (bytes == 0 || out->Write(data, static_cast<std::int32_t>(bytes)) ==
                                  static_cast<std::int32_t>(bytes));
    };
    auto encode = [&](std::uint32_t values, const std::int16_t* pcm) {
        std::uint32_t bytes = 0;
        const std::uint8_t* mp3 = m_encoder.EncodeChunk(values, pcm, bytes);
        return write(mp3, bytes);
    };

    PcmBlock block(m_encoder.NeedSoundBytes());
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
        if (!progress.Advance(bytesRead, [&] { return static_cast<double>(i) / chunks; })) {
            return false;
        }
        if (!block.Gather(data, size, encode)) {
            return false;
        }
    }
    if (block.OutstandingValues() > 0) {
        // A failed last partial block only loses its own frames.
        std::uint32_t bytes = 0;
        const std::uint8_t* mp3 =
            m_encoder.EncodeChunk(block.OutstandingValues(), block.Samples(), bytes);
        if (mp3 != nullptr && !write(mp3, bytes)) {
            return false;
        }
    }
    std::uint32_t bytes = 0;
    const std::uint8_t* mp3 = m_encoder.Finish(bytes);
    if (mp3 != nullptr && !write(mp3, bytes)) {
        return false;
    }
    const bool flushed = out->Flush() == 0;
    out.reset();
    return flushed;
}
