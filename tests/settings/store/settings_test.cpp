/*
 * Tests the settings module's global values end to end: LoadSettings reads the INI file beside the
 * program, or in the user's config folder when the program counts as installed, applying each
 * key's range rule and default; SaveSettings writes every key back while keeping foreign entries;
 * DeriveAudioFormat turns Quality and Stereo into sample and bit rates. SettingsTest points the
 * program path into a fresh scratch folder before each test and clears it afterwards. Failure
 * tests use a plain file as a parent folder, a file-size limit and, when run as root, a forked
 * child without root, to show that saves report errors instead of writing elsewhere or truncating.
 */
#include "settings/store/settings.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <strings.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The exact bytes a save produces from the defaults, in the order sections and keys are written.
const char* const DefaultFile = "[Main]\n"
                                "AdvancedInterface=0\n"
                                "AutoPlay=0\n"
                                "ScreenSize=0\n"
                                "MaxFileSize=250\n"
                                "[Video]\n"
                                "Codec=0\n"
                                "bitrate=400\n"
                                "ReduceFramesThreshold=18\n"
                                "Deinterlace=0\n"
                                "CropBlackBars=0\n"
                                "[Audio]\n"
                                "Stereo=0\n"
                                "Quality=1\n"
                                "Volume=100\n";

// Points the program folder at a scratch folder, as if the program were installed there.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetProgramFilePath(m_dir.file("portavid"));
        // Set to a non-zero rate so NoFileGivesTheDefaults can see LoadSettings reset it to 0.
        MovieFrameRate = 12.5;
    }
    // An empty path returns to the running program's own folder, so later tests are not left
    // pointing at a removed scratch folder.
    void TearDown() override { SetProgramFilePath({}); }

    // The file a portable program uses: the scratch folder counts as the program folder because
    // SetUp placed the program path there.
    std::string IniPath() const { return m_dir.file("PortavidConverter.ini"); }
    void WriteIni(const std::string& text) const { pvtest::WriteFileBytes(IniPath(), text); }

    pvtest::TempDir m_dir;
};

TEST_F(SettingsTest, NoFileGivesTheDefaults) {
    LoadSettings();
    // AppDir is the program folder with a trailing slash.
    EXPECT_EQ(AppDir, m_dir.path().string() + "/");
    EXPECT_EQ(SettingsFileName(), IniPath());
    EXPECT_FALSE(AdvancedInterface);
    EXPECT_FALSE(AutoPlay);
    EXPECT_EQ(ScreenSize, 0);
    EXPECT_EQ(MaxFileSize, 250);
    EXPECT_EQ(Codec, 0);
    EXPECT_EQ(VideoBitRate, 400);
    EXPECT_EQ(ReduceFramesThreshold, 18);
    EXPECT_FALSE(Stereo);
    EXPECT_EQ(Quality, 1);
    EXPECT_EQ(Volume, 100);
    EXPECT_EQ(AudioSampleRate, 32000);
    EXPECT_EQ(AudioBitRate, 48);
    // LoadSettings resets MovieFrameRate, which SetUp set to 12.5.
    EXPECT_EQ(MovieFrameRate, 0.0);
    EXPECT_FALSE(fs::exists(IniPath())); // loading never writes
}

// One case: section and key as written in the file, the stored text, and the value the program
// should hold after loading it.
struct LoadCase {
    const char* section;
    const char* key;
    const char* stored;
    std::int32_t expected;
};

// Reads back the value a case is about, as an integer.
std::int32_t ValueOf(const std::string& key) {
    if (key == "AdvancedInterface")
        return AdvancedInterface;
    if (key == "AutoPlay")
        return AutoPlay;
    if (key == "ScreenSize")
        return ScreenSize;
    if (key == "MaxFileSize")
        return MaxFileSize;
    if (key == "Codec")
        return Codec;
    if (key == "bitrate")
        return VideoBitRate;
    if (key == "ReduceFramesThreshold")
        return ReduceFramesThreshold;
    if (key == "Stereo")
        return Stereo;
    if (key == "Quality")
        return Quality;
    if (key == "Volume")
        return Volume;
    // SoundDelayAtHalfRate is not in the list of names the loop below maps back to their spelling,
    // so its cases must use this exact case.
    if (key == "SoundDelayAtHalfRate")
        return SoundDelayAtHalfRate;
    // Reached only for a name this helper does not know; -999 then also fails the comparison.
    ADD_FAILURE() << "unknown key " << key;
    return -999;
}

