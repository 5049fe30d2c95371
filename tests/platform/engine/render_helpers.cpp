/*
 * Builds test time lines from a PartSpec, drives a RenderEngine to the end of its render, and
 * checks the output with ffmpeg, ffprobe, GStreamer and mplayer. Scratch sets up one process-wide
 * scratch folder on its first call and points XDG_CONFIG_HOME into it, so encoder profiles are
 * read from there. BuildPart adds the video group, when wanted, before the audio group, so video
 * is group 0. RenderTimeline then connects that time line, gives video groups a compressor and
 * audio groups none, runs, and waits with a bound. The decode helpers turn tool output into
 * samples or per-frame values.
 */
#include "render_helpers.h"

#include "platform/encoders/video_compressor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace enginetest {

pvtest::TempDir& Scratch() {
    // The lambda runs only on the first call, and the folder is kept for the life of the process,
    // so every test in the suite shares it.
    static pvtest::TempDir* dir = [] {
        auto* d = new pvtest::TempDir();
        // Encoders read their profiles from the current user's store: keep it in the scratch
        // folder, empty, so the built-in profile values apply.
        setenv("XDG_CONFIG_HOME", d->path().c_str(), 1);
        return d;
    }();
    return *dir;
}

void BuildPart(const PartSpec& part, Timeline& timeline) {
    // Output time always starts at 0 and lasts `length`, while the media times pick the stretch
    // from start to stop in the source.
    double length = part.stop - part.start;
    TimelineClip* videoClip = nullptr;
    if (part.video) {
        TimelineGroup& video = timeline.AddGroup(MajorType::Video);
        TimelineClip& clip = video.InsertTrack(0).AddClip();
        clip.SetStartStop(0, length);
        clip.SetMediaTimes(part.start, part.stop);
        clip.SetMediaName(part.source);
        videoClip = &clip;
    }
    TimelineGroup& audio = timeline.AddGroup(MajorType::Audio);
    TimelineClip& audioClip = audio.InsertTrack(-1).AddClip();
    audioClip.SetStartStop(0, length);
    audioClip.SetMediaTimes(part.start, part.stop);
    audioClip.SetMediaName(part.source);
    if (videoClip != nullptr) {
        // Index 0 is the video group because it was added before the audio group.
        TimelineGroup& video = timeline.GetGroup(0);
        video.SetRecompFormatFromSource(*videoClip);
        double fps = 0;
        // With a 25 fps source and the default threshold of 18, both groups run at 12.5 fps, the
        // clip times are refitted through FixTimes, and the audio is placed from 0.3 s to length +
        // 0.3 s. With a threshold of 30, a 25 fps source keeps its rate.
        if (video.GetOutputFPS(&fps) == result::Ok && fps > part.threshold) {
            video.SetOutputFPS(fps * 0.5);
            audio.SetOutputFPS(fps * 0.5);
            double s = 0, e = length;
            videoClip->FixTimes(&s, &e);
            videoClip->SetStartStop(s, e);
            double as = 0.3, ae = length + 0.3;
            audioClip.FixTimes(&as, &ae);
            audioClip.SetStartStop(as, ae);
        }
        MediaType vt;
        ASSERT_EQ(video.GetMediaType(&vt), result::Ok);
        vt.video.width = part.width;
        vt.video.height = part.height;
        // The width is rounded up to a multiple of 4 per row. For example, 322 wide at 24 bits
        // gives ((322+3)&~3) = 324, and 324 × 240 × 3 = 233280 bytes.
        vt.video.imageSize = ((part.width + 3) & ~3) * part.height * (vt.video.bitCount / 8);
        ASSERT_EQ(video.SetMediaType(vt), result::Ok);
        videoClip->SetStretchMode(part.stretchMode);
        videoClip->SetPictureSteps(part.steps);
    }
    MediaType at;
    ASSERT_EQ(audio.GetMediaType(&at), result::Ok);
    at.wave.channels = static_cast<std::uint16_t>(part.channels);
    at.wave.bitsPerSample = 16;
    // The output is 16-bit PCM, so mono at 32000 Hz gives blockAlign 2 and 64000 bytes per second.
    at.wave.blockAlign = static_cast<std::uint16_t>(part.channels * 2);
    at.wave.samplesPerSec = static_cast<std::uint32_t>(part.sampleRate);
    at.wave.avgBytesPerSec = static_cast<std::uint32_t>(part.sampleRate * part.channels * 2);
    ASSERT_EQ(audio.SetMediaType(at), result::Ok);
}

