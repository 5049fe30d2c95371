// The picture path's steps on generated sources: deinterlacing (marked and unmarked interlaced
// sources, measured against the progressive original), black-bar crop (measured bars, never
// narrowed by a dark scene) and subtitles burnt in (text from a Matroska track or a file,
// DVD subpictures from an MPEG program stream).

#include "render_helpers.h"

#include "clip_maker.h"
#include "platform/engine/picture_survey.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

using namespace enginetest;

namespace {

using Picture = std::vector<std::uint8_t>; // 8-bit luma, row after row

PartSpec Part(const std::string& source, double stop, int width = 320, int height = 240) {
    PartSpec part;
    part.source = source;
    part.stop = stop;
    part.width = width;
    part.height = height;
    part.threshold = 30; // every frame of a 25 fps source
    return part;
}

// Every picture of a file as grey levels at w x h (ffmpeg, bicubic).
std::vector<Picture> DecodeGrey(const std::string& file, int w, int h,
                                const std::string& filter = "") {
    const std::string raw = Scratch().file("grey.raw");
    std::string vf = (filter.empty() ? "" : filter + ",") + "scale=" + std::to_string(w) + ":" +
                     std::to_string(h) + ":flags=bicubic,format=gray";
    EXPECT_TRUE(pvtest::Ffmpeg("-i " + pvtest::Quote(file) + " -vf " + pvtest::Quote(vf) +
                               " -f rawvideo " + pvtest::Quote(raw)));
    const std::string bytes = pvtest::ReadFileBytes(raw);
    const size_t size = static_cast<size_t>(w) * h;
    std::vector<Picture> pictures;
    for (size_t at = 0; at + size <= bytes.size(); at += size) {
        pictures.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                              bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
    }
    return pictures;
}

double Psnr(const Picture& a, const Picture& b) {
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const double d = double(a[i]) - double(b[i]);
        sum += d * d;
    }
    const double mse = sum / double(a.size());
    return mse <= 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
}

// Each output picture against the original picture it matches best among its neighbours in
// time, so that the rounding of frame times cannot spoil the measure; the mean over all.
double MeanBestPsnr(const std::vector<Picture>& output, const std::vector<Picture>& original,
                    double outputFps, double originalFps) {
    double total = 0;
    for (size_t i = 0; i < output.size(); ++i) {
        const auto centre = static_cast<long>(std::lround(i * originalFps / outputFps));
        double best = 0;
        for (long j = centre - 3; j <= centre + 3; ++j) {
            if (j >= 0 && j < static_cast<long>(original.size())) {
                best = std::max(best, Psnr(output[i], original[static_cast<size_t>(j)]));
            }
        }
        total += best;
    }
    return output.empty() ? 0 : total / double(output.size());
}

// Mean grey level of a rectangle of a picture w pixels wide.
double MeanOf(const Picture& p, int w, int x0, int y0, int x1, int y1) {
    double sum = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            sum += p[static_cast<size_t>(y) * w + x];
        }
    }
    return sum / double((x1 - x0) * (y1 - y0));
}

// A fast-moving progressive original at 50 pictures a second (lossless), and the interlaced
// 25 frames a second made from it, each field from its own original picture.
struct InterlacedClip {
    std::string original, interlaced;
};

InterlacedClip MakeInterlaced(const std::string& name, const std::string& codecAndFormat) {
    static const std::string original = [] {
        std::string path = Scratch().file("original50.mkv");
        EXPECT_TRUE(pvtest::Ffmpeg("-f lavfi -i testsrc2=s=720x576:r=50:d=3,scroll=h=0.02 "
                                   "-c:v ffv1 " + pvtest::Quote(path)));
        return path;
    }();
    std::string path = Scratch().file(name);
    EXPECT_TRUE(pvtest::Ffmpeg("-i " + pvtest::Quote(original) +
                               " -vf tinterlace=mode=interleave_top -an " + codecAndFormat + " " +
                               pvtest::Quote(path)));
    return {original, path};
}

struct DeinterlaceCase {
    const char* name;
    const char* codecAndFormat;
    const char* file;
};

class Deinterlacing : public ::testing::TestWithParam<DeinterlaceCase> {};

