#pragma once

// Where the streams of a file really end, for files whose container does not say: a raw stream
// (H.264, MPEG video) has no length at all, an AVI whose RIFF size is unknown (0xFFFFFFFF, as
// some recorders leave it) has none that libavformat trusts, and others only have a guess from
// the bit rate. The packets are read to the end without decoding them, which costs little next
// to the decoding of a conversion.

#include <string>
#include <vector>

struct AVFormatContext;

namespace av {

// Whether the file's length is unknown or only guessed from its bit rate.
bool LengthIsUnknown(const AVFormatContext* format);

// The end of each stream of the file at path, in seconds from the file's start (its first
// timestamp), by the stream's index; 0 for a stream without timestamps. Empty when the file
// cannot be read.
std::vector<double> MeasureStreamEnds(const std::string& path);

} // namespace av
