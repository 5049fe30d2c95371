/*
 * Tests the timeline's groups and clips without rendering. A video group and a sound group each
 * propose a default format, take a changed one and refuse one whose fields disagree. A clip's
 * source sets the group's output rate, and a changed rate snaps clip times to its frame grid. The
 * second test needs ffmpeg to generate a one-second 25 fps source first.
 */
#include "render_helpers.h"

#include <gtest/gtest.h>

using namespace enginetest;

namespace {

TEST(Timeline, GroupsProposeFormatsAndCheckWhatTheyAreGiven) {
    Timeline timeline;
    TimelineGroup& video = timeline.AddGroup(MajorType::Video);
    TimelineGroup& audio = timeline.AddGroup(MajorType::Audio);
    EXPECT_EQ(timeline.GetGroupCount(), 2);

    MediaType vt;
    ASSERT_EQ(video.GetMediaType(&vt), result::Ok);
    EXPECT_EQ(vt.majorType, MajorType::Video);
    EXPECT_EQ(vt.video.width, 320);
    EXPECT_EQ(vt.video.height, 240);
    EXPECT_EQ(vt.video.bitCount, 16);
    // 320 x 240 at 16 bits is 2 bytes a pixel: 320 * 240 * 2 = 153600.
    EXPECT_EQ(vt.video.imageSize, 153600u);
    vt.video.width = 208;
    vt.video.height = 176;
    vt.video.imageSize = 208 * 176 * 2;
    ASSERT_EQ(video.SetMediaType(vt), result::Ok);
    ASSERT_EQ(video.GetMediaType(&vt), result::Ok);
    EXPECT_EQ(vt.video.width, 208);
    EXPECT_EQ(vt.video.imageSize, 208u * 176 * 2);
    // A video group refuses a sound type.
    EXPECT_EQ(video.SetMediaType(MediaType::OfMajorType(MajorType::Audio)),
              result::InvalidArgument);

    MediaType at;
    ASSERT_EQ(audio.GetMediaType(&at), result::Ok);
    EXPECT_EQ(at.wave.formatTag, 1);
    EXPECT_EQ(at.wave.bitsPerSample, 16);
    at.wave.channels = 1;
    at.wave.samplesPerSec = 11025;
    at.wave.blockAlign = 2;
    // avgBytesPerSec is samplesPerSec times blockAlign: 11025 * 2 = 22050.
    at.wave.avgBytesPerSec = 22050;
    EXPECT_EQ(audio.SetMediaType(at), result::Ok);
    at.wave.blockAlign = 4; // inconsistent with one channel
    EXPECT_EQ(audio.SetMediaType(at), result::InvalidArgument);
    at.wave.blockAlign = 2;
    at.wave.bitsPerSample = 8;
    // 8 bits a sample with the blockAlign of 2 kept from the 16-bit format is refused.
    EXPECT_EQ(audio.SetMediaType(at), result::InvalidArgument);
}

TEST(Timeline, FrameRateSnappingTracksAndSources) {
    Scratch();
    std::string src = Scratch().file("rate25.mp4");
    ASSERT_TRUE(pvtest::Ffmpeg("-f lavfi -i testsrc=s=64x48:r=25:d=1 -pix_fmt yuv420p " + src));

    Timeline timeline;
    TimelineGroup& video = timeline.AddGroup(MajorType::Video);
    double fps = 0;
    ASSERT_EQ(video.GetOutputFPS(&fps), result::Ok);
    EXPECT_EQ(fps, 15.0); // until a source says otherwise
    // InsertTrack(-1) appends and InsertTrack(0) puts a track in front, so the track made first
    // ends up at index 1.
    TimelineTrack& second = video.InsertTrack(-1);
    TimelineTrack& first = video.InsertTrack(0);
    EXPECT_EQ(&video.GetTrack(0), &first);
    EXPECT_EQ(&video.GetTrack(1), &second);

    TimelineClip& clip = first.AddClip();
    // A start after the stop and an out-of-range stretch mode are both refused.
    EXPECT_EQ(clip.SetStartStop(2, 1), result::InvalidArgument);
    EXPECT_EQ(clip.SetStretchMode(5), result::InvalidArgument);
    EXPECT_EQ(timeline.ValidateSourceNames(0x1F), result::FileNotFound); // no name yet
    clip.SetMediaName(Scratch().file("missing.avi"));
    // A name that points to no file fails with FileNotFound, both here and in ValidateSourceNames.
    EXPECT_EQ(video.SetRecompFormatFromSource(clip), result::FileNotFound);
    EXPECT_EQ(timeline.ValidateSourceNames(0x1F), result::FileNotFound);
    clip.SetMediaName(src);
    ASSERT_EQ(video.SetRecompFormatFromSource(clip), result::Ok);
    ASSERT_EQ(video.GetOutputFPS(&fps), result::Ok);
    EXPECT_DOUBLE_EQ(fps, 25.0);
    EXPECT_EQ(timeline.ValidateSourceNames(0x1F), result::Ok);

    // Halved to 12.5: the grid is 0.08 s, so 0.3 s snaps to 0.32 and 10.3 s to 10.32.
    ASSERT_EQ(video.SetOutputFPS(12.5), result::Ok);
    double s = 0.3, e = 10.3;
    clip.FixTimes(&s, &e);
    EXPECT_NEAR(s, 0.32, 1e-9);
    EXPECT_NEAR(e, 10.32, 1e-9);
    // A zero rate is refused.
    EXPECT_EQ(video.SetOutputFPS(0), result::InvalidArgument);

    clip.SetStartStop(0.5, 3.25);
    // The duration is the stop of the only clip, 3.25.
    EXPECT_DOUBLE_EQ(timeline.GetDuration(), 3.25);
    MediaType vt;
    video.GetMediaType(&vt);
    EXPECT_EQ(vt.video.avgTimePerFrame, 800000); // 12.5 frames per second in 100-ns units
}

} // namespace
