// Time in the converter's outputs as players see it. Lip sync: a film with a white frame and a
// beep together once a second is converted, and ffmpeg, GStreamer and MPlayer each decode the
// output; every beep must sound within one output frame of its flash, at the start and at the
// end of every part, also when sound was lost in the source. Sources that do not know their
// length are converted to their end.

#include "output_checks.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;
using namespace pvtest;

namespace {

constexpr int kWidth = 16, kHeight = 12, kSoundRate = 8000;

// Times of the frames where a flash begins, at fps.
std::vector<double> FlashOnsets(const std::string& gray, double fps) {
    std::vector<double> onsets;
    bool lit = false;
    const std::size_t frameBytes = kWidth * kHeight;
    for (std::size_t i = 0; (i + 1) * frameBytes <= gray.size(); ++i) {
        long sum = 0;
        for (std::size_t p = 0; p < frameBytes; ++p) {
            sum += static_cast<unsigned char>(gray[i * frameBytes + p]);
        }
        const bool bright = sum / static_cast<long>(frameBytes) > 128;
        if (bright && !lit) {
            onsets.push_back(i / fps);
        }
        lit = bright;
    }
    return onsets;
}

// Times where a beep begins in 16-bit mono sound at kSoundRate.
std::vector<double> BeepOnsets(const std::string& pcm) {
    std::vector<double> onsets;
    long last = -1000000;
    for (std::size_t i = 0; (i + 1) * 2 <= pcm.size(); ++i) {
        std::int16_t sample;
        std::memcpy(&sample, pcm.data() + i * 2, 2);
        if (std::abs(sample) > 3000) {
            if (static_cast<long>(i) - last > kSoundRate / 2) {
                onsets.push_back(static_cast<double>(i) / kSoundRate);
            }
            last = static_cast<long>(i);
        }
    }
    return onsets;
}

// Beep minus flash for each flash that has a beep within half a second.
std::vector<double> SoundMinusPicture(const std::vector<double>& flashes,
                                      const std::vector<double>& beeps) {
    std::vector<double> offsets;
    for (double beep : beeps) {
        double nearest = 1e9;
        for (double flash : flashes) {
            if (std::fabs(beep - flash) < std::fabs(nearest)) {
                nearest = beep - flash;
            }
        }
        if (std::fabs(nearest) < 0.5) {
            offsets.push_back(nearest);
        }
    }
    return offsets;
}

struct Decoded {
    std::string reader;
    std::string gray; // kWidth x kHeight frames
    std::string pcm;  // mono at kSoundRate
};

std::vector<Decoded> DecodeWithEveryReader(const std::string& path, const std::string& scratch) {
    const std::string v = scratch + ".gray", a = scratch + ".pcm";
    const std::string size = std::to_string(kWidth) + ":" + std::to_string(kHeight);
    const std::string rate = std::to_string(kSoundRate);
    std::vector<Decoded> decoded;
    RunCommand("ffmpeg -nostdin -v error -y -i " + Quote(path) + " -map 0:v -vf scale=" + size +
               " -pix_fmt gray -fps_mode passthrough -f rawvideo " + Quote(v) +
               " -map 0:a -ac 1 -ar " + rate + " -f s16le " + Quote(a));
    decoded.push_back({"ffmpeg", ReadFileBytes(v), ReadFileBytes(a)});
    RunCommand("gst-launch-1.0 -q filesrc location=" + Quote(path) +
               " ! avidemux name=d d.video_0 ! queue ! decodebin ! videoconvert ! videoscale ! "
               "video/x-raw,format=GRAY8,width=" +
               std::to_string(kWidth) + ",height=" + std::to_string(kHeight) +
               " ! filesink location=" + Quote(v) +
               " d.audio_0 ! queue ! decodebin ! audioconvert ! audioresample ! "
               "audio/x-raw,format=S16LE,channels=1,rate=" +
               rate + " ! filesink location=" + Quote(a));
    decoded.push_back({"GStreamer", ReadFileBytes(v), ReadFileBytes(a)});
    const std::string y4m = scratch + ".y4m", wav = scratch + ".wav";
    RunCommand("mplayer -really-quiet -noconsolecontrols -nolirc -vo yuv4mpeg:file=" + y4m +
               " -ao pcm:fast:file=" + wav + " -af resample=" + rate +
               ",channels=1 -vf scale=" + size + " " + Quote(path) + " </dev/null");
    // yuv4mpeg: a header line, then per frame "FRAME\n" and the planes, luma first.
    const std::string stream = ReadFileBytes(y4m);
    std::string gray;
    const std::string marker = "FRAME\n";
    for (std::size_t at = stream.find(marker); at != std::string::npos;
         at = stream.find(marker, at + marker.size())) {
        gray += stream.substr(at + marker.size(), kWidth * kHeight);
    }
    const std::string wave = ReadFileBytes(wav);
    decoded.push_back({"MPlayer", gray, wave.size() > 44 ? wave.substr(44) : ""});
    return decoded;
}

class SourceTimingTest : public ::testing::Test {
protected:
    CommandResult Convert(const std::string& arguments) const {
        return RunCommand("env XDG_CONFIG_HOME=" + Quote(dir.path().string()) +
                          " TMPDIR=" + Quote(dir.path().string()) + " " +
                          Quote((BinDir() / "portavid-convert").string()) + " " + arguments +
                          " </dev/null");
    }
    // A film of the given length with a flash and a beep at every whole second.
    bool MakeFlashBeepFilm(const std::string& path, const std::string& rate, int seconds,
                           const std::string& codecs) const {
        const std::string d = std::to_string(seconds);
        return Ffmpeg("-f lavfi -i \"color=c=black:s=320x240:r=" + rate + ":d=" + d +
                      ",drawbox=x=0:y=0:w=320:h=240:t=fill:c=white:"
                      "enable='lt(mod(t,1),0.07)'\" -f lavfi -i "
                      "\"aevalsrc='if(lt(mod(t,1),0.05),0.8*sin(2*PI*1000*t),0)':"
                      "s=48000:c=stereo:d=" +
                      d + "\" " + codecs + " " + Quote(path));
    }
    TempDir dir;
};

// A 29.97 fps film comes out at half its rate; a 15 fps one keeps its rate. Either way each beep
// sounds within one output frame of the frame that shows its flash (output frames sample the
// source on their own grid), in the first and in the last second of each part of a split.
TEST_F(SourceTimingTest, TheSoundIsWithThePictureInEveryPart) {
    const struct {
        const char* rate;
        double outputFps;
        int parts;
    } cases[] = {{"30000/1001", 30000.0 / 2002, 2}, {"15", 15, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rate);
        const std::string source =
            dir.file(std::string("film-") + std::to_string(c.parts) + ".avi");
        ASSERT_TRUE(MakeFlashBeepFilm(source, c.rate, 24, "-c:v mpeg4 -q:v 3 -c:a ac3"));
        const std::string out = dir.file(std::string("out-") + std::to_string(c.parts) + ".avi");
        const CommandResult r =
            Convert((c.parts > 1 ? "--split " + std::to_string(c.parts) : std::string()) + " " +
                    Quote(source) + " " + Quote(out));
        ASSERT_EQ(r.exitCode, 0) << r.output;
        for (int part = 1; part <= c.parts; ++part) {
            const std::string name = part == 1 ? out
                                               : dir.file("out-" + std::to_string(c.parts) + "_" +
                                                          std::to_string(part) + ".avi");
            for (const Decoded& d : DecodeWithEveryReader(name, dir.file("decoded"))) {
                SCOPED_TRACE(name + " by " + d.reader);
                const std::vector<double> offsets =
                    SoundMinusPicture(FlashOnsets(d.gray, c.outputFps), BeepOnsets(d.pcm));
                ASSERT_GE(offsets.size(), 8u);
                const double frame = 1 / c.outputFps;
                for (double offset : {offsets.front(), offsets.back()}) {
                    EXPECT_LE(std::fabs(offset), frame + 0.01);
                }
            }
        }
    }
}

// Sound lost in the middle of the source (five seconds of MP2 chunks wiped out, which the
// demuxer passes over) becomes silence of that length: the part completes and the beeps after the
// gap still sound with their flashes.
TEST_F(SourceTimingTest, LostSoundBecomesSilenceAndTheSyncHolds) {
    const std::string source = dir.file("mp2.avi");
    ASSERT_TRUE(MakeFlashBeepFilm(source, "25", 14, "-c:v mpeg4 -q:v 4 -c:a mp2 -b:a 192k"));
    // Audio chunks ("01wb"), one MP2 frame of 1152 samples each: those from 2 s to 7 s zeroed.
    std::string bytes = ReadFileBytes(source);
    std::size_t at = bytes.find("movi") + 4;
    int chunk = 0, wiped = 0;
    while (at + 8 <= bytes.size() && bytes.compare(at, 4, "idx1") != 0) {
        std::uint32_t size;
        std::memcpy(&size, bytes.data() + at + 4, 4);
        if (bytes.compare(at, 4, "01wb") == 0) {
            const double t = chunk++ * 1152.0 / 48000;
            if (t >= 2 && t < 7) {
                std::fill_n(bytes.begin() + static_cast<long>(at) + 8, size, '\0');
                ++wiped;
            }
        }
        at += 8 + size + (size & 1);
    }
    ASSERT_GT(wiped, 200);
    const std::string damaged = dir.file("lost.avi");
    WriteFileBytes(damaged, bytes);

    const std::string out = dir.file("lost-out.avi");
    const CommandResult r = Convert(Quote(damaged) + " " + Quote(out));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    ExpectReadableByEveryone(out);
    const Decoded d = DecodeWithEveryReader(out, dir.file("lost")).front();
    const std::vector<double> beeps = BeepOnsets(d.pcm);
    const std::vector<double> offsets = SoundMinusPicture(FlashOnsets(d.gray, 12.5), beeps);
    ASSERT_GE(offsets.size(), 8u) << "beeps before and after the gap";
    for (double offset : offsets) {
        EXPECT_LE(std::fabs(offset), 1 / 12.5 + 0.01);
    }
    // No beep where the sound was lost; the last one where the film's last second begins.
    for (double beep : beeps) {
        EXPECT_FALSE(beep > 2.5 && beep < 6.5) << beep;
    }
    EXPECT_NEAR(beeps.back(), 13 - 0.1, 0.1);
}

// A raw H.264 stream has no length at all, and an AVI whose RIFF size is 0xFFFFFFFF has none that
// libav trusts: both are converted to their end.
TEST_F(SourceTimingTest, SourcesOfUnknownLengthAreConvertedToTheirEnd) {
    ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc=size=320x240:rate=25 -t 6 -c:v libx264 -pix_fmt "
                       "yuv420p " +
                       Quote(dir.file("raw.h264"))));
    ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc=size=320x240:rate=25 -f lavfi -i sine -t 3 -c:v "
                       "mpeg4 -c:a pcm_s16le " +
                       Quote(dir.file("riff.avi"))));
    std::string riff = ReadFileBytes(dir.file("riff.avi"));
    riff.replace(4, 4, "\xff\xff\xff\xff");
    WriteFileBytes(dir.file("unsized.avi"), riff);
    const struct {
        const char* name;
        double length; // of the output: the source's, less the 0.1 s the conversion starts at
    } cases[] = {{"raw.h264", 5.9}, {"unsized.avi", 2.9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = dir.file(std::string(c.name) + ".out.avi");
        const CommandResult r = Convert(Quote(dir.file(c.name)) + " " + Quote(out));
        ASSERT_EQ(r.exitCode, 0) << r.output;
        EXPECT_NEAR(ProbeDuration(out), c.length, 0.15);
        ExpectReadableByEveryone(out);
    }
}

} // namespace
