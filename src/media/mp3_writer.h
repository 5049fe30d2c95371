#pragma once

// CMp3Writer turns the PCM sound of an intermediate AVI into a bare MP3 file: the encoder's frames
// one after another, nothing added.

#include "media/intermediate_writer.h"
#include "media/pump_events.h"

#include <cstdint>

class CMp3Writer : public IntermediateWriter {
public:
    using IntermediateWriter::IntermediateWriter;

    // True when the whole sound was encoded and written. The values describe the PCM of the AVI
    // (16-bit, 2 channels when Stereo) and choose the MP3. pumpEvents runs every 100000 bytes of
    // PCM read; its true result stops the conversion with false. A short write fails it too.
    bool Convert(bool Stereo, std::int32_t SampleRate, std::int32_t BitRate,
                 const PumpEvents& pumpEvents);
};
