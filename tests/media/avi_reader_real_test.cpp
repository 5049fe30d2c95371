// The AVI reader on files written by real muxers: libavformat (the render engine's muxer), the
// GStreamer avimux, mencoder, and the sample files in the shared media folder. Every chunk and
// every key-frame mark must agree with what ffprobe reads from the same file.

#include "media/avi_reader.h"
#include "media_test_support.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// What ffprobe reports for one stream: the number of packets, the sum of their sizes, and one key
// flag per packet, in order.
struct Packets {
    std::size_t count = 0;
    std::uint64_t bytes = 0;
    std::vector<bool> key;
};

// Parses ffprobe's CSV lines of the form "size,flags". A flags field starting with 'K' marks a key
// packet; for example, "1234,K_" adds 1234 bytes and a true flag. Lines without a comma are
// skipped.
Packets ProbePackets(const std::string& path, const char* stream) {
    const pvtest::CommandResult r =
        pvtest::RunCommand(std::string("ffprobe -v error -select_streams ") + stream +
                           " -show_entries packet=size,flags -of csv=p=0 " + pvtest::Quote(path));
    Packets p;
    std::istringstream in(r.output);
    for (std::string line; std::getline(in, line);) {
        const std::size_t comma = line.find(',');
        if (comma != std::string::npos) {
            ++p.count;
            p.bytes += std::stoull(line.substr(0, comma));
            p.key.push_back(line[comma + 1] == 'K');
        }
    }
    return p;
}

// Reads the file through CAviFile and compares it with ffprobe's view of v:0 and a:0. Empty video
// chunks count toward videoRead, which must equal dwTotalFrames. They are left out of the count
// and key comparison with ffprobe. Key flags are matched by position among the non-empty chunks.
void ExpectAgreesWithFfprobe(const std::string& path) {
    SCOPED_TRACE(path);
    CAviFile f(path);
    ASSERT_TRUE(f.Open());
    const Packets video = ProbePackets(path, "v:0");
    const Packets audio = ProbePackets(path, "a:0");
    ASSERT_GT(video.count, 0u);
    // ffprobe leaves out chunks of no bytes; they are compared apart.
    std::size_t videoRead = 0;
    std::size_t videoNonEmpty = 0;
    std::size_t keyMismatches = 0;
    std::uint32_t size = 0;
    bool compressed = false;
    while (f.ReadVideoChunk(size, compressed) != nullptr) {
        ++videoRead;
        if (size == 0) {
            continue;
        }
        // The bound keeps surplus chunks from indexing past ffprobe's list; the count check below
        // still catches them.
        if (videoNonEmpty < video.key.size() &&
            video.key[videoNonEmpty] != f.LastVideoChunkIsKey()) {
            ++keyMismatches;
        }
        ++videoNonEmpty;
    }
    std::size_t audioRead = 0;
    std::uint64_t audioBytes = 0;
    while (f.ReadAudioChunk(size) != nullptr) {
        ++audioRead;
        audioBytes += size;
    }
    EXPECT_EQ(videoNonEmpty, video.count);
    EXPECT_EQ(f.MainHeader.dwTotalFrames, videoRead);
    EXPECT_EQ(keyMismatches, 0u);
    // ffmpeg cuts long PCM chunks into several packets: compare the bytes.
    EXPECT_EQ(audioBytes, audio.bytes);
    // NumAudioChunks must equal the number of audio chunks the cursor returns.
    EXPECT_EQ(static_cast<std::size_t>(f.NumAudioChunks), audioRead);
}

// All tests of the suite share one TempDir, created in SetUpTestSuite and deleted in
// TearDownTestSuite. Each test uses its own file names, so they do not collide.
class RealWriters : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_dir = new pvtest::TempDir; }
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }
    static std::string File(const char* name) { return s_dir->file(name); }
    static pvtest::TempDir* s_dir;
};
pvtest::TempDir* RealWriters::s_dir = nullptr;

TEST_F(RealWriters, LibavformatIntermediates) {
    mediatest::Intermediate xvid;
    ASSERT_TRUE(mediatest::MakeIntermediate(File("xvid.avi"), xvid));
    ExpectAgreesWithFfprobe(File("xvid.avi"));

    // A variant of the default intermediate: DX50 tag, stereo, 22050 Hz.
    mediatest::Intermediate dx50;
    dx50.videoCodec = "mpeg4 -vtag DX50";
    dx50.stereo = true;
    dx50.sampleRate = 22050;
    ASSERT_TRUE(mediatest::MakeIntermediate(File("dx50.avi"), dx50));
    ExpectAgreesWithFfprobe(File("dx50.avi"));
}

TEST_F(RealWriters, GStreamerAvimux) {
    const std::string out = File("gst.avi");
    // 30 JPEG frames and 12 buffers of mono S16LE at 32000 Hz. "m." links the audio branch into
    // the same avimux.
    const pvtest::CommandResult r = pvtest::RunCommand(
        "gst-launch-1.0 -q videotestsrc num-buffers=30 ! "
        "video/x-raw,width=160,height=120,framerate=25/1 ! jpegenc ! avimux name=m ! "
        "filesink location=" +
        pvtest::Quote(out) +
        " audiotestsrc num-buffers=12 ! audio/x-raw,format=S16LE,rate=32000,channels=1 ! m.");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ExpectAgreesWithFfprobe(out);
}

TEST_F(RealWriters, Mencoder) {
    mediatest::Intermediate source;
    ASSERT_TRUE(mediatest::MakeIntermediate(File("mencoder-in.avi"), source));
    const std::string out = File("mencoder.avi");
    // Copies the video and rewrites the sound as PCM, so the result is mencoder's own AVI layout.
    const pvtest::CommandResult r =
        pvtest::RunCommand("mencoder -really-quiet " + pvtest::Quote(File("mencoder-in.avi")) +
                           " -ovc copy -oac pcm -of avi -o " + pvtest::Quote(out));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ExpectAgreesWithFfprobe(out);
}

TEST_F(RealWriters, SharedSamples) {
    // Skipped when the shared sample files are absent.
    PV_SKIP_WITHOUT_SHARED_MEDIA("mjpeg-pcm8.avi", "movie-hello.avi");
    ExpectAgreesWithFfprobe(pvtest::SharedMedia("mjpeg-pcm8.avi").string());
    ExpectAgreesWithFfprobe(pvtest::SharedMedia("movie-hello.avi").string());
}

} // namespace
