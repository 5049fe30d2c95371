/*
 * Builds the bytes of hand-made RIFF and AVI files, and runs external readers on written files to
 * report what they find. RiffWriter appends everything to one string and keeps a stack of the
 * offsets of open lists' size fields, so each Begin must be closed by an End in nested order. The
 * header helpers return chunk payloads to pass to Chunk. The probing helpers run ffprobe, ffmpeg,
 * gst-launch-1.0 and mplayer through RunCommand and parse their text output; unusable output gives
 * zero, an empty list or a recorded test failure rather than an exception.
 */
#include "media_test_support.h"

#include "clip_maker.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

namespace mediatest {

RiffWriter& RiffWriter::Raw(const void* data, std::size_t size) {
    m_bytes.append(static_cast<const char*>(data), size);
    return *this;
}

RiffWriter& RiffWriter::U32(std::uint32_t value) {
    return Raw(&value, 4);
}
RiffWriter& RiffWriter::U16(std::uint16_t value) {
    return Raw(&value, 2);
}
RiffWriter& RiffWriter::Id(const char* id) {
    return Raw(id, 4);
}

// The size field counts the payload alone; a zero pad byte follows an odd payload so the next
// chunk starts at an even offset, e.g. a 5-byte payload takes 8 + 5 + 1 = 14 bytes.
RiffWriter& RiffWriter::Chunk(const char* id, const std::string& data) {
    Id(id).U32(static_cast<std::uint32_t>(data.size())).Raw(data.data(), data.size());
    if (data.size() % 2 != 0) {
        m_bytes.push_back('\0');
    }
    return *this;
}

// The pushed offset is that of the size field, written as 0 for now; the type id after it counts
// toward the list's size.
RiffWriter& RiffWriter::Begin(const char* id, const char* type) {
    Id(id);
    m_open.push_back(m_bytes.size());
    return U32(0).Id(type);
}

// Closes the list begun most recently and must follow a matching Begin. The size is everything
// after the size field, e.g. a list holding only its type id gets 4.
RiffWriter& RiffWriter::End() {
    const std::size_t at = m_open.back();
    m_open.pop_back();
    Patch32(at, static_cast<std::uint32_t>(m_bytes.size() - at - 4));
    return *this;
}

// Overwrites four bytes already written, so at + 4 must not pass the current size.
void RiffWriter::Patch32(std::size_t at, std::uint32_t value) {
    std::memcpy(m_bytes.data() + at, &value, 4);
}

std::string Le32(std::uint32_t value) {
    return std::string(reinterpret_cast<char*>(&value), 4);
}

// Fourteen words, 56 bytes: 80000 first, flags fourth, the frame total fifth, the stream count
// seventh, 16 and 16 ninth and tenth, and zero in all the others.
std::string MainHeaderBytes(std::uint32_t totalFrames, std::uint32_t flags, std::uint32_t streams) {
    std::uint32_t h[14] = {80000, 0, 0, flags, totalFrames, 0, streams, 0, 16, 16, 0, 0, 0, 0};
    return std::string(reinterpret_cast<char*>(h), sizeof h);
}

std::string StreamHeaderBytes(const char* type, std::uint32_t suggestedBufferSize,
                              std::uint32_t scale, std::uint32_t rate) {
    // 56 bytes, all zero except the four-character type at offset 0, scale at 20, rate at 24 and
    // the suggested buffer size at 36.
    std::string s(56, '\0');
    std::memcpy(s.data(), type, 4);
    std::memcpy(s.data() + 20, &scale, 4);
    std::memcpy(s.data() + 24, &rate, 4);
    std::memcpy(s.data() + 36, &suggestedBufferSize, 4);
    return s;
}

std::string BitmapInfoBytes(std::uint32_t width, std::uint32_t height) {
    std::uint32_t b[10] = {40, width, height, 0x00180001u, 0x44495658u, 0, 0, 0, 0, 0};
    return std::string(reinterpret_cast<char*>(b), sizeof b);
}

// Sixteen bytes in the WAVE format layout: tag 1 for PCM, then channels, rate, bytes per second
// and block size worked out for 16-bit samples, then the bit depth; e.g. stereo at 32000 Hz gives
// 128000 bytes a second and 4-byte blocks.
std::string PcmFormatBytes(int channels, int sampleRate) {
    RiffWriter w;
    w.U16(1).U16(static_cast<std::uint16_t>(channels)).U32(static_cast<std::uint32_t>(sampleRate));
    w.U32(static_cast<std::uint32_t>(sampleRate * channels * 2))
        .U16(static_cast<std::uint16_t>(channels * 2));
    w.U16(16);
    return w.Bytes();
}

// Every intermediate runs at 12.5 frames per second with a 300k video bit rate and the given
// key-frame interval; the caller's extra options come just before "-f avi".
bool MakeIntermediate(const std::string& path, const Intermediate& o) {
    const pvtest::ClipSpec shape{.seconds = o.seconds,
                                 .fps = 12.5,
                                 .width = o.width,
                                 .height = o.height,
                                 .channels = o.stereo ? 2 : 1,
                                 .sampleRate = o.sampleRate,
                                 .extension = "avi",
                                 .videoCodec = o.videoCodec,
                                 .videoOptions = "-b:v 300k -g " + std::to_string(o.gop),
                                 .extra = o.extra + " -f avi"};
    return pvtest::MakeClip(path, shape);
}

std::vector<std::string> ProbeStreams(const std::string& path) {
    const pvtest::CommandResult r = pvtest::RunCommand(
        "ffprobe -v error -show_entries "
        "stream=codec_type,codec_name,width,height,sample_rate,channels -of csv=p=0 " +
        pvtest::Quote(path));
    std::vector<std::string> lines;
    std::istringstream in(r.output);
    for (std::string line; std::getline(in, line);) {
        // Trailing commas, left by entries a stream does not have, are dropped and blank lines are
        // skipped, so an audio stream reads like "mp3,audio,32000,1", as the MP3 test expects.
        while (!line.empty() && line.back() == ',') {
            line.pop_back();
        }
        if (!line.empty()) {
            lines.push_back(line);
        }
    }
    return lines;
}

double ProbeDuration(const std::string& path, const std::string& stream) {
    // The end of the last packet: its time stamp plus its duration.
    const pvtest::CommandResult r = pvtest::RunCommand(
        "ffprobe -v error -select_streams " + stream +
        " -show_entries packet=pts_time,duration_time -of csv=p=0 " + pvtest::Quote(path));
    double end = 0;
    std::istringstream in(r.output);
    // Keeps the largest end over all packets rather than the last line's, so packets out of order
    // cannot shorten it; lines that do not parse are skipped, and a file with no packets gives 0.
    for (std::string line; std::getline(in, line);) {
        double pts = 0, duration = 0;
        char comma = 0;
        std::istringstream fields(line);
        if (fields >> pts >> comma >> duration) {
            end = std::max(end, pts + duration);
        }
    }
    return end;
}

double DecodedSeconds(const std::string& path, const std::string& stream, double frameSeconds) {
    // nb_read_frames is filled only because of -count_frames, and the caller supplies how long one
    // frame lasts.
    const pvtest::CommandResult r = pvtest::RunCommand(
        "ffprobe -v error -count_frames -select_streams " + stream +
        " -show_entries stream=nb_read_frames -of csv=p=0 " + pvtest::Quote(path));
    try {
        return std::stod(r.output) * frameSeconds;
    } catch (const std::exception&) {
        // Output that stod cannot parse records a non-fatal failure and gives 0 seconds.
        ADD_FAILURE() << "no frame count for " << stream << " in " << path << ": " << r.output;
        return 0;
    }
}

std::string CheckWithReaders(const std::string& path, bool avi) {
    std::string complaints;
    const std::string q = pvtest::Quote(path);
    const pvtest::CommandResult decode =
        pvtest::RunCommand("ffmpeg -nostdin -hide_banner -v error -i " + q + " -f null -");
    // With -v error ffmpeg prints only errors, so any output at all counts as a complaint, and so
    // does a non-zero exit.
    if (decode.exitCode != 0 || !decode.output.empty()) {
        complaints += "ffmpeg: " + decode.output + "\n";
    }
    // For an AVI, the demuxer's first video and first audio pads are each queued and decoded; any
    // other file is parsed as a bare MPEG audio stream.
    const std::string pipeline =
        avi ? "filesrc location=" + q +
                  " ! avidemux name=d d.video_0 ! queue ! decodebin ! fakesink d.audio_0 ! queue "
                  "! decodebin ! fakesink"
            : "filesrc location=" + q + " ! mpegaudioparse ! decodebin ! fakesink";
    const pvtest::CommandResult gst = pvtest::RunCommand("gst-launch-1.0 -q " + pipeline);
    if (gst.exitCode != 0 || gst.output.find("ERROR") != std::string::npos) {
        complaints += "gst-launch-1.0: " + gst.output + "\n";
    }
    const pvtest::CommandResult mplayer =
        pvtest::RunCommand("mplayer -nolirc -noconfig all -really-quiet -benchmark -vo null -ao "
                           "pcm:fast:file=/dev/null " +
                           q);
    // The two fragments each match a word whether or not it begins with a capital.
    if (mplayer.exitCode != 0 || mplayer.output.find("rror") != std::string::npos ||
        mplayer.output.find("annot") != std::string::npos) {
        complaints += "mplayer: " + mplayer.output + "\n";
    }
    return complaints;
}

} // namespace mediatest
