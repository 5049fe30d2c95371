#pragma once

// What both writers share: the intermediate AVI they read, the output they write, and where
// the sound's MP3 chunks come from (coded while the render ran, or by their own encoder).

#include "media/avi_reader.h"
#include "media/mp3_chunk_encoder.h"
#include "media/mp3_chunk_source.h"
#include "media/mp3_chunk_spool.h"
#include "media/output_file.h"

#include <cstdint>
#include <memory>
#include <string>

class IntermediateWriter {
public:
    // Opens the intermediate AVI (nothing parsed yet) and creates (or truncates) the output.
    IntermediateWriter(const std::string& aviPath, const std::string& outputPath);
    // Closes the output and the source, and any open encoder stream. Deleting a failed output is
    // the caller's job.
    ~IntermediateWriter();
    IntermediateWriter(const IntermediateWriter&) = delete;
    IntermediateWriter& operator=(const IntermediateWriter&) = delete;

    // Before the writing: the MP3 chunks are taken from preEncoded (coded while the render ran,
    // and kept alive by the caller until the writing ends) instead of being coded from the PCM,
    // when they stand for the intermediate's sound chunks; otherwise the writer codes them
    // itself. The file is the same either way.
    void TakeSoundFrom(Mp3ChunkSpool& preEncoded);

    std::unique_ptr<CAviFile> pAviFile;

protected:
    // Starts the writing: the output was created, the intermediate opens with chunk counts that
    // cover all of it, and its sound's MP3 chunks can be had. The values describe the PCM of the
    // intermediate (16-bit, 2 channels when Stereo) and choose the MP3; the encoder is opened
    // only when it is needed, so sound coded in advance needs no encoder module. Returns where
    // the chunks come from, or null when the writing cannot start.
    Mp3ChunkSource* StartWithSound(bool Stereo, std::int32_t SampleRate, std::int32_t BitRate);

    OutputFile m_output;

private:
    Mp3ChunkEncoder m_encoder;
    Mp3ChunkSpool* m_preEncoded = nullptr;
};
