// portavid-convert with a DVD as the user has it: a VIDEO_TS folder, its parent or an image,
// authored at test time. The title converts as one clip across its cells and VOB files, in the
// chosen title and chapters or one part per chapter, with picture and sound together from its
// start to its end; an encrypted or damaged disc is refused before anything is written. Every
// output is read back by independent readers.

#include "dvd_maker.h"
#include "output_checks.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;
using namespace pvtest;

namespace {

// The disc is authored once for the whole suite and shared by all tests. Each test gets its own
// TempDir `dir`, which serves as config home, output folder and TMPDIR.
class PortavidConvertDvdTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_disc = new TempDir;
        // The result is kept instead of asserted, so a failed authoring skips each test in SetUp.
        s_made = MakeDvd(s_disc->path().string(), true);
    }
    static void TearDownTestSuite() {
        delete s_disc;
        s_disc = nullptr;
    }
    void SetUp() override {
        if (!s_made) {
            GTEST_SKIP() << "the test disc could not be authored";
        }
        // The converter gets this subfolder as TMPDIR, so NothingWritten can see temporary files
        // it leaves behind.
        fs::create_directory(dir.file("tmp"));
    }

    // XDG_CONFIG_HOME points into the test folder, so the user's own settings play no part.
    // Standard input is closed, and stderr is merged so refusal messages can be found in the
    // output.
    CommandResult Convert(const std::string& arguments) const {
        return RunCommand("env XDG_CONFIG_HOME=" + Quote(dir.path().string()) +
                          " TMPDIR=" + Quote(dir.file("tmp")) + " " +
                          Quote((BinDir() / "portavid-convert").string()) + " " + arguments +
                          " </dev/null 2>&1");
    }
    static std::string Folder() { return (s_disc->path() / "DVD").string(); }
    static std::string Iso() { return s_disc->file("dvd.iso"); }
    // Returns true only when the top of dir holds no regular file and no file lies anywhere under
    // tmp. Subfolders at the top are not searched, so tests remove their own inputs before calling
    // this.
    bool NothingWritten() const {
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            if (entry.is_regular_file()) {
                return false;
            }
        }
        for (const auto& entry : fs::recursive_directory_iterator(dir.file("tmp"))) {
            if (entry.is_regular_file()) {
                return false;
            }
        }
        return true;
    }

    static TempDir* s_disc;
    static bool s_made;
    TempDir dir;
};
TempDir* PortavidConvertDvdTest::s_disc = nullptr;
bool PortavidConvertDvdTest::s_made = false;

// The output's sound, mono at 8000 Hz.
std::vector<short> DecodedSound(const std::string& file) {
    // The PCM file is written next to the output. An odd last byte is dropped when the byte count
    // is halved.
    const std::string raw = file + ".pcm";
    EXPECT_TRUE(Ffmpeg("-i " + Quote(file) + " -map 0:a -ac 1 -ar 8000 -f s16le " + Quote(raw)));
    const std::string bytes = ReadFileBytes(raw);
    std::vector<short> sound(bytes.size() / 2);
    std::memcpy(sound.data(), bytes.data(), sound.size() * 2);
    return sound;
}

// Each beep crosses the threshold many times, but it yields one onset. A loud sample counts as a
// new onset only when more than 4000 samples (0.5 s at 8000 Hz) have passed since the last loud
// sample. The start value lets the very first loud sample count. Example: loud samples at 8000 to
// 8400 and at 16000 give onsets at 1.0 and 2.0 s.
std::vector<double> BeepOnsets(const std::vector<short>& sound) {
    std::vector<double> onsets;
    long last = -100000;
    for (size_t i = 0; i < sound.size(); ++i) {
        // The beeps are more than twice as loud as the hum.
        if (std::abs(sound[i]) > 18000) {
            if (static_cast<long>(i) - last > 4000) {
                onsets.push_back(static_cast<double>(i) / 8000);
            }
            last = static_cast<long>(i);
        }
    }
    return onsets;
}

