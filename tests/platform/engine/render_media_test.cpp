// Real and generated sources through the whole render: every output is an AVI that the
// program's own reader and the independent readers accept, in the group's formats.

#include "render_helpers.h"

#include "media/avi_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

using namespace enginetest;

namespace {

// Sound bytes and video chunks as the program's reader sees them.
struct AviCounts {
    bool opened = false;
    long videoChunks = 0;
    long soundBytes = 0;
};

AviCounts ReadWithCAviFile(const std::string& file) {
    AviCounts counts;
    CAviFile avi(file);
    counts.opened = avi.Open();
    if (!counts.opened) {
        return counts;
    }
    std::uint32_t size = 0;
    bool compressed = false;
    while (avi.ReadVideoChunk(size, compressed) != nullptr) {
        ++counts.videoChunks;
    }
    while (avi.ReadAudioChunk(size) != nullptr) {
        counts.soundBytes += size;
    }
    return counts;
}

// Mean luma of the top tenth of the first frame: black bars read about 16.
double TopBandLuma(const std::string& file) {
    auto r = pvtest::RunCommand("ffprobe -v error -f lavfi -i " +
                                pvtest::Quote("movie=" + file + ",crop=iw:ih/10:0:0,signalstats") +
                                " -read_intervals %+#1 -show_entries"
                                " frame_tags=lavfi.signalstats.YAVG -of csv=p=0");
    return std::atof(r.output.c_str());
}

void ExpectGoodOutput(const PartSpec& part, const std::string& out, const RenderOutcome& r) {
    ASSERT_EQ(r.eventCode, EC_COMPLETE) << r.error;
    if (part.video) {
        std::string v = Probe(out, "v:0", "width,height");
        EXPECT_EQ(v, "width=" + std::to_string(part.width) +
                         "\nheight=" + std::to_string(part.height) + "\n");
    }
    std::string a = Probe(out, "a:0", "index,codec_name,sample_rate,channels");
    EXPECT_EQ(a, "index=" + std::string(part.video ? "1" : "0") +
                     "\ncodec_name=pcm_s16le\nsample_rate=" + std::to_string(part.sampleRate) +
                     "\nchannels=" + std::to_string(part.channels) + "\n");
    AviCounts counts = ReadWithCAviFile(out);
    ASSERT_TRUE(counts.opened);
    EXPECT_EQ(counts.soundBytes, std::lround(r.duration * part.sampleRate) * part.channels * 2);
    if (part.video) {
        EXPECT_EQ(counts.videoChunks, std::lround(std::ceil(r.duration * r.outputFps - 1e-6)));
    }
    ExpectIndependentReadersAccept(out, part.video);
}

struct MediaCase {
    const char* name;
    bool video;
    int width, height, stretchMode;
    double threshold;
    int sampleRate, channels;
    double expectedFps; // 0 for sound only
};

void PrintTo(const MediaCase& c, std::ostream* os) {
    *os << c.name;
}

class RenderSharedMedia : public ::testing::TestWithParam<MediaCase> {};

TEST_P(RenderSharedMedia, RendersTheWholeFile) {
    const MediaCase& c = GetParam();
    PV_SKIP_WITHOUT_SHARED_MEDIA(c.name);
    std::string source = pvtest::SharedMedia(c.name).string();
    SourceInfo info;
    ASSERT_EQ(ProbeSource(source, info), result::Ok);
    PartSpec part;
    part.source = source;
    part.stop = info.duration;
    part.video = c.video;
    part.width = c.width;
    part.height = c.height;
    part.stretchMode = c.stretchMode;
    part.threshold = c.threshold;
    part.sampleRate = c.sampleRate;
    part.channels = c.channels;
    std::string out = Scratch().file(std::string("shared_") + c.name + ".avi");
    RenderOutcome r = RenderPart(part, out);
    ExpectGoodOutput(part, out, r);
    if (c.video) {
        EXPECT_NEAR(r.outputFps, c.expectedFps, 1e-3);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Samples, RenderSharedMedia,
    ::testing::Values(
        // H.264 + AAC 16:9 into the 208 x 176 screen with bars, 25 -> 12.5 fps.
        MediaCase{"movie-hello.avi", true, 208, 176, PreserveAspectRatio, 18, 32000, 2, 12.5},
        // MPEG-2 program stream at 29.97 fps, stretched, halved to 14.985.
        MediaCase{"movie-hello.mpeg", true, 416, 352, StretchToFrame, 18, 22050, 1, 29.97 / 2},
        // DVD VOB layout with navigation packets; sound shorter than the pictures.
        MediaCase{"base_pal.mpg", true, 320, 240, PreserveAspectRatio, 30, 32000, 2, 25},
        // MJPEG with 8-bit sound at 11024 Hz, 15 fps kept.
        MediaCase{"mjpeg-pcm8.avi", true, 208, 208, StretchToFrame, 18, 22050, 2, 15},
        // Sound only: 8-bit WAV at 11025 Hz, and an MP3.
        MediaCase{"house_lo.wav", false, 0, 0, 0, 18, 22050, 1, 0},
        MediaCase{"debian.mp3", false, 0, 0, 0, 18, 32000, 2, 0}),
    [](const auto& testInfo) {
        std::string n = testInfo.param.name;
        for (char& ch : n) {
            if (!std::isalnum(static_cast<unsigned char>(ch))) {
                ch = '_';
            }
        }
        return n;
    });

TEST(RenderStretch, KeepAspectGivesBarsAndStretchFillsTheFrame) {
    std::string src = Scratch().file("wide.mp4");
    ASSERT_TRUE(pvtest::Ffmpeg("-f lavfi -i color=c=white:s=320x136:r=25:d=1 -f lavfi -i "
                               "anullsrc=r=44100:cl=mono -t 1 -pix_fmt yuv420p " +
                               src));
    for (int mode : {PreserveAspectRatio, StretchToFrame}) {
        PartSpec part;
        part.source = src;
        part.stop = 1;
        part.width = 208;
        part.height = 176;
        part.stretchMode = mode;
        std::string out = Scratch().file("stretch" + std::to_string(mode) + ".avi");
        RenderOutcome r = RenderPart(part, out);
        ASSERT_EQ(r.eventCode, EC_COMPLETE) << r.error;
        double top = TopBandLuma(out);
        if (mode == PreserveAspectRatio) {
            EXPECT_LT(top, 30) << "black bar expected";
        } else {
            EXPECT_GT(top, 200) << "picture expected up to the edge";
        }
    }
}

// The cut lands on the asked-for frame even in the middle of a group of pictures: the source's
// luma rises by 2 per frame. H.264 in MP4 has a single key frame (seeking uses the index);
// MPEG-2 in a program stream has no index, so seeking lands on any picture.
TEST(RenderCut, StartsAtTheExactFrameInsideAGop) {
    const std::pair<const char*, const char*> sources[] = {
        {"ramp.mp4", "-c:v libx264 -g 250 -bf 2 -crf 8 -pix_fmt yuv420p"},
        {"ramp.mpg", "-c:v mpeg2video -g 15 -bf 2 -q:v 2 -f vob"},
    };
    for (const auto& [name, codec] : sources) {
        std::string src = Scratch().file(name);
        ASSERT_TRUE(pvtest::Ffmpeg(
            "-f lavfi -i \"color=c=black:s=160x120:r=25:d=4,geq=lum='16+N*2':cb=128:cr=128\" " +
            std::string(codec) + " " + src));
        PartSpec part;
        part.source = src;
        part.start = 2.0; // frame 50
        part.stop = 3.0;
        part.width = 160;
        part.height = 120;
        part.threshold = 30;
        std::string out = Scratch().file(std::string("cut_") + name + ".avi");
        RenderOutcome r = RenderPart(part, out);
        ASSERT_EQ(r.eventCode, EC_COMPLETE) << r.error;
        auto frames = DecodeLuma(out);
        ASSERT_GE(frames.size(), 20u);
        EXPECT_NEAR(frames[0].second, 16 + 50 * 2, 3) << name;
        EXPECT_NEAR(frames[10].second, 16 + 60 * 2, 3) << name;
    }
}

// Every output frame shows the source picture of its own time, whether the output rate drops
// pictures, halves the rate or shows each picture for several frames: the source's luma steps
// by 16 a picture (repeating after twelve), so a picture shown early, late or stuck shows up.
TEST(RenderRates, EveryFrameShowsTheSourcePictureOfItsTime) {
    struct RateCase {
        int sourceFps;
        double outputFps;
    };
    for (const RateCase& c : {RateCase{10, 25}, RateCase{30, 25}, RateCase{25, 12.5}}) {
        std::string name = "steps" + std::to_string(c.sourceFps);
        std::string src = Scratch().file(name + ".mkv");
        ASSERT_TRUE(pvtest::Ffmpeg(
            "-f lavfi -i \"color=c=black:s=160x120:r=" + std::to_string(c.sourceFps) +
            ":d=2,geq=lum='20+16*mod(N,12)':cb=128:cr=128\" -f lavfi -i "
            "sine=r=48000:d=2 -c:v ffv1 -c:a flac " +
            src));
        PartSpec part;
        part.source = src;
        part.stop = 2;
        part.width = 160;
        part.height = 120;
        part.threshold = 1000;
        Timeline timeline;
        BuildPart(part, timeline);
        ASSERT_EQ(timeline.GetGroup(0).SetOutputFPS(c.outputFps), result::Ok);
        ASSERT_EQ(timeline.GetGroup(1).SetOutputFPS(c.outputFps), result::Ok);
        std::string out = Scratch().file(name + ".avi");
        RenderOutcome r = RenderTimeline(timeline, out);
        ASSERT_EQ(r.eventCode, EC_COMPLETE) << r.error;
        auto frames = DecodeLuma(out);
        ASSERT_EQ(frames.size(), static_cast<size_t>(std::lround(2 * c.outputFps))) << name;
        for (size_t k = 0; k < frames.size(); ++k) {
            long picture = static_cast<long>(std::floor(k * c.sourceFps / c.outputFps + 1e-6));
            EXPECT_NEAR(frames[k].second, 20 + 16 * (picture % 12), 5)
                << name << " frame " << k << " should show source picture " << picture;
        }
    }
}

// Two clips from two sources with a gap between them: the first clip's reader is closed while
// its pictures may still wait to be encoded, the gap is black, and each clip shows its own
// source from its first frame to its last.
TEST(RenderClips, EachClipShowsItsOwnSourceAndAGapIsBlack) {
    std::string dark = Scratch().file("dark.mp4"), bright = Scratch().file("bright.mp4");
    for (const auto& [file, luma] : {std::pair{dark, 60}, std::pair{bright, 200}}) {
        ASSERT_TRUE(pvtest::Ffmpeg(
            "-f lavfi -i \"color=c=black:s=160x120:r=25:d=2,geq=lum=" + std::to_string(luma) +
            ":cb=128:cr=128\" -c:v libx264 " + "-pix_fmt yuv420p " + file));
    }
    Timeline timeline;
    TimelineGroup& video = timeline.AddGroup(MajorType::Video);
    TimelineTrack& track = video.InsertTrack(0);
    TimelineClip& first = track.AddClip();
    first.SetStartStop(0, 1.0);
    first.SetMediaTimes(0.5, 1.5);
    first.SetMediaName(dark);
    TimelineClip& second = track.AddClip();
    second.SetStartStop(1.4, 2.4);
    second.SetMediaTimes(0, 1.0);
    second.SetMediaName(bright);
    video.SetRecompFormatFromSource(first);
    MediaType vt;
    ASSERT_EQ(video.GetMediaType(&vt), result::Ok);
    vt.video.width = 160;
    vt.video.height = 120;
    vt.video.imageSize = 160 * 120 * (vt.video.bitCount / 8);
    ASSERT_EQ(video.SetMediaType(vt), result::Ok);
    ASSERT_EQ(video.SetOutputFPS(25), result::Ok);
    std::string out = Scratch().file("clips.avi");
    RenderOutcome r = RenderTimeline(timeline, out);
    ASSERT_EQ(r.eventCode, EC_COMPLETE) << r.error;
    auto frames = DecodeLuma(out);
    ASSERT_EQ(frames.size(), 60u);
    for (size_t k = 0; k < frames.size(); ++k) {
        // Limited-range luma: black is 16.
        double expected = k < 25 ? 60 : k < 35 ? 16 : 200;
        EXPECT_NEAR(frames[k].second, expected, 4) << "frame " << k;
    }
}

TEST(RenderSound, SixChannelsMixDownAndAVideoWithoutSoundGivesSilenceUpToItsEnd) {
    std::string six = Scratch().file("six.mkv");
    ASSERT_TRUE(pvtest::Ffmpeg("-f lavfi -i testsrc=s=160x120:r=25:d=2 -f lavfi -i "
                               "\"sine=f=440:r=48000:d=2,aformat=channel_layouts=5.1\" "
                               "-c:v mpeg4 -c:a flac " +
                               six));
    for (int channels : {1, 2}) {
        PartSpec part;
        part.source = six;
        part.stop = 2;
        part.width = 160;
        part.height = 120;
        part.channels = channels;
        part.threshold = 30;
        std::string out = Scratch().file("six" + std::to_string(channels) + ".avi");
        RenderOutcome r = RenderPart(part, out);
        ExpectGoodOutput(part, out, r);
        std::vector<short> sound = DecodeSound(out);
        int loud = 0;
        for (short s : sound) {
            loud += std::abs(s) > 1000;
        }
        EXPECT_GT(loud, static_cast<int>(sound.size() / 4)) << channels << " channels";
    }

    std::string mute = Scratch().file("mute.mp4");
    ASSERT_TRUE(pvtest::Ffmpeg("-f lavfi -i testsrc=s=160x120:r=25:d=2 -pix_fmt yuv420p " + mute));
    PartSpec part;
    part.source = mute;
    part.stop = 5; // three seconds beyond the end: the part ends with the source
    part.width = 160;
    part.height = 120;
    part.threshold = 30;
    std::string out = Scratch().file("mute.avi");
    RenderOutcome r = RenderPart(part, out);
    ExpectGoodOutput(part, out, r);
    EXPECT_NEAR(r.duration, 2.0, 1e-6);
    for (short s : DecodeSound(out)) {
        ASSERT_EQ(s, 0);
    }
}

TEST(RenderTimes, AClipPlacedLaterStartsAfterSilenceAndAStopBeyondTheEndEndsWithTheSource) {
    std::string tone = Scratch().file("tone.wav");
    ASSERT_TRUE(pvtest::Ffmpeg("-f lavfi -i sine=f=1000:r=44100:d=3 " + tone));
    Timeline timeline;
    TimelineGroup& audio = timeline.AddGroup(MajorType::Audio);
    TimelineClip& clip = audio.InsertTrack(-1).AddClip();
    clip.SetStartStop(1.0, 6.0);
    clip.SetMediaTimes(0.0, 5.0); // two seconds more than the source has
    clip.SetMediaName(tone);
    MediaType at;
    audio.GetMediaType(&at);
    at.wave = WaveFormat{1, 1, 8000, 16000, 2, 16};
    ASSERT_EQ(audio.SetMediaType(at), result::Ok);
    std::string out = Scratch().file("later.avi");
    RenderOutcome r = RenderTimeline(timeline, out);
    ASSERT_EQ(r.eventCode, EC_COMPLETE) << r.error;
    EXPECT_NEAR(r.duration, 4.0, 0.01); // 1 s of silence, then the 3 s the source has
    std::vector<short> sound = DecodeSound(out);
    ASSERT_NEAR(static_cast<double>(sound.size()), 32000, 80);
    int loudBefore = 0, quietAfter = 0;
    for (size_t i = 0; i < sound.size(); ++i) {
        if (i < 7900) {
            loudBefore += std::abs(sound[i]) > 500;
        } else if (i > 8100 && i < 31900) {
            quietAfter += std::abs(sound[i]) < 10 && std::abs(sound[i + 1]) < 10 &&
                          std::abs(sound[i + 2]) < 10;
        }
    }
    EXPECT_EQ(loudBefore, 0);
    EXPECT_EQ(quietAfter, 0);
    ExpectIndependentReadersAccept(out, false);
}

} // namespace