RenderOutcome RenderTimeline(const Timeline& timeline, const std::string& out, bool divx) {
    // This call makes sure the profile folder is set in the environment before any encoder is
    // created below.
    Scratch();
    RenderOutcome outcome;
    RenderEngine engine;
    EXPECT_EQ(engine.ConnectFrontEnd(timeline), result::Ok);
    EXPECT_EQ(engine.SetOutputFileName(out), result::Ok);
    // Each video group gets an Xvid or DivX-compatible compressor, and audio groups get nullptr.
    for (int g = 0; g < engine.GetGroupCount(); ++g) {
        bool isVideo = timeline.GetGroup(g).GetMajorType() == MajorType::Video;
        if (isVideo) {
            timeline.GetGroup(g).GetOutputFPS(&outcome.outputFps);
        }
        EXPECT_EQ(engine.RenderGroup(g, isVideo
                                            ? CreateCompressor(divx ? CLSID_DivxCompatibleEncoder
                                                                    : CLSID_XvidEncoder)
                                            : nullptr),
                  result::Ok);
    }
    // The engine reports duration in 100 ns units, so 400000000 becomes 40 seconds.
    outcome.duration = engine.GetDuration() / 1e7;
    EXPECT_EQ(engine.Run(), result::Ok);
    long code = 0;
    // Bounded: a hang fails the test instead of blocking the suite.
    for (int i = 0; i < 1200 && engine.WaitForCompletion(250, &code) == result::Timeout; ++i) {
    }
    // The loop is capped at 1200 waits of 250 ms, about 300 s. If the render never ends, eventCode
    // keeps the last value the wait wrote.
    outcome.eventCode = code;
    outcome.error = engine.GetErrorText();
    return outcome;
}

RenderOutcome RenderPart(const PartSpec& part, const std::string& out) {
    Timeline timeline;
    BuildPart(part, timeline);
    return RenderTimeline(timeline, out, part.divx);
}

std::string Probe(const std::string& file, const std::string& stream, const std::string& entries) {
    // Each line reads as "key=value", so callers strip the key themselves. For example,
    // "nb_frames=" is 10 characters, which is why one test applies substr(10).
    return pvtest::RunCommand("ffprobe -v error -select_streams " + stream +
                              " -show_entries stream=" + entries +
                              " -of default=noprint_wrappers=1 " + pvtest::Quote(file))
        .output;
}

void ExpectIndependentReadersAccept(const std::string& file, bool hasVideo) {
    auto ff =
        pvtest::RunCommand("ffmpeg -nostdin -v error -i " + pvtest::Quote(file) + " -f null -");
    EXPECT_EQ(ff.exitCode, 0) << ff.output;
    EXPECT_EQ(ff.output, "") << file;
    // Queues without a limit, as a player's: a render far over its bit rate leaves seconds
    // without a new picture (empty chunks), and a one-second audio queue would fill while the
    // video decoder still waits for its next picture.
    const std::string queue = " ! queue max-size-time=0 max-size-buffers=0 max-size-bytes=0";
    std::string gst = "gst-launch-1.0 -q filesrc location=" + pvtest::Quote(file) +
                      " ! avidemux name=d d.audio_0" + queue + " ! decodebin ! fakesink";
    if (hasVideo) {
        gst += " d.video_0" + queue + " ! decodebin ! fakesink";
    }
    auto g = pvtest::RunCommand(gst);
    EXPECT_EQ(g.exitCode, 0) << g.output;
    auto m = pvtest::RunCommand("mplayer -really-quiet -nolirc -noconfig all -vo null -ao null " +
                                pvtest::Quote(file));
    EXPECT_EQ(m.exitCode, 0) << m.output;
    // Searching for "rror" catches both "Error" and "error".
    EXPECT_EQ(m.output.find("rror"), std::string::npos) << m.output;
}

std::vector<short> DecodeSound(const std::string& file) {
    std::string raw = Scratch().file("sound.raw");
    EXPECT_TRUE(pvtest::Ffmpeg("-i " + pvtest::Quote(file) + " -vn -ac 1 -ar 8000 -f s16le " +
                               pvtest::Quote(raw)));
    std::string bytes = pvtest::ReadFileBytes(raw);
    // Integer division drops an odd trailing byte.
    std::vector<short> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

std::vector<std::pair<double, double>> DecodeLuma(const std::string& file) {
    auto r = pvtest::RunCommand("ffprobe -v error -f lavfi -i " +
                                pvtest::Quote("movie=" + file + ",signalstats") +
                                " -show_entries frame=pts_time:frame_tags=lavfi.signalstats.YAVG"
                                " -of csv=p=0");
    std::vector<std::pair<double, double>> frames;
    std::istringstream in(r.output);
    std::string line;
    while (std::getline(in, line)) {
        double t = 0, y = 0;
        // Lines that do not parse as two numbers are skipped.
        if (std::sscanf(line.c_str(), "%lf,%lf", &t, &y) == 2) {
            frames.emplace_back(t, y);
        }
    }
    return frames;
}

} // namespace enginetest