// The hum between the beeps, in Hz: zero crossings from 0.15 s to 0.75 s after each beep (or
// each whole second of a sound without beeps).
double HumFrequency(const std::vector<short>& sound) {
    std::vector<double> starts = BeepOnsets(sound);
    if (starts.empty()) {
        // Example: 3.5 s of sound without beeps gives starts at 0, 1 and 2.
        for (size_t second = 0; (second + 1) * 8000 <= sound.size(); ++second) {
            starts.push_back(static_cast<double>(second));
        }
    }
    std::vector<double> each;
    for (double start : starts) {
        // Each window is 4800 samples (0.6 s). It begins at least 1200 samples in, so sound[i - 1]
        // is always valid. Windows that run past the end are skipped.
        const auto first = static_cast<size_t>((start + 0.15) * 8000);
        const size_t last = first + 4800;
        if (last > sound.size()) {
            continue;
        }
        int crossings = 0;
        for (size_t i = first; i < last; ++i) {
            crossings += (sound[i - 1] < 0) != (sound[i] < 0);
        }
        // Example: 264 crossings give 264 / 2 / 0.6 = 220 Hz.
        each.push_back(crossings / 2.0 / 0.6);
    }
    if (each.empty()) {
        return 0;
    }
    // Taking the median keeps a window spoiled by a beep or a cut from moving the result.
    std::nth_element(each.begin(), each.begin() + static_cast<long>(each.size() / 2), each.end());
    return each[each.size() / 2];
}

// Times of the frames where the white flashes begin, and the frame period.
std::vector<double> FlashOnsets(const std::string& file, double& period) {
    const CommandResult rate = RunCommand("ffprobe -v error -select_streams v -show_entries "
                                          "stream=avg_frame_rate -of default=nw=1:nk=1 " +
                                          Quote(file));
    int num = 0, den = 1;
    EXPECT_EQ(std::sscanf(rate.output.c_str(), "%d/%d", &num, &den), 2) << rate.output;
    // Example: "25/1" gives 0.04 s. If the rate cannot be read, the period falls back to 0.04 s.
    period = num > 0 ? static_cast<double>(den) / num : 0.04;
    const std::string raw = file + ".gray";
    // Each frame is shrunk to 16×16 gray, so it takes exactly 256 bytes of the raw output.
    EXPECT_TRUE(Ffmpeg("-i " + Quote(file) + " -map 0:v -vf scale=16:16,format=gray -f rawvideo " +
                       Quote(raw)));
    const std::string pictures = ReadFileBytes(raw);
    std::vector<double> onsets;
    bool lit = false;
    for (size_t i = 0; i + 256 <= pictures.size(); i += 256) {
        double sum = 0;
        for (size_t k = 0; k < 256; ++k) {
            sum += static_cast<unsigned char>(pictures[i + k]);
        }
        // A frame whose mean brightness is above 128 is lit. Only the step from dark to lit
        // records an onset, at frame index × period, which assumes a constant frame rate.
        const bool bright = sum / 256 > 128;
        if (bright && !lit) {
            onsets.push_back(static_cast<double>(i / 256) * period);
        }
        lit = bright;
    }
    return onsets;
}

// Each flash meets its beep at the same offset near the start of the title and near its end,
// after the second recording restarted the disc's clock: within a frame, as frames sample the
// source on their own grid.
void ExpectInSyncThroughout(const std::string& file, double titleSeconds) {
    double period = 0;
    const std::vector<double> flashes = FlashOnsets(file, period);
    const std::vector<double> beeps = BeepOnsets(DecodedSound(file));
    // Up to two beats may be lost at the edges before the comparison is refused.
    ASSERT_GE(flashes.size(), static_cast<size_t>(titleSeconds) - 2) << file;
    ASSERT_GE(beeps.size(), static_cast<size_t>(titleSeconds) - 2) << file;
    std::vector<double> early, late;
    for (double f : flashes) {
        double best = 1e9;
        for (double b : beeps) {
            // best keeps the signed distance to the nearest beep, so its sign shows whether the
            // picture leads or lags.
            if (std::fabs(f - b) < std::fabs(best)) {
                best = f - b;
            }
        }
        // Only flashes in the first and the last four seconds are compared. The middle is not
        // checked.
        if (f < 4) {
            early.push_back(best);
        } else if (f > titleSeconds - 4) {
            late.push_back(best);
        }
    }
    ASSERT_FALSE(early.empty());
    ASSERT_FALSE(late.empty());
    // The first early flash sets the reference offset, and every other flash must match it within
    // a frame plus 20 ms.
    const double offset = early.front();
    for (double d : early) {
        EXPECT_NEAR(d, offset, period + 0.02) << file << ": flash away from its beep early on";
    }
    for (double d : late) {
        EXPECT_NEAR(d, offset, period + 0.02) << file << ": flash away from its beep at the end";
    }
    // The sound starts with the picture, within a frame and the measurement's own slack (a title
    // read from the disc measures 0.1 s at the halved rate).
    EXPECT_LE(std::fabs(offset), period + 0.03) << "offset " << offset;
}

