// An intermediate past the first RIFF form: libavformat's AVI muxer goes on in an OpenDML "AVIX"
// form after about 1 GiB, as it does for a film or a long sound. Both writers must copy all of
// it. The file is made at test time as cheaply as its size allows (a few seconds of large
// uncompressed pictures of one colour, so nothing is encoded, and a tone) and deleted after.

#include "media/avi_reader.h"
#include "media/avi_writer.h"
#include "media/mp3_writer.h"
#include "media_test_support.h"
#include "test_support.h"
#include "writer_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class LongIntermediate : public WriterTest {
protected:
    pvtest::TempDir dir;
};

TEST_F(LongIntermediate, BothWritersCopyEveryRiffForm) {
    // 180 pictures of 1920x1080 RGB, 6.2 MB each: 1.1 GB with the sound.
    const std::string source = dir.file("zelk4444.avi");
    ASSERT_TRUE(pvtest::Ffmpeg("-f lavfi -i color=c=gray:size=1920x1080:rate=25:duration=7.2 "
                               "-f lavfi -i sine=frequency=440:sample_rate=32000:duration=7.2 "
                               "-c:v rawvideo -pix_fmt bgr24 -c:a pcm_s16le " +
                               pvtest::Quote(source)));
    {
        CAviFile in(source);
        ASSERT_TRUE(in.Open());
        ASSERT_TRUE(in.HasExtendedRiffs) << "the muxer no longer starts a second form at this size";
        EXPECT_TRUE(in.CountsCoverEveryForm);
        EXPECT_EQ(in.MainHeader.dwTotalFrames, 180u);
    }
    // The MP3 codec's fixed delay, as the decoders count it.
    const double mp3Delay = (576.0 + 529.0) / 32000;

    const std::string avi = dir.file("out.avi");
    {
        CAviWriter writer(source, avi);
        ASSERT_TRUE(writer.Remux(false, 32000, 48, {}));
    }
    const pvtest::CommandResult decode =
        pvtest::RunCommand("ffmpeg -nostdin -v error -i " + pvtest::Quote(avi) + " -f null -");
    EXPECT_EQ(decode.exitCode, 0);
    EXPECT_EQ(decode.output, "");
    EXPECT_NEAR(mediatest::DecodedSeconds(avi, "v:0", 1 / 25.0), 7.2, 1e-9);
    EXPECT_NEAR(mediatest::DecodedSeconds(avi, "a:0", 1152.0 / 32000) - mp3Delay, 7.2, 0.08);
    std::filesystem::remove(avi);

    const std::string mp3 = dir.file("out.mp3");
    {
        CMp3Writer writer(source, mp3);
        ASSERT_TRUE(writer.Convert(false, 32000, 48, {}));
    }
    EXPECT_NEAR(mediatest::DecodedSeconds(mp3, "a:0", 1152.0 / 32000) - mp3Delay, 7.2, 0.08);
}

} // namespace
