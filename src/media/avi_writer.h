#pragma once

// CAviWriter remuxes an intermediate AVI (MPEG-4 video, 16-bit PCM) into the final AVI: the video
// chunks copied untouched as stream 0, the PCM coded to MP3 as stream 1 (here, or while the render
// ran), interleaved, with an
// OpenDML standard index per stream in a header written last over a zero-filled placeholder.

#include "media/intermediate_writer.h"
#include "media/pump_events.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Length in bytes of the MPEG audio frame whose 4 header bytes, read big-endian, are h; 0 for an
// invalid or free-format header.
std::uint32_t MpegFrameLength(std::uint32_t h);

class CAviWriter : public IntermediateWriter {
public:
    using IntermediateWriter::IntermediateWriter;

    // True when the complete file was written. The values describe the PCM of the intermediate
    // (16-bit, 2 channels when Stereo) and choose the MP3. pumpEvents runs every 100000 bytes
    // processed; its true result stops the remux with false. Any short write fails it.
    bool Remux(bool Stereo, std::int32_t SampleRate, std::int32_t BitRate,
               const PumpEvents& pumpEvents);

private:
    class Session;
};