// With no title given, the converter is expected to pick the main film and its first sound track,
// whose hum is 440 Hz.
TEST_F(PortavidConvertDvdTest, TheMainFilmConvertsInOnePieceInSyncToItsEnd) {
    const std::string out = dir.file("film.avi");
    const CommandResult r = Convert(Quote(Folder()) + " " + Quote(out));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_NEAR(ProbeDuration(out), kDvdMainSeconds, 0.5);
    EXPECT_NEAR(HumFrequency(DecodedSound(out)), 440, 15) << "the first (English) track";
    ExpectInSyncThroughout(out, kDvdMainSeconds);
    ExpectReadableByEveryone(out);
}

// The same short title is reached through an image, a VIDEO_TS folder and its IFO file. Chapters 2
// to 3 of the main film should give about 5 s.
TEST_F(PortavidConvertDvdTest, ImagesFoldersAndTitlesAreChosen) {
    const struct {
        std::string source;
        std::string options;
        double seconds;
        double hum;
    } cases[] = {
        {Iso(), "--title 1", kDvdShortSeconds, 300},
        {Folder() + "/VIDEO_TS", "--title 1", kDvdShortSeconds, 300},
        {Folder() + "/VIDEO_TS/VIDEO_TS.IFO", "--title 1", kDvdShortSeconds, 300},
        {Iso(), "--chapters 2-3", 5.0, 440},
    };
    int n = 0;
    for (const auto& c : cases) {
        // The outputs are named out1 to out4, and only out4 goes through the readers.
        const std::string out = dir.file("out" + std::to_string(++n) + ".avi");
        const CommandResult r = Convert(c.options + " " + Quote(c.source) + " " + Quote(out));
        ASSERT_EQ(r.exitCode, 0) << c.source << " " << c.options << "\n" << r.output;
        // dvdauthor cuts chapters at picture groups: half a second either way.
        EXPECT_NEAR(ProbeDuration(out), c.seconds, 0.6) << c.source << " " << c.options;
        EXPECT_NEAR(HumFrequency(DecodedSound(out)), c.hum, 15) << c.source << " " << c.options;
    }
    ExpectReadableByEveryone(dir.file("out4.avi"));
}

TEST_F(PortavidConvertDvdTest, SplitByChaptersWritesOnePartPerChapter) {
    const std::string out = dir.file("film.mp3");
    const CommandResult r =
        Convert("--audio --split chapters " + Quote(Folder()) + " " + Quote(out));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // The --info listing is used only in failure messages, to show where the chapters fall.
    const std::string info = Convert("--info " + Quote(Folder())).output;
    // Chapters of the main film: 0, about 3, about 6 and 8 s.
    const std::vector<std::string> names = {out, dir.file("film_2.mp3"), dir.file("film_3.mp3"),
                                            dir.file("film_4.mp3")};
    // 3 + 3 + 2 + 4 = 12 s, the main film's length. The first part keeps the given name and the
    // later parts get _2, _3 and so on.
    const double lengths[] = {3, 3, 2, 4};
    double total = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        ASSERT_TRUE(fs::exists(names[i])) << names[i] << "\n" << r.output;
        const double seconds = ProbeDuration(names[i]);
        EXPECT_NEAR(seconds, lengths[i], 0.6) << names[i] << "\n" << info;
        total += seconds;
        ExpectReadableByEveryone(names[i]);
    }
    EXPECT_NEAR(total, kDvdMainSeconds, 0.5);
    EXPECT_FALSE(fs::exists(dir.file("film_5.mp3")));
}

TEST_F(PortavidConvertDvdTest, InfoListsTitlesChaptersAndLanguages) {
    const CommandResult r = Convert("--info " + Quote(Iso()));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // Lines with a trailing newline must end exactly there. "sound 2: French, AC-3" may be
    // followed by more text.
    for (const char* line : {"Title 1: 0:00:03, 2 chapters, 16:9, English, French\n",
                             "Title 2: 0:00:12, 4 chapters, 16:9, English, French  (main film)\n",
                             "  chapter 4: 0:00:08 (0:00:04)\n", "  sound 2: French, AC-3",
                             "  subtitles 1: German\n"}) {
        EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;
    }
}

