#pragma once

// CAviWriter remuxes an intermediate AVI (MPEG-4 video, 16-bit PCM) into the final AVI: the video
// chunks copied untouched as stream 0, the PCM coded to MP3 as stream 1 (here, or while the render
// ran), interleaved, with an
// OpenDML standard index per stream in a header written last over a zero-filled placeholder.

#include "media/avi_reader.h"
#include "media/mp3_chunk_encoder.h"
#include "media/mp3_chunk_spool.h"
#include "media/output_file.h"
#include "media/pump_events.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Length in bytes of the MPEG audio frame whose 4 header bytes, read big-endian, are h; 0 for an
// invalid or free-format header.
std::uint32_t MpegFrameLength(std::uint32_t h);

class CAviWriter {
public:
    // Opens the intermediate AVI (nothing parsed yet) and creates (or truncates) the output.
    CAviWriter(const std::string& aviPath, const std::string& outputPath);
    // Closes the output and the source, and any open encoder stream. Deleting a failed output is
    // the caller's job.
    ~CAviWriter();
    CAviWriter(const CAviWriter&) = delete;
    CAviWriter& operator=(const CAviWriter&) = delete;

    // True when the complete file was written. The values describe the PCM of the intermediate
    // (16-bit, 2 channels when Stereo) and choose the MP3. pumpEvents runs every 100000 bytes
    // processed; its true result stops the remux with false. Any short write fails it.
    bool Remux(bool Stereo, std::int32_t SampleRate, std::int32_t BitRate,
               const PumpEvents& pumpEvents);

    // Before Remux: its MP3 chunks are taken from preEncoded (coded while the render ran, and
    // kept alive by the caller until the remux ends) instead of being coded from the PCM, when
    // they stand for the intermediate's sound chunks; otherwise the remux codes them itself. The
    // file is the same either way.
    void TakeSoundFrom(Mp3ChunkSpool& preEncoded);

    std::unique_ptr<CAviFile> pAviFile;

private:
    class Session;

    OutputFile m_output;
    Mp3ChunkEncoder m_encoder;
    Mp3ChunkSpool* m_preEncoded = nullptr;
};
