#pragma once

// Checks of the files the converter writes, by independent readers: ffprobe for the streams,
// ffmpeg, GStreamer and MPlayer decoding the whole file.

#include <string>
#include <vector>

namespace pvtest {

struct StreamInfo {
    std::string codecType; // "video" or "audio"
    std::string codecName;
    std::string codecTag; // FourCC as ffprobe spells it
    int width = 0;
    int height = 0;
    double frameRate = 0;
    int channels = 0;
    int sampleRate = 0;
    long bitRate = 0;
};

std::vector<StreamInfo> ProbeStreams(const std::string& path);

// Length of the container in seconds as ffprobe reports it.
double ProbeDuration(const std::string& path);

// The bit rate the picture really has, in kbit/s: the sizes of its packets over the container's
// length (0 when there is no picture).
double VideoKbitPerSecond(const std::string& path);

// Adds a test failure for every reader that cannot decode the file to its end without errors.
void ExpectReadableByEveryone(const std::string& path);

// Adds a test failure unless the AVI (picture and sound) plays to its end as a phone reads it: in
// order through a pipe, demultiplexed into queues of about one second per stream, both streams
// decoded and consumed in real time (so it takes as long as the clip). A file whose streams lie far
// apart in file order never starts: one queue fills while the other stream's sink waits.
void ExpectPlaysWhenStreamed(const std::string& path);

// Seconds of silence at the start of the file's sound (0 when it starts with sound).
double LeadingSilence(const std::string& path);

// The pitch of the file's sound in Hz, from its zero crossings over one second from `from`
// seconds, as ffmpeg decodes it (0 when there is no sound there). For telling sine tones apart.
double TonePitch(const std::string& path, double from = 0.5);

} // namespace pvtest