TEST_F(PortavidConvertDvdTest, WrongChoicesAreRefusedBeforeAnythingIsWritten) {
    // An empty file is something that exists but is no DVD.
    WriteFileBytes(dir.file("clip.mpg"), "");
    const struct {
        std::string args;
        std::string message;
    } cases[] = {
        {"--title 7 " + Quote(Folder()) + " o.avi", "There is no title 7 on this DVD (it has 2)"},
        {"--title 1 --chapters 2-3 " + Quote(Folder()) + " o.avi", "title 1 has 2 chapters"},
        {"--chapters 3-2 " + Quote(Folder()) + " o.avi", "bad value for --chapters"},
        {"--chapters 1 --start 2 " + Quote(Folder()) + " o.avi", "cannot be combined"},
        {"--title 1 " + Quote(dir.file("clip.mpg")) + " o.avi", "is not a DVD"},
        // A file that is no DVD gets its tracks listed, when it has any.
        {"--info " + Quote(dir.file("clip.mpg")), "clip.mpg: the file is empty"},
    };
    for (const auto& c : cases) {
        const CommandResult r = Convert(c.args);
        // Exit code 2 marks a refusal, and each refusal must also give its own message.
        EXPECT_EQ(r.exitCode, 2) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << "\n" << r.output;
    }
    // The input is removed first, so NothingWritten sees only what the converter left.
    fs::remove(dir.file("clip.mpg"));
    EXPECT_TRUE(NothingWritten());
}

TEST_F(PortavidConvertDvdTest, AnEncryptedDiscIsRefusedWithNothingWritten) {
    const fs::path copy = dir.path() / "disc";
    fs::copy(Folder(), copy, fs::copy_options::recursive);
    // Every picture and sound packet scrambled, as an encrypted disc reads without its keys.
    for (const auto& entry : fs::directory_iterator(copy / "VIDEO_TS")) {
        if (entry.path().extension() != ".VOB") {
            continue;
        }
        std::string bytes = ReadFileBytes(entry.path().string());
        // A DVD sector is 2048 bytes. The test is for a PES packet right after the 14-byte pack
        // header: start code 00 00 01, a stream other than 0xBB (the system header), and MPEG-2
        // flag bits 10. Setting 0x10 marks the PES scrambling control field as scrambled.
        for (size_t at = 0; at + 2048 <= bytes.size(); at += 2048) {
            const auto b = [&](size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
            if (b(17) != 0xBB && b(14) == 0 && b(15) == 0 && b(16) == 1 && (b(20) & 0xC0) == 0x80) {
                bytes[at + 20] = static_cast<char>(b(20) | 0x10);
            }
        }
        WriteFileBytes(entry.path().string(), bytes);
    }
    // Both full conversion and sound-only conversion must refuse. *mode is false only for the
    // empty string.
    for (const char* mode : {"", "--audio "}) {
        const std::string out = dir.file(*mode ? "o.mp3" : "o.avi");
        const CommandResult r = Convert(mode + Quote(copy.string()) + " " + Quote(out));
        EXPECT_EQ(r.exitCode, 2) << r.output;
        EXPECT_NE(r.output.find("is encrypted. Portavid Converter reads unencrypted DVDs and "
                                "copies of them only; nothing was written."),
                  std::string::npos)
            << r.output;
    }
    fs::remove_all(copy);
    EXPECT_TRUE(NothingWritten());
}

TEST_F(PortavidConvertDvdTest, ADamagedDiscIsRefusedWithNothingWritten) {
    const fs::path copy = dir.path() / "disc";
    fs::copy(Folder(), copy, fs::copy_options::recursive);
    // The third VOB is cut to three sectors, so the title runs past the end of its data.
    fs::resize_file(copy / "VIDEO_TS" / "VTS_01_3.VOB", 6144);
    const CommandResult r = Convert(Quote(copy.string()) + " " + Quote(dir.file("o.avi")));
    EXPECT_EQ(r.exitCode, 2) << r.output;
    EXPECT_NE(r.output.find("is damaged"), std::string::npos) << r.output;
    fs::remove_all(copy);
    EXPECT_TRUE(NothingWritten());
}

TEST_F(PortavidConvertDvdTest, ASingleVobFileStillConvertsOnItsOwn) {
    // A bare VOB file is taken as a plain source, and only a length of more than 1 s is required.
    const std::string vob = Folder() + "/VIDEO_TS/VTS_01_1.VOB";
    const std::string out = dir.file("vob.avi");
    const CommandResult r = Convert(Quote(vob) + " " + Quote(out));
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_GT(ProbeDuration(out), 1.0);
    ExpectReadableByEveryone(out);
}

} // namespace