TEST_F(SettingsTest, EachValueKeepsItsOwnLoadingRule) {
    const LoadCase cases[] = {
        // booleans: any non-zero whole number is true
        {"Main", "AdvancedInterface", "1", 1},
        {"Main", "AutoPlay", "-3", 1},
        {"Audio", "Stereo", "5", 1},
        {"Audio", "Stereo", "yes", 0},
        // falling back to the default when out of range
        {"Main", "ScreenSize", "3", 3},
        {"Main", "ScreenSize", "4", 0},
        {"Main", "ScreenSize", "-1", 0},
        {"Main", "MaxFileSize", "1", 1},
        {"Main", "MaxFileSize", "9999", 9999},
        {"Main", "MaxFileSize", "0", 250},
        {"Main", "MaxFileSize", "10000", 250},
        {"Video", "Codec", "1", 1},
        {"Video", "Codec", "2", 0},
        {"Audio", "Volume", "0", 0},
        {"Audio", "Volume", "101", 100},
        {"Audio", "Volume", "-1", 100},
        {"Audio", "Volume", "-5", 100},
        // clamped to the nearer bound
        {"Video", "bitrate", "50", 100},
        {"Video", "bitrate", "5000", 2000},
        {"Video", "bitrate", "abc", 400},
        {"Video", "bitrate", "0x190", 400},
        {"Video", "ReduceFramesThreshold", "5", 10},
        {"Video", "ReduceFramesThreshold", "99", 40},
        {"Video", "SoundDelayAtHalfRate", "300", 300},
        {"Video", "SoundDelayAtHalfRate", "-50", 0},
        {"Video", "SoundDelayAtHalfRate", "5000", 1000},
        {"Video", "SoundDelayAtHalfRate", "", 0}, // in sync unless set
        // out of range falls to 0, unlike a missing key
        {"Audio", "Quality", "0", 0},
        {"Audio", "Quality", "2", 0},
        {"Audio", "Quality", "", 1},
        // names in any case
        {"MAIN", "maxfilesize", "500", 500},
        {"video", "BITRATE", "800", 800},
    };
    for (const auto& c : cases) {
        // Each file holds only the key under test, so every other value falls back to its default;
        // the file is rewritten for each case.
        WriteIni(std::string("[") + c.section + "]\n" + c.key + "=" + c.stored + "\n");
        LoadSettings();
        std::string key = c.key;
        // Maps a key given in any case (BITRATE, maxfilesize) back to the spelling ValueOf
        // compares against; keys not in the list keep their spelling.
        for (const char* k : {"AdvancedInterface", "AutoPlay", "ScreenSize", "MaxFileSize", "Codec",
                              "bitrate", "ReduceFramesThreshold", "Stereo", "Quality", "Volume"}) {
            if (strcasecmp(k, c.key) == 0) {
                key = k;
            }
        }
        // The streamed key and text name the failing case in the output.
        EXPECT_EQ(ValueOf(key), c.expected) << c.key << "=" << c.stored;
    }
}

TEST_F(SettingsTest, QualityAndStereoGiveTheAudioFormat) {
    struct {
        std::uint8_t quality;
        bool stereo;
        std::int32_t sampleRate;
        std::int32_t bitRate;
    } const cases[] = {
        {0, false, 22050, 32}, {0, true, 22050, 64}, {1, false, 32000, 48}, {1, true, 32000, 96}};
    for (const auto& c : cases) {
        // Assigned directly without loading, so DeriveAudioFormat is checked on its own.
        Quality = c.quality;
        Stereo = c.stereo;
        DeriveAudioFormat();
        EXPECT_EQ(AudioSampleRate, c.sampleRate);
        EXPECT_EQ(AudioBitRate, c.bitRate);
    }
    // Quality=2 is out of range and loads as 0; with Stereo on, the row {0, true} gives 22050 Hz
    // and 64, showing that LoadSettings derives the format itself.
    WriteIni("[Audio]\nQuality=2\nStereo=1\n");
    LoadSettings();
    EXPECT_EQ(AudioSampleRate, 22050);
    EXPECT_EQ(AudioBitRate, 64);
}

