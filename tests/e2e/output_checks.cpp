/*
 * Runs ffprobe, ffmpeg, GStreamer and MPlayer as outside commands through RunCommand, then turns
 * their text output into numbers or gtest expectations about a converted file. ProbeStreams parses
 * ffprobe's compact output into StreamInfo records. ProbeDuration reads the container length, and
 * VideoKbitPerSecond and ExpectPlaysWhenStreamed both use it. The Expect functions add non-fatal
 * failures instead of returning a result, so a test keeps running after one reader fails.
 * LeadingSilence and TonePitch measure decoded sound and return 0 when there is nothing to
 * measure.
 */
#include "output_checks.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace pvtest {

namespace {

// Turns ffprobe's rate text into a number: "30000/1001" gives about 29.97 and a plain "25" gives
// 25. A zero denominator, as in "0/0", gives 0 instead of a division by zero.
double ParseRate(const std::string& text) {
    const auto slash = text.find('/');
    if (slash == std::string::npos) {
        return std::atof(text.c_str());
    }
    const double den = std::atof(text.c_str() + slash + 1);
    return den == 0 ? 0 : std::atof(text.substr(0, slash).c_str()) / den;
}

} // namespace

// With compact=p=0 each stream comes out as one line of "key=value" fields split by '|', for
// example "codec_type=video|codec_name=h264|width=640|...", with no section prefix. A failing
// ffprobe records a failure, but whatever it printed is still parsed.
std::vector<StreamInfo> ProbeStreams(const std::string& path) {
    const CommandResult r = RunCommand(
        "ffprobe -v error -show_entries "
        "stream=codec_type,codec_name,codec_tag_string,width,height,avg_frame_rate,channels,"
        "sample_rate,bit_rate -of compact=p=0 " +
        Quote(path));
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::vector<StreamInfo> streams;
    std::istringstream lines(r.output);
    std::string line;
    while (std::getline(lines, line)) {
        StreamInfo s;
        std::istringstream fields(line);
        std::string field;
        while (std::getline(fields, field, '|')) {
            const auto eq = field.find('=');
            // Fields without '=' cannot be split into key and value, so they are skipped.
            if (eq == std::string::npos) {
                continue;
            }
            // The split is made at the first '=', so any later '=' stays part of the value.
            const std::string key = field.substr(0, eq), value = field.substr(eq + 1);
            if (key == "codec_type") {
                s.codecType = value;
            } else if (key == "codec_name") {
                s.codecName = value;
            } else if (key == "codec_tag_string") {
                s.codecTag = value;
            } else if (key == "width") {
                // atoi gives 0 for text such as "N/A", which ffprobe prints for fields that do not
                // apply to the stream, like the width of an audio stream.
                s.width = std::atoi(value.c_str());
            } else if (key == "height") {
                s.height = std::atoi(value.c_str());
            } else if (key == "avg_frame_rate") {
                s.frameRate = ParseRate(value);
            } else if (key == "channels") {
                s.channels = std::atoi(value.c_str());
            } else if (key == "sample_rate") {
                s.sampleRate = std::atoi(value.c_str());
            } else if (key == "bit_rate") {
                s.bitRate = std::atol(value.c_str());
            }
        }
        // Lines with no codec_type, such as stray text, are dropped, so only real streams are
        // returned.
        if (!s.codecType.empty()) {
            streams.push_back(s);
        }
    }
    return streams;
}

// nw=1 and nk=1 leave a bare number such as "12.040000". The exit code is not checked: on failure,
// or on "N/A", atof returns 0.
double ProbeDuration(const std::string& path) {
    const CommandResult r = RunCommand(
        "ffprobe -v error -show_entries format=duration -of default=nw=1:nk=1 " + Quote(path));
    return std::atof(r.output.c_str());
}

void ExpectReadableByEveryone(const std::string& path) {
    const CommandResult ffmpeg =
        RunCommand("ffmpeg -nostdin -v error -i " + Quote(path) + " -f null -");
    EXPECT_EQ(ffmpeg.exitCode, 0) << path << ": " << ffmpeg.output;
    EXPECT_EQ(ffmpeg.output, "") << path << ": ffmpeg reports errors";

    const CommandResult gst =
        RunCommand("gst-launch-1.0 -q playbin uri=" + Quote("file://" + path) +
                   " video-sink='fakesink sync=false' audio-sink='fakesink sync=false'");
    EXPECT_EQ(gst.exitCode, 0) << path << ": GStreamer: " << gst.output;
    EXPECT_EQ(gst.output.find("ERROR"), std::string::npos) << path << ": " << gst.output;

    const CommandResult mplayer = RunCommand("mplayer -nolirc -noconfig all -benchmark -vo null "
                                             "-ao null " +
                                             Quote(path) + " </dev/null");
    EXPECT_NE(mplayer.output.find("Exiting... (End of file)"), std::string::npos)
        << path << ": MPlayer: " << mplayer.output;
}

