// The remux: the header layout (the 2498-byte example), the interleave order, the indexes and
// key-frame marks, what independent readers make of real outputs, seeking, and every way the remux
// must fail (short writes, cancellation, damaged sources).

#include "media/avi_writer.h"
#include "media/remux_progress.h"
#include "media_test_support.h"
#include "test_support.h"
#include "writer_fixture.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using mediatest::Intermediate;

bool Remux(const std::string& source, const std::string& output, bool stereo, int rate, int bitRate,
           const PumpEvents& pump = {}) {
    CAviWriter writer(source, output);
    return writer.Remux(stereo, rate, bitRate, pump);
}

// Runs body in a child process whose files may not grow beyond limit bytes; returns its result.
bool RunWithFileSizeLimit(rlim_t limit, const std::function<bool()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN); // a write past the limit then fails instead of killing
        rlimit r{limit, limit};
        setrlimit(RLIMIT_FSIZE, &r);
        _exit(body() ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class AviWriterTest : public WriterTest {
protected:
    pvtest::TempDir dir;
    std::string Src() const { return dir.file("zelk4444.avi"); }
    std::string Out() const { return dir.file("out.avi"); }
};

// V = 250 video chunks of 40 ms with a 40-byte format, A = 10 audio chunks of one second of
// 32 kHz mono PCM (each completes encoder blocks): ten seconds of both.
HandBuilt Example() {
    HandBuilt s;
    for (std::uint32_t i = 0; i < 250; ++i) {
        s.videoSizes.push_back(101 + i % 3); // odd and even sizes
    }
    s.audioSizes.assign(10, 64000);
    s.videoPerAudio = 25;
    return s;
}

// The movi chunks as letters: 'v' a picture, 'a' a sound chunk.
std::string ChunkOrder(const std::vector<ChunkInfo>& chunks) {
    std::string order;
    for (const ChunkInfo& c : chunks) {
        order += c.id == "00dc" ? 'v' : c.id == "01wb" ? 'a' : '?';
    }
    return order;
}

// The order up to the final MP3 chunk, which holds what the encoder kept to the end (when any).
void ExpectOrder(const std::string& order, const std::string& expected) {
    EXPECT_EQ(order.substr(0, expected.size()), expected);
    EXPECT_TRUE(order.size() == expected.size() ||
                (order.size() == expected.size() + 1 && order.back() == 'a'))
        << order;
}

std::string Repeat(char c, std::size_t n) {
    return std::string(n, c);
}

TEST_F(AviWriterTest, HeaderLayoutIndexesAndChunkOrderOfTheExample) {
    pvtest::WriteFileBytes(Src(), BuildIntermediate(Example()));
    ASSERT_TRUE(Remux(Src(), Out(), false, 32000, 48));
    const std::string f = pvtest::ReadFileBytes(Out());
    const std::string src = pvtest::ReadFileBytes(Src());

    // The fixed places of the example: H = 378 + 40 + 8*250 + 8*10 = 2498.
    EXPECT_EQ(Get4(f, 0), "RIFF");
    EXPECT_EQ(Get32(f, 4), f.size() - 8);
    const std::size_t moviEnd = f.rfind("idx1");
    EXPECT_EQ(Get4(f, 8), "AVI ");
    EXPECT_EQ(Get32(f, 16), 2466u);
    EXPECT_EQ(Get32(f, 92), 2148u);
    EXPECT_EQ(Get4(f, 212), "indx");
    EXPECT_EQ(Get32(f, 216), 2024u);
    EXPECT_EQ(Get4(f, 2244), "LIST");
    EXPECT_EQ(Get32(f, 2248), 234u);
    EXPECT_EQ(Get4(f, 2358), "indx");
    EXPECT_EQ(Get32(f, 2362), 120u);
    EXPECT_EQ(Get4(f, 2486), "LIST");
    EXPECT_EQ(Get32(f, 2490), moviEnd - 2498 + 4);
    EXPECT_EQ(Get4(f, 2494), "movi");

    // avih: the source's, with AVIF_HASINDEX for the legacy index; strh and strf of the video
    // copied.
    const std::size_t srcAvih = src.find("avih") + 8;
    std::string expectedAvih = src.substr(srcAvih, 56);
    expectedAvih[12] = static_cast<char>(expectedAvih[12] | 0x10);
    EXPECT_EQ(f.substr(32, 56), expectedAvih);
    EXPECT_EQ(f.substr(108, 56), src.substr(src.find("strh") + 8, 56));
    EXPECT_EQ(f.substr(172, 40), src.substr(src.find("strf") + 8, 40));

    // Chunk order by time: each second of sound as the pictures reach its start (the first at
    // once, then one after every 25 pictures), the final MP3 chunk last.
    const std::vector<ChunkInfo> chunks = MoviChunks(f, 2486);
    std::string expected;
    for (int i = 0; i < 10; ++i) {
        expected += 'a' + Repeat('v', 25);
    }
    ExpectOrder(ChunkOrder(chunks), expected);

    // Index entries: data positions and sizes, bit 31 for frames that are not key frames.
    EXPECT_EQ(Get32(f, 180 + 40), 0x01000002u); // wLongsPerEntry 2, subtype 0, type 1 (chunks)
    EXPECT_EQ(Get32(f, 184 + 40), 250u);
    EXPECT_EQ(Get4(f, 188 + 40), "00db");
    std::size_t v = 0, a = 0;
    std::uint64_t mp3Bytes = 0;
    std::uint32_t largest = 0;
    for (const ChunkInfo& c : chunks) {
        if (c.id == "00dc") {
            EXPECT_EQ(c.size, 101 + v % 3);
            EXPECT_EQ(Get32(f, 244 + 8 * v), c.position + 8);
            EXPECT_EQ(Get32(f, 248 + 8 * v), c.size | (v % 12 == 0 ? 0 : 0x80000000u)) << v;
            EXPECT_EQ(f.substr(c.position + 8, c.size), std::string(c.size, char('A' + v % 26)));
            const std::size_t legacy = moviEnd + 8 + 16 * (&c - chunks.data());
            EXPECT_EQ(Get32(f, legacy + 4), v % 12 == 0 ? 0x10u : 0u); // AVIIF_KEYFRAME
            ++v;
        } else {
            EXPECT_EQ(Get32(f, 2390 + 8 * a), c.position + 8);
            EXPECT_EQ(Get32(f, 2394 + 8 * a), c.size);
            EXPECT_EQ(static_cast<unsigned char>(f[c.position + 8]), 0xFF);
            mp3Bytes += c.size;
            largest = std::max(largest, c.size);
            ++a;
        }
    }
    EXPECT_EQ(v, 250u);
    const std::size_t M = a;
    EXPECT_GE(M, 10u);
    EXPECT_EQ(Get32(f, 2244 + 122 + 4), M); // nEntriesInUse
    EXPECT_EQ(Get4(f, 2244 + 122 + 8), "01wb");
    for (std::size_t slot = M; slot < 12; ++slot) {
        EXPECT_EQ(Get32(f, 2390 + 8 * slot), 0u);
        EXPECT_EQ(Get32(f, 2394 + 8 * slot), 0u);
    }

    // The audio stream: a byte stream at the MP3 byte rate, and its MPEG Layer-3 record.
    const std::size_t strh = 2244 + 20;
    EXPECT_EQ(Get4(f, strh), "auds");
    EXPECT_EQ(Get32(f, strh + 20), 1u);          // dwScale
    EXPECT_EQ(Get32(f, strh + 24), 6000u);       // dwRate = 48 * 125
    EXPECT_EQ(Get32(f, strh + 32), mp3Bytes);    // dwLength
    EXPECT_EQ(Get32(f, strh + 36), largest);     // dwSuggestedBufferSize
    EXPECT_EQ(Get32(f, strh + 40), 0xFFFFFFFFu); // dwQuality
    EXPECT_EQ(Get32(f, strh + 44), 1u);          // dwSampleSize
    const std::string wf = f.substr(2244 + 84, 30);
    const std::string expectedFormat = [] {
        mediatest::RiffWriter w;
        w.U16(0x55).U16(1).U32(32000).U32(6000).U16(1).U16(0).U16(12).U16(1).U32(2);
        w.U16(216).U16(1).U16(0); // a 48 kbit/s frame at 32000 Hz is 216 bytes
        return w.Bytes();
    }();
    EXPECT_EQ(wf, expectedFormat);

    // Our own reader takes the result back through its OpenDML indexes.
    CAviFile back(Out());
    ASSERT_TRUE(back.Open());
    EXPECT_TRUE(back.HasVideoChunkTable);
    EXPECT_EQ(back.NumAudioChunks, static_cast<std::int32_t>(M));
    EXPECT_EQ(back.VideoChunkTable.size(), 250u);
}

// Sound chunks go out as soon as the pictures written reach the time their sound starts; times
// come from the video stream's scale and rate (or the main header's frame time) and from the PCM
// byte rate of the remux's own sound description.
TEST_F(AviWriterTest, SoundGoesOutAsThePicturesReachItsTime) {
    struct Pictures {
        std::uint32_t scale, rate, count;
    };
    struct Sound {
        bool stereo;
        int sampleRate, bitRate;
        std::vector<std::uint32_t> chunkSizes;
    };
    const struct {
        const char* name;
        Pictures pictures;
        Sound sound;
        std::string expected;
    } cases[] = {
        // 40 ms frames; sound starting at 0, 0.5, 0.75 and 1.75 s (13, 18.75 and 43.75 frames).
        {"uneven chunks",
         {1, 25, 60},
         {false, 32000, 48, {32000, 16000, 64000, 32000}},
         'a' + Repeat('v', 13) + 'a' + Repeat('v', 6) + 'a' + Repeat('v', 25) + 'a' +
             Repeat('v', 16)},
        // The sound outlasts the 0.4 s of pictures: what starts after them follows the last one.
        {"sound beyond the pictures",
         {1, 25, 10},
         {false, 32000, 48, {16000, 16000, 16000, 16000}},
         'a' + Repeat('v', 7) + 'a' + Repeat('v', 3) + "aa"},
        // 80 ms frames (scale 2, rate 25); stereo 22050 Hz is 88200 bytes a second, so these are
        // half-second chunks.
        {"stereo, scaled rate",
         {2, 25, 20},
         {true, 22050, 64, {44100, 44100, 44100}},
         'a' + Repeat('v', 7) + 'a' + Repeat('v', 6) + 'a' + Repeat('v', 7)},
        // No rate in the stream header: the main header's 80 ms per frame.
        {"main header's frame time",
         {0, 0, 20},
         {false, 32000, 48, {32000, 32000}},
         'a' + Repeat('v', 7) + 'a' + Repeat('v', 13)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HandBuilt s;
        s.videoSizes.assign(c.pictures.count, 30);
        s.audioSizes = c.sound.chunkSizes;
        s.frameScale = c.pictures.scale;
        s.frameRate = c.pictures.rate;
        pvtest::WriteFileBytes(Src(), BuildIntermediate(s));
        ASSERT_TRUE(Remux(Src(), Out(), c.sound.stereo, c.sound.sampleRate, c.sound.bitRate));
        const std::string f = pvtest::ReadFileBytes(Out());
        const auto H = static_cast<std::uint32_t>(378 + 40 + 8 * c.pictures.count +
                                                  8 * c.sound.chunkSizes.size());
        ExpectOrder(ChunkOrder(MoviChunks(f, H - 12)), c.expected);
    }
}

TEST_F(AviWriterTest, SmallAudioChunksYieldFewerMp3ChunksThanSourceChunks) {
    HandBuilt s;
    for (int i = 0; i < 40; ++i) {
        s.videoSizes.push_back(20);
    }
    s.audioSizes.assign(40, 1000); // less than one encoder block each
    pvtest::WriteFileBytes(Src(), BuildIntermediate(s));
    ASSERT_TRUE(Remux(Src(), Out(), false, 32000, 48));
    const std::string f = pvtest::ReadFileBytes(Out());
    const std::uint32_t H = 378 + 40 + 8 * 40 + 8 * 40;
    std::size_t mp3Chunks = 0;
    for (const ChunkInfo& c : MoviChunks(f, H - 12)) {
        mp3Chunks += c.id == "01wb" ? 1 : 0;
    }
    EXPECT_LT(mp3Chunks, 40u);
    EXPECT_EQ(Get32(f, 204 + 40 + 8 * 40 + 122 + 4), mp3Chunks); // nEntriesInUse = M
}

struct Format {
    const char* name;
    bool stereo;
    int rate;
    int bitRate;
    const char* videoCodec;
};

class AviWriterReaders : public AviWriterTest, public ::testing::WithParamInterface<Format> {};

TEST_P(AviWriterReaders, RealIntermediateRemuxesToAFileEveryReaderAccepts) {
    const Format& k = GetParam();
    Intermediate in;
    in.seconds = 3;
    in.stereo = k.stereo;
    in.sampleRate = k.rate;
    in.videoCodec = k.videoCodec;
    ASSERT_TRUE(mediatest::MakeIntermediate(Src(), in));
    ASSERT_TRUE(Remux(Src(), Out(), k.stereo, k.rate, k.bitRate));

    const std::vector<std::string> streams = mediatest::ProbeStreams(Out());
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[0], "mpeg4,video,208,176");
    EXPECT_EQ(streams[1], "mp3,audio," + std::to_string(k.rate) + "," + (k.stereo ? "2" : "1"));
    EXPECT_EQ(mediatest::CheckWithReaders(Out(), true), "");
    // Sound and picture end together, within one video frame (80 ms at 12.5 frames a second),
    // once the MP3 codec's fixed delay (576 + 529 samples) is allowed for.
    const double video = mediatest::DecodedSeconds(Out(), "v:0", 1 / 12.5);
    const double audio =
        mediatest::DecodedSeconds(Out(), "a:0", (k.rate >= 32000 ? 1152.0 : 576.0) / k.rate);
    EXPECT_NEAR(video, 3.0, 0.08);
    EXPECT_NEAR(audio - (576.0 + 529.0) / k.rate, video, 0.08);

    // The format record's padding flag (ISO 0, off 2) tells what the frames do: at 22050 Hz some
    // carry the padding byte, at 32000 Hz none.
    const std::string f = pvtest::ReadFileBytes(Out());
    std::string mp3;
    for (const ChunkInfo& c : MoviChunks(f, static_cast<std::uint32_t>(f.find("movi") - 8))) {
        if (c.id == "01wb") {
            mp3 += f.substr(c.position + 8, c.size);
        }
    }
    int frames = 0, padded = 0;
    for (std::size_t at = 0; at + 4 <= mp3.size(); ++frames) {
        const std::uint32_t h = std::uint32_t{static_cast<std::uint8_t>(mp3[at])} << 24 |
                                std::uint32_t{static_cast<std::uint8_t>(mp3[at + 1])} << 16 |
                                std::uint32_t{static_cast<std::uint8_t>(mp3[at + 2])} << 8 |
                                static_cast<std::uint8_t>(mp3[at + 3]);
        ASSERT_NE(MpegFrameLength(h), 0u) << "frame " << frames;
        padded += (h >> 9) & 1;
        at += MpegFrameLength(h);
    }
    EXPECT_GT(frames, 50);
    EXPECT_EQ(padded > 0, k.rate == 22050) << padded << " of " << frames;
    const std::size_t record = f.find("strf", f.find("auds")) + 8;
    EXPECT_EQ(Get32(f, record + 20), padded > 0 ? 0u : 2u);
}

INSTANTIATE_TEST_SUITE_P(Formats, AviWriterReaders,
                         ::testing::Values(Format{"Mono32k", false, 32000, 48, "libxvid"},
                                           Format{"Stereo32k", true, 32000, 96, "libxvid"},
                                           Format{"Mono22k", false, 22050, 32, "mpeg4 -vtag DX50"},
                                           Format{"Stereo22k", true, 22050, 64, "libxvid"}),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

std::vector<std::string> PacketFlags(const std::string& path) {
    const pvtest::CommandResult r = pvtest::RunCommand(
        "ffprobe -v error -select_streams v:0 -show_entries packet=flags -of csv=p=0 " +
        pvtest::Quote(path));
    std::vector<std::string> flags;
    std::istringstream in(r.output);
    for (std::string line; std::getline(in, line);) {
        flags.push_back(line);
    }
    return flags;
}

std::string RunOk(const std::string& command) {
    const pvtest::CommandResult r = pvtest::RunCommand(command);
    EXPECT_EQ(r.exitCode, 0) << command << "\n" << r.output;
    return r.output;
}

TEST_F(AviWriterTest, KeyFrameMarksFollowTheSourceAndSeekingLandsOnKeyFrames) {
    Intermediate in;
    in.seconds = 8;
    in.gop = 25; // a key frame every two seconds
    ASSERT_TRUE(mediatest::MakeIntermediate(Src(), in));
    ASSERT_TRUE(Remux(Src(), Out(), false, 32000, 48));

    const std::vector<std::string> source = PacketFlags(Src());
    const std::vector<std::string> output = PacketFlags(Out());
    ASSERT_EQ(output.size(), source.size());
    std::size_t keys = 0;
    for (std::size_t i = 0; i < source.size(); ++i) {
        EXPECT_EQ(output[i][0], source[i][0]) << "frame " << i;
        keys += source[i][0] == 'K' ? 1 : 0;
    }
    EXPECT_GE(keys, 4u);
    EXPECT_LT(keys, source.size() / 4);

    // A seek into the middle of a group of pictures decodes exactly the frame it does in the
    // source, whose index ffmpeg wrote itself: with ffmpeg and with mplayer.
    for (const char* t : {"1.3", "3.7", "5.1"}) {
        SCOPED_TRACE(t);
        auto ffmpegFrame = [&](const std::string& file) {
            return RunOk("ffmpeg -nostdin -v error -ss " + std::string(t) + " -i " +
                         pvtest::Quote(file) + " -an -frames:v 1 -f framemd5 - | grep -v '^#'");
        };
        const std::string fromOutput = ffmpegFrame(Out());
        EXPECT_FALSE(fromOutput.empty());
        EXPECT_EQ(fromOutput, ffmpegFrame(Src()));

        // The first packet after a fast seek is a key frame.
        const std::string first =
            RunOk("ffprobe -v error -read_intervals " + std::string(t) +
                  "%+#1 -select_streams v:0 -show_entries packet=flags -of csv=p=0 " +
                  pvtest::Quote(Out()));
        EXPECT_EQ(first.substr(0, 1), "K") << first;

        auto mplayerFrame = [&](const std::string& file, const std::string& md5) {
            RunOk("mplayer -nolirc -noconfig all -really-quiet -nosound -ss " + std::string(t) +
                  " -frames 1 -vo md5sum:outfile=" + pvtest::Quote(md5) + " " +
                  pvtest::Quote(file));
            return pvtest::ReadFileBytes(md5);
        };
        const std::string mplayerOut = mplayerFrame(Out(), dir.file("out.md5"));
        EXPECT_FALSE(mplayerOut.empty());
        EXPECT_EQ(mplayerOut, mplayerFrame(Src(), dir.file("src.md5")));
    }
}

TEST_F(AviWriterTest, ShortWriteFailsTheRemux) {
    Intermediate in;
    in.seconds = 3;
    ASSERT_TRUE(mediatest::MakeIntermediate(Src(), in));
    ASSERT_TRUE(Remux(Src(), dir.file("full.avi"), false, 32000, 48));
    const auto size = static_cast<rlim_t>(pvtest::ReadFileBytes(dir.file("full.avi")).size());
    // Not even the placeholder fits; the disk fills in the middle of the chunks; the last bytes
    // of the chunks do not fit.
    for (rlim_t limit : {rlim_t{1000}, size / 2, size - 10}) {
        SCOPED_TRACE(limit);
        EXPECT_FALSE(
            RunWithFileSizeLimit(limit, [&] { return Remux(Src(), Out(), false, 32000, 48); }));
    }
    EXPECT_TRUE(RunWithFileSizeLimit(size, [&] { return Remux(Src(), Out(), false, 32000, 48); }));
}

TEST_F(AviWriterTest, CancelStopsAtAProgressStepAndLeavesTheHeaderZero) {
    Intermediate in;
    in.seconds = 4;
    ASSERT_TRUE(mediatest::MakeIntermediate(Src(), in));
    int pumps = 0;
    std::vector<double> progress;
    ASSERT_TRUE(Remux(Src(), Out(), false, 32000, 48, [&] {
        ++pumps;
        progress.push_back(RemuxProgress);
        return false;
    }));
    // About every 100000 bytes processed (video and PCM), with rising progress below 1.
    const auto sourceSize = pvtest::ReadFileBytes(Src()).size();
    EXPECT_GE(pumps, static_cast<int>(sourceSize / 100000) - 2);
    EXPECT_LE(pumps, static_cast<int>(sourceSize / 100000) + 1);
    for (std::size_t i = 1; i < progress.size(); ++i) {
        EXPECT_GE(progress[i], progress[i - 1]);
    }
    EXPECT_GT(progress.back(), 0.5);
    EXPECT_LE(progress.back(), 0.99);

    pumps = 0;
    EXPECT_FALSE(Remux(Src(), Out(), false, 32000, 48, [&] { return ++pumps == 2; }));
    EXPECT_EQ(pumps, 2);
    const std::string f = pvtest::ReadFileBytes(Out());
    ASSERT_GT(f.size(), 400u);
    EXPECT_EQ(f.substr(0, 400), std::string(400, '\0'));
}

TEST_F(AviWriterTest, RefusesWhatItCannotRemux) {
    // Output that cannot be created; a source that is no AVI; one without video; an index that
    // counts audio chunks the movi data does not hold; an OpenDML file of several RIFF forms.
    pvtest::WriteFileBytes(Src(), BuildIntermediate(Example()));
    EXPECT_FALSE(Remux(Src(), dir.file("missing/out.avi"), false, 32000, 48));
    pvtest::WriteFileBytes(dir.file("text.avi"), "not an AVI at all");
    EXPECT_FALSE(Remux(dir.file("text.avi"), Out(), false, 32000, 48));
    EXPECT_FALSE(Remux(dir.file("absent.avi"), Out(), false, 32000, 48));

    HandBuilt noVideo = Example();
    noVideo.withVideo = false;
    pvtest::WriteFileBytes(Src(), BuildIntermediate(noVideo));
    EXPECT_FALSE(Remux(Src(), Out(), false, 32000, 48));

    HandBuilt extra = Example();
    extra.extraAudioEntries = 3;
    pvtest::WriteFileBytes(Src(), BuildIntermediate(extra));
    EXPECT_FALSE(Remux(Src(), Out(), false, 32000, 48));

    // An OpenDML file whose later forms would be left out.
    HandBuilt avix = Example();
    avix.avix = true;
    pvtest::WriteFileBytes(Src(), BuildIntermediate(avix));
    EXPECT_FALSE(Remux(Src(), Out(), false, 32000, 48));
}

TEST_F(AviWriterTest, VideoWithoutSoundStillMakesAPlayableFile) {
    Intermediate in;
    in.seconds = 2;
    in.extra = "-an";
    ASSERT_TRUE(mediatest::MakeIntermediate(Src(), in));
    ASSERT_TRUE(Remux(Src(), Out(), false, 32000, 48));
    const std::string ffmpeg =
        RunOk("ffmpeg -nostdin -v error -i " + pvtest::Quote(Out()) + " -map 0:v -f null -");
    EXPECT_EQ(ffmpeg, "");
}

} // namespace