TEST(ClampInt, ReturnsTheNearerBoundOutsideTheRange) {
    EXPECT_EQ(ClampInt(50, 100, 2000), 100);
    EXPECT_EQ(ClampInt(100, 100, 2000), 100);
    EXPECT_EQ(ClampInt(700, 100, 2000), 700);
    EXPECT_EQ(ClampInt(2000, 100, 2000), 2000);
    EXPECT_EQ(ClampInt(2001, 100, 2000), 2000);
    // Even the lowest int32 value gives the lower bound.
    EXPECT_EQ(ClampInt(INT32_MIN, 10, 40), 10);
}

TEST_F(SettingsTest, SavingTheDefaultsCreatesExactlyTheDefaultFile) {
    LoadSettings();
    // With no file present, the save creates it.
    SaveSettings();
    EXPECT_EQ(pvtest::ReadFileBytes(IniPath()), DefaultFile);
}

TEST_F(SettingsTest, SaveWritesWhatTheProgramUsedAndKeepsForeignEntries) {
    // The file spells the section and key differently and holds an out-of-range bitrate, a foreign
    // key and a foreign section.
    WriteIni("; written by hand\n"
             "[video]\n"
             "BITRATE=5000\n"
             "Extra=keep\n"
             "[Other]\n"
             "x=1\n");
    LoadSettings();
    MaxFileSize = 0; // typed by the user: written as it stands
    SaveSettings();
    // Keys already present keep their line and spelling but get the loaded, clamped value (5000
    // became 2000); missing Video keys follow Extra, and the missing Main and Audio sections are
    // appended after [Other].
    EXPECT_EQ(pvtest::ReadFileBytes(IniPath()), "; written by hand\n"
                                                "[video]\n"
                                                "BITRATE=2000\n"
                                                "Extra=keep\n"
                                                "Codec=0\n"
                                                "ReduceFramesThreshold=18\n"
                                                "Deinterlace=0\n"
                                                "CropBlackBars=0\n"
                                                "[Other]\n"
                                                "x=1\n"
                                                "[Main]\n"
                                                "AdvancedInterface=0\n"
                                                "AutoPlay=0\n"
                                                "ScreenSize=0\n"
                                                "MaxFileSize=0\n"
                                                "[Audio]\n"
                                                "Stereo=0\n"
                                                "Quality=1\n"
                                                "Volume=100\n");
    LoadSettings();
    // Loading the saved 0 applies MaxFileSize's range rule again and falls back to 250.
    EXPECT_EQ(MaxFileSize, 250);

    // Every save rewrites all keys, also those the program did not change.
    WriteIni("[Audio]\nVolume=5\n");
    // Saved without reloading: the Volume of 100 held in memory replaces the 5 written by hand.
    SaveSettings();
    EXPECT_EQ(pvtest::ReadFileBytes(IniPath()).find("Volume=5"), std::string::npos);
    LoadSettings();
    EXPECT_EQ(Volume, 100);
}

TEST_F(SettingsTest, ValuesSurviveARestart) {
    LoadSettings();
    AdvancedInterface = true;
    AutoPlay = true;
    ScreenSize = 2;
    MaxFileSize = 60;
    Codec = 1;
    VideoBitRate = 1200;
    ReduceFramesThreshold = 24;
    Stereo = true;
    Quality = 0;
    Volume = 35;
    Deinterlace = 2;
    CropBlackBars = true;
    SaveSettings();
    // Set to other values so the checks below can only pass if loading really read the file back.
    AdvancedInterface = AutoPlay = Stereo = CropBlackBars = false;
    ScreenSize = Codec = Quality = Deinterlace = 9;
    MaxFileSize = VideoBitRate = ReduceFramesThreshold = Volume = -1;
    LoadSettings();
    EXPECT_TRUE(AdvancedInterface);
    EXPECT_TRUE(AutoPlay);
    EXPECT_EQ(ScreenSize, 2);
    EXPECT_EQ(MaxFileSize, 60);
    EXPECT_EQ(Codec, 1);
    EXPECT_EQ(VideoBitRate, 1200);
    EXPECT_EQ(ReduceFramesThreshold, 24);
    EXPECT_TRUE(Stereo);
    EXPECT_EQ(Quality, 0);
    EXPECT_EQ(Volume, 35);
    EXPECT_EQ(Deinterlace, 2);
    EXPECT_TRUE(CropBlackBars);
    // Matches the {0, true} row of the audio format table, derived during loading.
    EXPECT_EQ(AudioBitRate, 64);
}

