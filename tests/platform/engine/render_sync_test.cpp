// Picture and sound stay together: a clip with a white frame and a tone burst once per second
// is rendered with B-frames (both encoders' profiles use them) and decoded by ffmpeg and
// GStreamer; each flash must meet its beep within one output frame of the intended offset.

#include "render_helpers.h"

#include "media/avi_reader.h"
#include "media/avi_writer.h"
#include "media/mp3_enc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace enginetest;

namespace {

constexpr double kSourceSeconds = 6;

const std::string& FlashBeepClip() {
    static const std::string path = [] {
        std::string p = Scratch().file("flashbeep.mp4");
        // Flashes last two source frames so that a halved frame rate still shows each one.
        EXPECT_TRUE(pvtest::Ffmpeg(
            "-f lavfi -i \"color=c=black:s=160x120:r=25:d=6,drawbox=x=0:y=0:w=160:h=120:t=fill:"
            "c=white:enable='lt(mod(t,1),0.08)'\" -f lavfi -i "
            "\"aevalsrc='if(lt(mod(t,1),0.05),0.8*sin(2*PI*1000*t),0)':s=48000:c=stereo:d=6\" "
            "-c:v libx264 -g 50 -bf 3 -pix_fmt yuv420p -c:a aac -b:a 96k " +
            p));
        return p;
    }();
    return path;
}

// Onsets of the flashes (frame times) and of the beeps (seconds into the decoded sound).
std::vector<double> FlashOnsets(const std::vector<std::pair<double, double>>& frames) {
    std::vector<double> onsets;
    bool lit = false;
    for (const auto& [t, y] : frames) {
        bool bright = y > 128;
        if (bright && !lit) {
            onsets.push_back(t);
        }
        lit = bright;
    }
    return onsets;
}

std::vector<double> BeepOnsets(const std::vector<short>& sound, int rate) {
    std::vector<double> onsets;
    long last = -1000000;
    for (size_t i = 0; i < sound.size(); ++i) {
        if (std::abs(sound[i]) > 3000) {
            if (static_cast<long>(i) - last > rate / 2) {
                onsets.push_back(static_cast<double>(i) / rate);
            }
            last = static_cast<long>(i);
        }
    }
    return onsets;
}

// Each flash must show within one frame of where it belongs: the first output frame at or after
// the moment of its beep (less the sound's intended offset), since output frames sample the
// source on their own grid.
void ExpectInSync(const std::vector<double>& flashes, const std::vector<double>& beeps,
                  double offset, double framePeriod, double slack, const char* reader) {
    ASSERT_GE(flashes.size(), 5u) << reader;
    ASSERT_GE(beeps.size(), 5u) << reader;
    for (double f : flashes) {
        double best = 1e9;
        for (double b : beeps) {
            // Onsets are measured at 8000 Hz after a threshold: allow a tenth of a frame.
            double due = std::ceil((b - offset) / framePeriod - 0.1) * framePeriod;
            if (std::fabs(f - due) < std::fabs(best)) {
                best = f - due;
            }
        }
        EXPECT_LE(std::fabs(best), framePeriod + slack) << reader << ": flash at " << f;
    }
}

// GStreamer's decode, sampled at a fixed 25 frames per second from the buffers' timestamps.
void GstreamerOnsets(const std::string& file, std::vector<double>& flashes,
                     std::vector<double>& beeps) {
    std::string v = Scratch().file("gst.v"), a = Scratch().file("gst.a");
    auto r = pvtest::RunCommand(
        "gst-launch-1.0 -q filesrc location=" + pvtest::Quote(file) +
        " ! avidemux name=d d.video_0 ! queue ! decodebin ! videoconvert ! videoscale ! "
        "video/x-raw,format=GRAY8,width=16,height=16 ! videorate ! video/x-raw,framerate=25/1 ! "
        "filesink location=" +
        pvtest::Quote(v) +
        " d.audio_0 ! queue ! decodebin ! audioconvert ! audioresample ! "
        "audio/x-raw,format=S16LE,rate=8000,channels=1 ! filesink location=" +
        pvtest::Quote(a));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    std::string pictures = pvtest::ReadFileBytes(v);
    std::vector<std::pair<double, double>> frames;
    for (size_t i = 0; i + 256 <= pictures.size(); i += 256) {
        double sum = 0;
        for (size_t k = 0; k < 256; ++k) {
            sum += static_cast<unsigned char>(pictures[i + k]);
        }
        frames.emplace_back(static_cast<double>(i / 256) / 25.0, sum / 256);
    }
    flashes = FlashOnsets(frames);
    std::string bytes = pvtest::ReadFileBytes(a);
    std::vector<short> sound(bytes.size() / 2);
    std::memcpy(sound.data(), bytes.data(), sound.size() * 2);
    beeps = BeepOnsets(sound, 8000);
}

// Chunk kinds of a file in movi order ('v' video, 'a' sound) as the program's own reader sees
// them, with the size of each sound chunk.
struct ChunkOrder {
    std::string kinds;
    std::vector<std::uint32_t> soundSizes;
    std::uint32_t soundBufferSize = 0; // the sound stream header's suggested buffer size
};

ChunkOrder ReadChunkOrder(const std::string& file) {
    ChunkOrder order;
    CAviFile avi(file);
    EXPECT_TRUE(avi.Open()) << file;
    std::vector<std::pair<std::int64_t, char>> at;
    for (const auto& v : avi.VideoChunkTable) {
        at.emplace_back(v.position, 'v');
    }
    std::uint64_t before = 0;
    for (const auto& a : avi.AudioChunkTable) {
        at.emplace_back(a.position, 'a');
        order.soundSizes.push_back(static_cast<std::uint32_t>(a.total - before));
        before = a.total;
    }
    std::sort(at.begin(), at.end());
    for (const auto& entry : at) {
        order.kinds += entry.second;
    }
    order.soundBufferSize = avi.AudioStreamHeader.dwSuggestedBufferSize;
    return order;
}

// The longest run of pictures without a sound chunk, leaving out the run before the first one.
size_t LongestVideoRun(const std::string& kinds) {
    size_t longest = 0, run = 0;
    bool soundSeen = false;
    for (char k : kinds) {
        if (k == 'a') {
            longest = soundSeen ? std::max(longest, run) : longest;
            soundSeen = true;
            run = 0;
        } else {
            ++run;
        }
    }
    return std::max(longest, run);
}

// The intermediate holds a second of sound per chunk (the last one shorter), each placed among
// the pictures of its own time; the real remux spreads its MP3 chunks through the pictures the
// same way, and independent readers take its output.
void ExpectInterleaved(const std::string& out, double duration, double fps, int rate) {
    ChunkOrder order = ReadChunkOrder(out);
    const size_t seconds = static_cast<size_t>(std::ceil(duration - 1e-6));
    ASSERT_EQ(order.soundSizes.size(), seconds);
    long total = 0;
    for (size_t i = 0; i < seconds; ++i) {
        if (i + 1 < seconds) {
            EXPECT_EQ(order.soundSizes[i], static_cast<std::uint32_t>(rate * 2)) << "chunk " << i;
        }
        total += order.soundSizes[i];
    }
    EXPECT_EQ(total, std::lround(duration * rate) * 2);
    EXPECT_GE(order.soundBufferSize, static_cast<std::uint32_t>(rate * 2));
    // Sound chunk i starts at i seconds: the pictures before it are those of the time before.
    size_t pictures = 0, sound = 0;
    for (char k : order.kinds) {
        if (k == 'v') {
            ++pictures;
            continue;
        }
        EXPECT_NEAR(static_cast<double>(pictures), sound * fps, 1.0)
            << "sound chunk " << sound << " in " << order.kinds;
        ++sound;
    }

    std::string final = out + ".final.avi";
    ASSERT_TRUE(LoadMp3Encoder(pvtest::BinDir().string() + "/"));
    bool remuxed = CAviWriter(out, final).Remux(false, rate, 64, {});
    UnloadMp3Encoder();
    ASSERT_TRUE(remuxed);
    ChunkOrder mp3 = ReadChunkOrder(final);
    EXPECT_GE(mp3.soundSizes.size(), seconds);
    EXPECT_LE(LongestVideoRun(mp3.kinds), static_cast<size_t>(std::lround(1.5 * fps))) << mp3.kinds;
    ExpectIndependentReadersAccept(final, true);
}

struct SyncCase {
    bool divx;
    double threshold; // 30: keep 25 fps; 18: halve to 12.5 with the sound 0.3 s (0.32) later
    const char* fourcc;
};

void PrintTo(const SyncCase& c, std::ostream* os) {
    *os << c.fourcc;
}

class RenderSync : public ::testing::TestWithParam<SyncCase> {};

TEST_P(RenderSync, OneChunkPerFrameAndSoundMeetsPicture) {
    const SyncCase& c = GetParam();
    PartSpec part;
    part.source = FlashBeepClip();
    part.stop = kSourceSeconds;
    part.divx = c.divx;
    part.threshold = c.threshold;
    part.width = 176;
    part.height = 144;
    std::string out =
        Scratch().file(std::string("sync_") + c.fourcc + std::to_string(int(c.threshold)) + ".avi");
    RenderOutcome r = RenderPart(part, out);
    ASSERT_EQ(r.eventCode, EC_COMPLETE) << r.error;
    bool halved = c.threshold < 25;
    double fps = halved ? 12.5 : 25;
    double offset = halved ? 0.32 : 0;
    EXPECT_DOUBLE_EQ(r.outputFps, fps);
    EXPECT_NEAR(r.duration, kSourceSeconds + offset, 1e-6);
    long frames = std::lround(std::ceil(r.duration * fps - 1e-6));

    std::string video =
        Probe(out, "v:0", "codec_name,codec_tag_string,width,height,r_frame_rate,nb_frames");
    EXPECT_NE(video.find("codec_name=mpeg4"), std::string::npos) << video;
    EXPECT_NE(video.find(std::string("codec_tag_string=") + c.fourcc), std::string::npos) << video;
    EXPECT_NE(video.find("width=176\nheight=144"), std::string::npos) << video;
    EXPECT_NE(video.find(halved ? "r_frame_rate=25/2" : "r_frame_rate=25/1"), std::string::npos);
    EXPECT_NE(video.find("nb_frames=" + std::to_string(frames)), std::string::npos) << video;
    std::string audio = Probe(out, "a:0", "index,codec_name,sample_rate,channels");
    EXPECT_NE(audio.find("index=1\ncodec_name=pcm_s16le\nsample_rate=32000\nchannels=1"),
              std::string::npos)
        << audio;

    // The program's own reader sees the same chunks: one per frame, and all the sound.
    CAviFile avi(out);
    ASSERT_TRUE(avi.Open());
    long chunks = 0;
    std::uint32_t size = 0;
    bool compressed = false;
    while (avi.ReadVideoChunk(size, compressed) != nullptr) {
        ++chunks;
    }
    EXPECT_EQ(chunks, frames);
    long soundBytes = 0;
    while (avi.ReadAudioChunk(size) != nullptr) {
        soundBytes += size;
    }
    EXPECT_EQ(soundBytes, std::lround(r.duration * 32000) * 2);

    ExpectInSync(FlashOnsets(DecodeLuma(out)), BeepOnsets(DecodeSound(out), 8000), offset, 1 / fps,
                 0.005, "ffmpeg");
    std::vector<double> flashes, beeps;
    GstreamerOnsets(out, flashes, beeps);
    ExpectInSync(flashes, beeps, offset, 1 / fps, 0.005, "GStreamer");
    ExpectIndependentReadersAccept(out, true);
    ExpectInterleaved(out, r.duration, fps, 32000);
}

INSTANTIATE_TEST_SUITE_P(Encoders, RenderSync,
                         ::testing::Values(SyncCase{false, 30, "XVID"}, SyncCase{false, 18, "XVID"},
                                           SyncCase{true, 30, "DX50"}, SyncCase{true, 18, "DX50"}),
                         [](const auto& testInfo) {
                             return std::string(testInfo.param.fourcc) +
                                    (testInfo.param.threshold < 25 ? "_halved" : "_full");
                         });

} // namespace