// Today's combing against the deinterlaced picture, for a source whose decoder marks its frames
// interlaced (MPEG-2 coded as fields, as on a DVD) and for one that marks nothing (MPEG-4 in
// AVI), which the look at its first seconds must find.
TEST_P(Deinterlacing, AutoComesOutClearlyCloserToTheProgressiveOriginal) {
    const DeinterlaceCase& c = GetParam();
    const InterlacedClip clip = MakeInterlaced(c.file, c.codecAndFormat);
    bool interlaced = false;
    std::string error;
    ASSERT_EQ(SurveyInterlace(clip.interlaced, 0, nullptr, &interlaced, error), result::Ok)
        << error;
    EXPECT_TRUE(interlaced);

    const std::vector<Picture> original = DecodeGrey(clip.original, 320, 240);
    double psnr[2] = {};
    for (int auto_ = 0; auto_ < 2; ++auto_) {
        PartSpec part = Part(clip.interlaced, 2.4);
        part.steps.deinterlace = auto_ ? DeinterlaceMode::Auto : DeinterlaceMode::Off;
        const std::string out = Scratch().file(std::string(c.name) + (auto_ ? "-auto" : "-off") +
                                               ".avi");
        RenderOutcome r = RenderPart(part, out);
        ASSERT_EQ(r.eventCode, EC_COMPLETE) << r.error;
        EXPECT_EQ(Probe(out, "v:0", "width,height"), "width=320\nheight=240\n");
        psnr[auto_] = MeanBestPsnr(DecodeGrey(out, 320, 240), original, r.outputFps, 50);
    }
    std::printf("[ measure  ] %s: PSNR against the original %.2f dB off, %.2f dB auto\n",
                c.name, psnr[0], psnr[1]);
    EXPECT_GT(psnr[1], psnr[0] + 5.0);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, Deinterlacing,
    ::testing::Values(
        DeinterlaceCase{"marked", "-c:v mpeg2video -flags +ilme+ildct -top 1 -q:v 2 -f vob",
                        "interlaced.vob"},
        DeinterlaceCase{"unmarked", "-c:v mpeg4 -q:v 2 -f avi", "interlaced.avi"}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(Deinterlacing, AProgressiveSourceIsLeftAlone) {
    const std::string source = Scratch().file("progressive.mp4");
    ASSERT_TRUE(pvtest::MakeClip(source, {.seconds = 2, .width = 320, .height = 240,
                                          .videoCodec = "mpeg4"}));
    bool interlaced = true;
    std::string error;
    ASSERT_EQ(SurveyInterlace(source, 0, nullptr, &interlaced, error), result::Ok) << error;
    EXPECT_FALSE(interlaced);
}

// A taller screen gets the motion-adaptive deinterlacer, forced on: every frame is there, the
// timing unchanged.
TEST(Deinterlacing, ForcedOnATallScreenKeepsEveryFrame) {
    const InterlacedClip clip =
        MakeInterlaced("tall.vob", "-c:v mpeg2video -flags +ilme+ildct -top 1 -q:v 2 -f vob");
    PartSpec part = Part(clip.interlaced, 2, 416, 352);
    part.steps.deinterlace = DeinterlaceMode::On;
    const std::string out = Scratch().file("tall.avi");
    RenderOutcome r = RenderPart(part, out);
    ASSERT_EQ(r.eventCode, EC_COMPLETE) << r.error;
    EXPECT_EQ(Probe(out, "v:0", "width,height,nb_frames"),
              "width=416\nheight=352\nnb_frames=50\n");
    const double psnr = MeanBestPsnr(DecodeGrey(out, 416, 352),
                                     DecodeGrey(clip.original, 416, 352), 25, 50);
    EXPECT_GT(psnr, 28.0);
    ExpectIndependentReadersAccept(out, true);
}

// A 4:3 picture inside a 16:9 frame (bars left and right), whose first half is a dark scene
// with only a dim square in its middle.
std::string MakePillarboxed() {
    std::string path = Scratch().file("pillarbox.mp4");
    EXPECT_TRUE(pvtest::Ffmpeg(
        "-f lavfi -i color=c=0x202020:s=480x360:r=25:d=3,drawbox=x=200:y=140:w=80:h=80:"
        "c=0x404040:t=fill -f lavfi -i testsrc2=s=480x360:r=25:d=3 -filter_complex "
        "[0][1]concat=n=2,pad=640:360:80:0 -c:v mpeg4 -q:v 2 " +
        pvtest::Quote(path)));
    return path;
}

TEST(BarCrop, FindsTheBarsAndNotTheDarkScene) {
    const std::string source = MakePillarboxed();
    PictureRect bars;
    std::string error;
    ASSERT_EQ(SurveyBars(source, 0, 6, nullptr, &bars, error), result::Ok) << error;
    EXPECT_EQ(bars, (PictureRect{80, 0, 480, 360}));
    // Looking at the dark scene alone crops nothing into it: a dim picture is not bars.
    ASSERT_EQ(SurveyBars(source, 0, 2.9, nullptr, &bars, error), result::Ok) << error;
    EXPECT_TRUE(bars.Empty() || bars.width >= 480) << bars.x << " " << bars.width;
}

TEST(BarCrop, AutoFillsTheScreenOffKeepsTheFraming) {
    const std::string source = MakePillarboxed();
    for (BarCropMode mode : {BarCropMode::Off, BarCropMode::Auto}) {
        PartSpec part = Part(source, 5.5);
        part.start = 3.5;
        part.stretchMode = PreserveAspectRatio;
        part.steps.crop = mode;
        const std::string out = Scratch().file(mode == BarCropMode::Auto ? "crop.avi" : "nocrop.avi");
        RenderOutcome r = RenderPart(part, out);
        ASSERT_EQ(r.eventCode, EC_COMPLETE) << r.error;
        EXPECT_EQ(Probe(out, "v:0", "width,height"), "width=320\nheight=240\n");
        const std::vector<Picture> pictures = DecodeGrey(out, 320, 240);
        ASSERT_FALSE(pictures.empty());
        // 16:9 into 4:3 letterboxes to 320x180 with the pillars inside; the 4:3 picture alone
        // fills the screen.
        const Picture& p = pictures[pictures.size() / 2];
        const double corner = MeanOf(p, 320, 0, 0, 320, 20);
        if (mode == BarCropMode::Auto) {
            EXPECT_GT(corner, 40) << "the picture should reach the top";
        } else {
            EXPECT_LT(corner, 24) << "the letterbox bar stays";
        }
        ExpectIndependentReadersAccept(out, true);
    }
}

// A subtitle from 0.5 s to 1.5 s: "MMMMMMMM" in the bottom part of a black picture.
const char* const kSrt = "1\n00:00:00,500 --> 00:00:01,500\nMMMMMMMM\n\n";

struct SubtitleCase {
    const char* name;
    int width, height;
};

class TextSubtitles : public ::testing::TestWithParam<SubtitleCase> {};

TEST_P(TextSubtitles, AreBurntInWhileTheyAreShownAndStayReadable) {
    const SubtitleCase& c = GetParam();
    const std::string srt = Scratch().file("text.srt");
    pvtest::WriteFileBytes(srt, kSrt);
    const std::string source = Scratch().file("subtitled.mkv");
    ASSERT_TRUE(pvtest::Ffmpeg("-f lavfi -i color=c=black:s=320x240:r=25:d=2 -f lavfi -i "
                               "sine=d=2 -i " + pvtest::Quote(srt) +
                               " -map 0 -map 1 -map 2 -c:v mpeg4 -q:v 2 -c:a mp2 -c:s srt " +
                               pvtest::Quote(source)));
    for (SubtitleBurn burn : {SubtitleBurn::Stream(2), SubtitleBurn::FromFile(srt)}) {
        PartSpec part = Part(source, 2, c.width, c.height);
        part.steps.subtitles = burn;
        const std::string out = Scratch().file(std::string("sub-") + c.name + ".avi");
        RenderOutcome r = RenderPart(part, out);
        ASSERT_EQ(r.eventCode, EC_COMPLETE) << r.error;
        const std::vector<Picture> p = DecodeGrey(out, c.width, c.height);
        ASSERT_GE(p.size(), 40u);
        // The rows with a bright pixel: the letters (the picture is black).
        auto litRows = [&](const Picture& picture, int* top) {
            int rows = 0;
            *top = c.height;
            for (int y = 0; y < c.height; ++y) {
                const auto* row = &picture[static_cast<size_t>(y) * c.width];
                if (*std::max_element(row, row + c.width) > 150) {
                    ++rows;
                    *top = std::min(*top, y);
                }
            }
            return rows;
        };
        int top = 0;
        EXPECT_EQ(litRows(p[5], &top), 0) << "nothing before the subtitle";  // 0.2 s
        EXPECT_EQ(litRows(p[45], &top), 0) << "nothing after the subtitle";  // 1.8 s
        const int rows = litRows(p[25], &top);                               // 1.0 s
        // Capitals of at least ten lines on the smallest screen, near the bottom.
        EXPECT_GE(rows, 10) << c.name;
        EXPECT_GT(top, c.height * 2 / 3) << c.name;
        ExpectIndependentReadersAccept(out, true);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, TextSubtitles,
                         ::testing::Values(SubtitleCase{"small", 208, 176},
                                           SubtitleCase{"large", 416, 352}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(TextSubtitles, AMissingFileFailsTheRenderWithItsName) {
    const std::string source = Scratch().file("plain.mp4");
    ASSERT_TRUE(pvtest::MakeClip(source, {.seconds = 1}));
    PartSpec part = Part(source, 1);
    part.steps.subtitles = SubtitleBurn::FromFile(Scratch().file("missing.srt"));
    RenderOutcome r = RenderPart(part, Scratch().file("missing-sub.avi"));
    EXPECT_EQ(r.eventCode, EC_ERRORABORT);
    EXPECT_NE(r.error.find("missing.srt"), std::string::npos) << r.error;
}

// A DVD-style program stream with one subpicture, a white bar 200x40 at (260, 480) of the
// 720x576 picture, shown from 1 s to 2 s (spumux, as DVD authoring does).
std::string MakeDvdWithSubpicture() {
    const std::string png = Scratch().file("bar.png");
    EXPECT_TRUE(pvtest::Ffmpeg("-f lavfi -i color=c=black:s=720x576,"
                               "drawbox=x=260:y=480:w=200:h=40:c=white:t=fill -frames:v 1 "
                               "-pix_fmt rgb24 " +
                               pvtest::Quote(png)));
    const std::string xml = Scratch().file("spu.xml");
    pvtest::WriteFileBytes(xml, "<subpictures><stream><spu start=\"00:00:01.00\" "
                                "end=\"00:00:02.00\" image=\"" + png +
                                    "\" transparent=\"000000\" force=\"yes\"/></stream>"
                                    "</subpictures>\n");
    const std::string plain = Scratch().file("plain.mpg");
    EXPECT_TRUE(pvtest::Ffmpeg("-f lavfi -i color=c=0x303030:s=720x576:r=25:d=3 -f lavfi -i "
                               "sine=d=3:r=48000 -c:v mpeg2video -q:v 2 -aspect 4:3 -c:a mp2 "
                               "-f dvd " + pvtest::Quote(plain)));
    const std::string vob = Scratch().file("subpicture.vob");
    auto r = pvtest::RunCommand("spumux -s 0 " + pvtest::Quote(xml) + " < " +
                                pvtest::Quote(plain) + " > " + pvtest::Quote(vob));
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return vob;
}

TEST(BitmapSubtitles, DvdSubpictureIsLaidOverAtItsTimeAndPlace) {
    const std::string vob = MakeDvdWithSubpicture();
    const std::string streams = pvtest::RunCommand("ffprobe -v error -show_entries "
                                                   "stream=index,codec_name -of csv=p=0 " +
                                                   pvtest::Quote(vob))
                                    .output;
    ASSERT_NE(streams.find("dvd_subtitle"), std::string::npos) << streams;
    const int index = std::atoi(streams.substr(streams.rfind('\n', streams.find(",dvd_subtitle")) + 1).c_str());
    for (const SubtitleCase& c : {SubtitleCase{"small", 208, 176}, SubtitleCase{"qvga", 320, 240}}) {
        PartSpec part = Part(vob, 2.8, c.width, c.height);
        part.steps.subtitles = SubtitleBurn::Stream(index);
        const std::string out = Scratch().file(std::string("spu-") + c.name + ".avi");
        RenderOutcome r = RenderPart(part, out);
        ASSERT_EQ(r.eventCode, EC_COMPLETE) << r.error;
        const std::vector<Picture> p = DecodeGrey(out, c.width, c.height);
        ASSERT_GE(p.size(), 60u);
        // Where the bar lands: its centre across the picture keeps its place, its bottom too.
        const double sx = c.width / 720.0, sy = c.height / 576.0;
        const int cx = static_cast<int>(360 * sx), bottom = static_cast<int>(520 * sy);
        const Picture& shown = p[38];   // 1.5 s
        const Picture& before = p[12];  // 0.5 s
        EXPECT_GT(MeanOf(shown, c.width, cx - 10, bottom - 6, cx + 10, bottom - 2), 180) << c.name;
        EXPECT_LT(MeanOf(before, c.width, cx - 10, bottom - 6, cx + 10, bottom - 2), 80) << c.name;
        // Its height: at least what the picture's scale gives, more on the small screen.
        int rows = 0;
        for (int y = 0; y < c.height; ++y) {
            if (MeanOf(shown, c.width, cx - 4, y, cx + 4, y + 1) > 150) {
                ++rows;
            }
        }
        EXPECT_GE(rows, static_cast<int>(40 * sy)) << c.name;
        if (c.height <= 176) {
            EXPECT_GE(rows, 16) << "readable on the small screen";
        }
        ExpectIndependentReadersAccept(out, true);
    }
}

} // namespace