TEST_F(SettingsTest, ADeinterlaceValueOutOfRangeMeansWhenNeeded) {
    for (const char* value : {"3", "-1", "x"}) {
        // CropBlackBars=7 follows each bad Deinterlace value, showing the bad line does not
        // disturb the next key, which loads as true because it is non-zero.
        WriteIni(std::string("[Video]\nDeinterlace=") + value + "\nCropBlackBars=7\n");
        LoadSettings();
        // Any value out of range, or not a number, loads as 0.
        EXPECT_EQ(Deinterlace, 0) << value;
        EXPECT_TRUE(CropBlackBars) << value;
    }
}

TEST_F(SettingsTest, AFailedSaveNamesTheFile) {
    // The program folder lies below a plain file, so nothing can be created there even by root.
    pvtest::WriteFileBytes(m_dir.file("plain"), "x");
    // The program folder would lie below the plain file, so the settings file cannot be created.
    SetProgramFilePath(m_dir.file("plain") + "/portavid");
    LoadSettings();
    try {
        SaveSettings();
        // Reached only if SaveSettings returned without throwing.
        FAIL() << "the save did not fail";
    } catch (const ESettingsWriteError& e) {
        // The message carries the full path of the file it tried to write.
        EXPECT_EQ(std::string(e.what()),
                  "Unable to write to " + m_dir.file("plain") + "/PortavidConverter.ini");
    }
}

