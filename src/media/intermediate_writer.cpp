#include "media/intermediate_writer.h"

IntermediateWriter::IntermediateWriter(const std::string& aviPath, const std::string& outputPath)
    : pAviFile(std::make_unique<CAviFile>(aviPath)), m_output(outputPath) {}

IntermediateWriter::~IntermediateWriter() = default;

void IntermediateWriter::TakeSoundFrom(Mp3ChunkSpool& preEncoded) {
    m_preEncoded = &preEncoded;
}

Mp3ChunkSource* IntermediateWriter::StartWithSound(bool Stereo, std::int32_t SampleRate,
                                                   std::int32_t BitRate) {
    if (pAviFile == nullptr || m_output.Handle() < 0) {
        return nullptr;
    }
    const auto openEncoder = [&] { return m_encoder.Open(Stereo, SampleRate, BitRate); };
    if ((m_preEncoded == nullptr && !openEncoder()) || !pAviFile->Open()) {
        return nullptr;
    }
    // Counts that miss the later RIFF forms of a long file would leave their sound and pictures
    // out: refuse rather than write a shortened file as if it were complete.
    if (!pAviFile->CountsCoverEveryForm) {
        return nullptr;
    }
    if (m_preEncoded == nullptr) {
        return &m_encoder;
    }
    if (m_preEncoded->Covers(*pAviFile)) {
        return m_preEncoded;
    }
    return openEncoder() ? &m_encoder : nullptr;
}
