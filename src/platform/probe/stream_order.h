#pragma once

// The source's own order of its tracks, shared by the track listing and the decoders so that
// "sound track 2" and the default sound are the same stream everywhere.

extern "C" {
#include <libavformat/avformat.h>
}

#include <vector>

// Streams of that type in the source's own order: for an MPEG program stream (a VOB) by stream
// id, since libavformat numbers its streams as they first turn up; elsewhere in the container's
// order. Cover pictures are no video tracks.
std::vector<int> StreamsInSourceOrder(const AVFormatContext& format, AVMediaType type);

// The sound stream to play when the user has not chosen: the one the source flags as the
// default, else the first in the source's own order; -1 without sound.
int DefaultSoundStream(const AVFormatContext& format);
