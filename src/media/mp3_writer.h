#pragma once

// CMp3Writer turns the PCM sound of an intermediate AVI into a bare MP3 file: the encoder's frames
// one after another, nothing added.

#include "media/avi_reader.h"
#include "media/mp3_chunk_encoder.h"
#include "media/mp3_chunk_spool.h"
#include "media/output_file.h"
#include "media/pump_events.h"

#include <cstdint>
#include <memory>
#include <string>

class CMp3Writer {
public:
    // Opens the intermediate AVI and creates (or truncates) the output file.
    CMp3Writer(const std::string& aviPath, const std::string& outputPath);
    // Closes the output and the source, and any open encoder stream. Deleting a failed output is
    // the caller's job.
    ~CMp3Writer();
    CMp3Writer(const CMp3Writer&) = delete;
    CMp3Writer& operator=(const CMp3Writer&) = delete;

    // True when the whole sound was encoded and written. The values describe the PCM of the AVI
    // (16-bit, 2 channels when Stereo) and choose the MP3. pumpEvents runs every 100000 bytes of
    // PCM read; its true result stops the conversion with false. A short write fails it too.
    bool Convert(bool Stereo, std::int32_t SampleRate, std::int32_t BitRate,
                 const PumpEvents& pumpEvents);

    // Before Convert: the MP3 frames are taken from preEncoded (coded while the render ran, and
    // kept alive by the caller until the conversion ends) instead of being coded from the PCM,
    // when they stand for the intermediate's sound chunks; otherwise the conversion codes them
    // itself. The file is the same either way.
    void TakeSoundFrom(Mp3ChunkSpool& preEncoded);

    std::unique_ptr<CAviFile> pAviFile;

private:
    OutputFile m_output;
    Mp3ChunkEncoder m_encoder;
    Mp3ChunkSpool* m_preEncoded = nullptr;
};