TEST_F(SettingsTest, AFailedSaveKeepsTheValuesWrittenBeforeAndNeverTruncates) {
    // Files may grow to 60 bytes only: the fourth value no longer fits.
    signal(SIGXFSZ, SIG_IGN);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // Only the soft limit is lowered, so the saved limits can be put back afterwards.
    small.rlim_cur = 60;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    LoadSettings();
    EXPECT_THROW(SaveSettings(), ESettingsWriteError);
    // Restored before any further files are written by the checks below.
    setrlimit(RLIMIT_FSIZE, &saved);

    // The header and the first three keys make 51 bytes; the next line, MaxFileSize=250, would
    // bring the file to 67, past the 60 allowed, and none of that line may remain.
    EXPECT_EQ(pvtest::ReadFileBytes(IniPath()), "[Main]\n"
                                                "AdvancedInterface=0\n"
                                                "AutoPlay=0\n"
                                                "ScreenSize=0\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir.path()), {}), 1); // no temporary left
}

// Runs body as a user who may not write into a folder that root owns: in a child process that
// gives up root when the suite runs as root (root may write anywhere), in place otherwise.
// Returns the body's result.
bool AsUserWithoutWriteAccess(const fs::path& programFolder, const fs::path& userFolder,
                              const std::function<bool()>& body) {
    // Leaves the program folder readable and enterable by everyone but writable by no one, not
    // even its owner.
    fs::permissions(programFolder, fs::perms::owner_read | fs::perms::owner_exec |
                                       fs::perms::group_read | fs::perms::group_exec |
                                       fs::perms::others_read | fs::perms::others_exec);
    // Not root: the permission change alone denies writing, so the body runs in this process and
    // the folder is made writable again afterwards.
    if (::geteuid() != 0) {
        const bool ok = body();
        fs::permissions(programFolder, fs::perms::owner_all);
        return ok;
    }
    const uid_t nobody = 65534;
    // The scratch folder above both is private to root: let the user through it.
    fs::permissions(programFolder.parent_path().parent_path(),
                    fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add);
    // The user folder is made and handed to the child's id before the fork, so the child can still
    // write below it after giving up root.
    fs::create_directories(userFolder);
    // A failed chown counts as a failed run.
    if (::chown(userFolder.c_str(), nobody, nobody) != 0) {
        return false;
    }
    const pid_t child = ::fork();
    // In the child the group is dropped before the user, because once the user id is no longer
    // root, setgid would be refused.
    if (child == 0) {
        bool ok = false;
        try {
            ok = ::setgid(nobody) == 0 && ::setuid(nobody) == 0 && body();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
        }
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // Only a normal exit with status 0 counts as success; a crash or a signal counts as failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Installed: PREFIX/bin/ with the marker `make install` writes. The settings go to the user's
// folder, also for a user (root) who could write into the program's folder.
TEST_F(SettingsTest, AnInstalledProgramKeepsItsSettingsInTheUsersFolder) {
    const fs::path prefix = m_dir.path() / "usr";
    const fs::path program = prefix / "bin";
    const fs::path config = m_dir.path() / "home-config";
    fs::create_directories(program);
    fs::create_directories(prefix / "share" / "portavid");
    // The marker must be a plain file under the prefix for the program to count as installed; the
    // next test shows that a folder there does not count.
    pvtest::WriteFileBytes((prefix / InstalledMarkerPath).string(), "bin/portavid\n");
    SetProgramFilePath((program / "portavid").string());
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    // The user's settings file: a folder named like the file, below XDG_CONFIG_HOME.
    const std::string userIni = (config / "PortavidConverter" / "PortavidConverter.ini").string();

    // Writable program folder: still the user's folder.
    LoadSettings();
    EXPECT_TRUE(InstalledProgram());
    EXPECT_EQ(SettingsFileName(), userIni);
    // Data and library folders are derived from the prefix, not from bin/.
    EXPECT_EQ(ProgramDataFolder(), prefix.string() + "/share/portavid/");
    EXPECT_EQ(ProgramLibraryFolder(), prefix.string() + "/lib/portavid/");
    // Removed so the check below starts with no user settings at all.
    fs::remove_all(config);

    const bool ok = AsUserWithoutWriteAccess(program, config, [&] {
        LoadSettings();
        // A VideoBitRate of 400 shows no earlier file was read.
        if (SettingsFileName() != userIni || VideoBitRate != 400) {
            return false;
        }
        VideoBitRate = 1200;
        SaveSettings();
        // Cleared so only reloading the saved file can bring back 1200.
        VideoBitRate = 0;
        LoadSettings(); // reads back what the save wrote
        return VideoBitRate == 1200;
    });
    ::unsetenv("XDG_CONFIG_HOME");
    // Made writable again here, whichever branch the helper took.
    fs::permissions(program, fs::perms::owner_all);

    EXPECT_TRUE(ok) << "settings went to " << userIni << " and came back";
    EXPECT_NE(pvtest::ReadFileBytes(userIni).find("bitrate=1200"), std::string::npos);
    // The program folder stayed free of settings.
    EXPECT_FALSE(fs::exists(program / "PortavidConverter.ini"));
}

// Without the marker (a build folder, a bin/ folder of its own, a marker that is a folder), the
// program is portable: its settings and files are beside it, even where it may not write.
TEST_F(SettingsTest, WithoutTheInstallMarkerTheProgramIsPortable) {
    const fs::path config = m_dir.path() / "home-config";
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    const struct {
        const char* folder;
        const char* marker; // made as a folder when it ends in '/'
    } cases[] = {
        {"build/bin", nullptr},
        {"opt/bin", "share/portavid/other-file"},
        {"lib/portavid", "../../share/portavid/installed"},
        {"usr/bin", "share/portavid/installed/"},
        {"usr/sbin", "../share/portavid/installed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        const fs::path program = m_dir.path() / c.folder;
        fs::create_directories(program);
        if (c.marker != nullptr) {
            // Marker paths are relative to the program folder's parent, where an installed layout
            // would have its prefix.
            const fs::path marker = program.parent_path() / c.marker;
            fs::create_directories(marker.parent_path());
            // A trailing slash makes a folder rather than a file.
            if (std::string(c.marker).back() == '/') {
                fs::create_directories(marker);
            } else {
                // Written with the .. parts of the path resolved in its text.
                pvtest::WriteFileBytes(marker.lexically_normal().string(), "x\n");
            }
        }
        SetProgramFilePath((program / "portavid").string());
        LoadSettings();
        EXPECT_FALSE(InstalledProgram());
        // The settings file, the data folder and the library folder all sit beside the program.
        EXPECT_EQ(SettingsFileName(), program.string() + "/PortavidConverter.ini");
        EXPECT_EQ(ProgramDataFolder(), program.string() + "/");
        EXPECT_EQ(ProgramLibraryFolder(), program.string() + "/");
    }
    // A portable folder that cannot be written: saving says so instead of writing elsewhere.
    const fs::path program = m_dir.path() / "media" / "portable";
    fs::create_directories(program);
    SetProgramFilePath((program / "portavid").string());
    // Passes only if the save throws and the file named is the one in the program folder.
    const bool refused = AsUserWithoutWriteAccess(program, config, [&] {
        LoadSettings();
        try {
            SaveSettings();
        } catch (const ESettingsWriteError&) {
            return SettingsFileName() == program.string() + "/PortavidConverter.ini";
        }
        return false;
    });
    ::unsetenv("XDG_CONFIG_HOME");
    fs::permissions(program, fs::perms::owner_all);
    EXPECT_TRUE(refused);
    // Nothing was written to the user's folder in place of the program folder.
    EXPECT_FALSE(fs::exists(config / "PortavidConverter" / "PortavidConverter.ini"));
}

TEST_F(SettingsTest, AWritableProgramFolderKeepsTheFileBesideTheProgram) {
    ::setenv("XDG_CONFIG_HOME", m_dir.file("home-config").c_str(), 1);
    LoadSettings();
    SaveSettings();
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(pvtest::ReadFileBytes(IniPath()), DefaultFile);
    // With a writable program folder, the user folder is not even created.
    EXPECT_FALSE(fs::exists(m_dir.file("home-config")));
}

TEST_F(SettingsTest, ASettingsFileThatIsNoPlainFileOfSaneSizeCountsAsAbsentAndIsKept) {
    // Read as settings, each would block the start, read without end or take a large file for
    // ours; saving would replace what the user put there.
    const std::string big = "[Main]\nMaxFileSize=77\n;" + std::string(2 << 20, 'x') + "\n";
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        std::function<bool(const std::string&)> unchanged;
    } cases[] = {
        {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         [](const std::string& p) { return fs::is_fifo(p); }},
        {"a link to /dev/zero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); },
         [](const std::string& p) {
             // The link itself must survive, still pointing to the same target.
             return fs::is_symlink(p) && fs::read_symlink(p) == "/dev/zero";
         }},
        {"a folder", [](const std::string& p) { fs::create_directory(p); },
         [](const std::string& p) { return fs::is_directory(p); }},
        {"a file of 2 MB", [&](const std::string& p) { pvtest::WriteFileBytes(p, big); },
         [&](const std::string& p) { return pvtest::ReadFileBytes(p) == big; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make(IniPath());
        // Values other than the defaults make it visible that loading reset them.
        MaxFileSize = 5;
        Volume = 3;
        LoadSettings();
        EXPECT_EQ(MaxFileSize, 250);
        EXPECT_EQ(Volume, 100);
        // Saving must refuse rather than replace the object at the path.
        EXPECT_THROW(SaveSettings(), ESettingsWriteError);
        EXPECT_TRUE(c.unchanged(IniPath()));
        std::error_code ec;
        // Removed through an error_code, so a failure does not throw; the next case starts with
        // nothing at the path.
        fs::remove(IniPath(), ec);
    }
}

TEST(AppDir, IsTheFolderOfTheRunningProgramByDefault) {
    SetProgramFilePath({});
    // /proc/self/exe is the running test binary, resolved through any links.
    const auto expected = fs::canonical("/proc/self/exe").parent_path().string() + "/";
    EXPECT_EQ(ProgramFolder(), expected);
    // A relative program path is made absolute against the current folder.
    SetProgramFilePath("bin/portavid");
    // The relative path is resolved against the current folder at the time of the call.
    EXPECT_EQ(ProgramFolder(), (fs::current_path() / "bin").string() + "/");
    SetProgramFilePath({});
}

} // namespace
