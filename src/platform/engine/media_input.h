#pragma once

// Opening a source for decoding: the demuxer with an interrupt that a stop request trips, and a
// decoder for one of its streams with frame threads.

#include "platform/av/av_handles.h"
#include "platform/engine/decoding_threads.h"
#include "platform/result/result_code.h"

#include <atomic>
#include <functional>
#include <string>

struct MediaInput {
    av::InputContext format;
    av::CodecContext decoder;
    int streamIndex = -1;
    double originSeconds = 0; // the file's start time: media time 0

    // Seconds of media time for a timestamp of the stream.
    double SecondsOf(std::int64_t ts) const;
    // Seeks so that decoding starts at the key frame at or before mediaTime (no seek near 0).
    void SeekBefore(double mediaTime);
};

// Opens a source's container alone (a file, or a DVD title by its source name), its streams
// listed. On failure `error` says why.
ResultCode OpenSourceFormat(const std::string& path, av::InputContext& format, std::string& error);

// Opens path and a decoder for one of its streams of the given type: `wantedStream` (an index)
// when it is 0 or more, else for video the best one and for sound the source's default
// (DefaultSoundStream). `stop`, when set, aborts blocking reads. A video decoder gets its threads
// by what `output` asks of it. On failure `error` says why.
ResultCode OpenMediaInput(const std::string& path, AVMediaType type, const std::atomic<bool>* stop,
                          MediaInput& input, std::string& error, const OutputPictures& output = {},
                          int wantedStream = -1);

// Reads packets of the input's stream and decodes them. Returns result::Ok with a frame,
// result::False at the end of the stream, a failure when the source cannot be read or when the
// stream yields nothing decodable for a long stretch (error names the stream and the time).
// Packets that cannot be decoded are passed over: the readers fill their time (silence, the last
// good picture), as players do.
class FrameDecoder {
public:
    explicit FrameDecoder(MediaInput& input) : m_input(input) {}
    ResultCode Next(AVFrame* frame, std::string& error);

    // When set, a packet whose picture is not wanted (by its time in seconds) is decoded only
    // if other pictures refer to it: the decoder skips it when nothing depends on it.
    void SetWanted(std::function<bool(double seconds)> wanted) { m_wanted = std::move(wanted); }

private:
    MediaInput& m_input;
    av::Packet m_packet = av::MakePacket();
    // Why the stream cannot be decoded from the start of the failures in a row.
    std::string FailureText(int code) const;

    bool m_flushed = false;
    int m_failures = 0;        // decoder refusals since the last frame
    double m_badSince = -1;    // media time of the first of them; -1 when none
    double m_lastPacketAt = 0; // media time of the last packet sent
    std::function<bool(double)> m_wanted;
};
