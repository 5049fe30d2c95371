#pragma once

// How many threads a source's video decoder gets. The render reads pictures on one thread and
// fits and encodes them on another, so a decoder with threads of its own competes with the
// encoder for the cores, and pays for its threads in CPU time (about 15 % for H.264's frame
// threads). A source that decodes about as fast as its pictures are encoded is read best on one
// thread; one that decodes slower (large pictures, a high bit rate, a small phone screen) needs
// the decoder's threads: a thread more than there are cores for one that works on several
// pictures at once, one per core for one that only splits a picture into slices.

#include <cstdint>

extern "C" {
#include <libavcodec/avcodec.h>
}

// The pictures the render makes from the source.
struct OutputPictures {
    int width = 0;
    int height = 0;
    double fps = 0;
};

// What is known of the source's video before decoding.
struct SourcePictures {
    AVCodecID codec = AV_CODEC_ID_NONE;
    bool frameThreads = false; // the decoder can work on several pictures at once
    int width = 0;
    int height = 0;
    double fps = 0;
    std::int64_t bitRate = 0; // bits per second; 0 when unknown
};

int DecodingThreads(const SourcePictures& source, const OutputPictures& output, unsigned cores);