void ExpectPlaysWhenStreamed(const std::string& path) {
    // GStreamer's AVI demultiplexer, fed through a pipe, starts on the chunks only with the block
    // after the one that completes the header, and drops what it holds at the end of the stream:
    // a whole file of two of fdsrc's 4096-byte blocks never plays, whatever its layout. Such a
    // tiny file goes through in smaller blocks.
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // Example: a 6000-byte file is at most 8192 bytes and is read in 512-byte blocks. If file_size
    // fails, fdsrc keeps its default block size.
    const std::string blocks = !ec && size <= 2 * 4096 ? " blocksize=512" : "";
    // A file that stalls stays in PREROLLING for ever; the clip's length and a margin end it.
    const auto limit = static_cast<int>(ProbeDuration(path) * 2) + 30;
    // cat feeds the file in order into fdsrc's standard input. The exit code is the one from the
    // last command of the pipe, timeout. Each demuxer pad goes through its own queue and decodebin
    // to a fakesink that plays in real time.
    const CommandResult r = RunCommand(
        "cat " + Quote(path) + " | timeout " + std::to_string(limit) + " gst-launch-1.0 fdsrc" +
        blocks +
        " ! avidemux name=d d.video_0 ! queue ! decodebin ! fakesink sync=true d.audio_0 ! queue "
        "! decodebin ! fakesink sync=true");
    EXPECT_EQ(r.exitCode, 0) << path << ": " << r.output;
    // Without -q, gst-launch reports end of stream with this message, so its absence means
    // playback stalled or broke off.
    EXPECT_NE(r.output.find("Got EOS from element"), std::string::npos)
        << path << " does not play to its end when streamed: " << r.output;
}

// silencedetect logs to stderr, so 2>&1 brings its lines into the output that is searched. Sound
// below -40 dB that lasts at least 0.05 s counts as silence.
double LeadingSilence(const std::string& path) {
    const CommandResult r = RunCommand("ffmpeg -nostdin -hide_banner -i " + Quote(path) +
                                       " -map 0:a -af silencedetect=n=-40dB:d=0.05 -f null - 2>&1");
    // A silence that starts at 0 and ends later is the leading silence.
    const auto start = r.output.find("silence_start: 0");
    if (start == std::string::npos) {
        return 0;
    }
    // Silence that lasts to the end of the file has no silence_end, and this case gives 0.
    const auto end = r.output.find("silence_end: ", start);
    if (end == std::string::npos) {
        return 0;
    }
    // 13 is the length of "silence_end: ". Example: "silence_end: 0.48 | silence_duration: 0.48"
    // gives 0.48, because atof stops at the space.
    return std::atof(r.output.c_str() + end + 13);
}

// The sound is decoded into scratch as one second of mono, 16 kHz, signed 16-bit little-endian
// samples. If the file ends sooner, fewer samples come back and the division below scales to
// match.
double TonePitch(const std::string& path, double from) {
    constexpr int kRate = 16000;
    const TempDir scratch;
    const std::string raw = scratch.file("sound.raw");
    if (!Ffmpeg("-ss " + std::to_string(from) + " -i " + Quote(path) +
                " -t 1 -map 0:a:0 -ac 1 -ar " + std::to_string(kRate) + " -f s16le " +
                Quote(raw))) {
        // This is reached when ffmpeg fails, for example when the file has no sound stream.
        return 0;
    }
    const std::string pcm = ReadFileBytes(raw);
    int crossings = 0;
    bool wasPositive = false;
    std::size_t samples = pcm.size() / 2;
    for (std::size_t i = 0; i < samples; ++i) {
        // The sample is built from its two little-endian bytes by hand, so the result does not
        // depend on the host's byte order.
        const auto sample =
            static_cast<std::int16_t>(static_cast<unsigned char>(pcm[2 * i]) |
                                      (static_cast<unsigned char>(pcm[2 * i + 1]) << 8));
        // Zero counts as not positive, so a run of zeros is one side of a crossing.
        const bool positive = sample > 0;
        if (i > 0 && positive != wasPositive) {
            ++crossings;
        }
        wasPositive = positive;
    }
    // A cycle changes sign twice. Example: a 440 Hz tone over 16000 samples gives about 880
    // changes, and 880 / 2 / 1 s = 440 Hz.
    return samples > 0 ? crossings / 2.0 / (static_cast<double>(samples) / kRate) : 0;
}

// csv=p=0 prints one packet size per line, for the first video stream only.
double VideoKbitPerSecond(const std::string& path) {
    const CommandResult r = RunCommand("ffprobe -v error -select_streams v:0 -show_entries "
                                       "packet=size -of csv=p=0 " +
                                       Quote(path));
    EXPECT_EQ(r.exitCode, 0) << r.output;
    std::istringstream sizes(r.output);
    double bytes = 0;
    // Reading stops at the first token that is not a number. With no video packets the sum stays
    // 0.
    for (double size = 0; sizes >> size;) {
        bytes += size;
    }
    const double seconds = ProbeDuration(path);
    // Example: 1,500,000 bytes over 10 s is 12,000,000 bits, which gives 1200 kbit/s. A zero or
    // unreadable duration gives 0.
    return seconds > 0 ? bytes * 8 / 1000 / seconds : 0;
}

} // namespace pvtest
