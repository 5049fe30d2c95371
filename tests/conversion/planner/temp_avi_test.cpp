#include "conversion/planner/temp_avi.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

mode_t ModeOf(const fs::path& path) {
    struct stat st;
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st.st_mode;
}

class TempAviTest : public ::testing::Test {
protected:
    pvtest::TempDir m_root;
    std::string UsualFolder() const { return m_root.file("portavid-" + std::to_string(geteuid())); }
};

TEST_F(TempAviTest, LivesInAPrivateFolderOfThisUser) {
    MainState state;
    MakeTempAviFileName(state, m_root.path().string() + "/");
    EXPECT_EQ(state.TempAviFileName, UsualFolder() + "/zelk4444.avi");
    const mode_t mode = ModeOf(UsualFolder());
    EXPECT_TRUE(S_ISDIR(mode));
    EXPECT_EQ(mode & 0777, 0700u);

    // A second process of the same user uses the same folder.
    MainState again;
    MakeTempAviFileName(again, m_root.path().string());
    EXPECT_EQ(again.TempAviFileName, state.TempAviFileName);
}

TEST_F(TempAviTest, RefusesAPlantedLinkOrAFolderOpenToOthers) {
    pvtest::TempDir elsewhere;
    fs::create_directory_symlink(elsewhere.path(), UsualFolder());
    MainState state;
    MakeTempAviFileName(state, m_root.path().string());
    const fs::path folder = fs::path(state.TempAviFileName).parent_path();
    EXPECT_NE(folder, fs::path(UsualFolder()));
    EXPECT_EQ(folder.parent_path(), m_root.path());
    EXPECT_EQ(ModeOf(folder) & 0777, 0700u);
    EXPECT_TRUE(S_ISDIR(ModeOf(folder)));

    fs::remove(UsualFolder());
    fs::create_directory(UsualFolder());
    fs::permissions(UsualFolder(), fs::perms::all);
    MainState open;
    MakeTempAviFileName(open, m_root.path().string());
    EXPECT_NE(fs::path(open.TempAviFileName).parent_path(), fs::path(UsualFolder()));
    EXPECT_EQ(fs::path(open.TempAviFileName).filename(), "zelk4444.avi");
}

TEST_F(TempAviTest, IntermediatesOfEndedProcessesAreRemovedAndOthersKept) {
    // A process id that certainly belongs to no process any more: a child that has ended.
    const pid_t child = fork();
    if (child == 0) {
        _exit(0);
    }
    ASSERT_GT(child, 0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);

    MainState state;
    MakeTempAviFileName(state, m_root.path().string());
    UseIntermediateOfProcess(state, getpid());
    const fs::path folder = fs::path(state.TempAviFileName).parent_path();
    EXPECT_EQ(fs::path(state.TempAviFileName).filename(),
              "zelk4444-" + std::to_string(getpid()) + ".avi");
    const std::string dead = "zelk4444-" + std::to_string(child) + ".avi";
    // The sound coded during a render lies beside the intermediate, under its name.
    const std::string deadSound = "zelk4444-" + std::to_string(child) + ".mp3";
    EXPECT_EQ(SoundSpoolFileName((folder / dead).string()), (folder / deadSound).string());
    const std::string kept[] = {"zelk4444-" + std::to_string(getpid()) + ".avi", // running
                                "zelk4444-" + std::to_string(getpid()) + ".mp3",
                                "zelk4444-1.avi", // init
                                "zelk4444.avi",   // the window's, removed before each render
                                "zelk4444-12x.avi",
                                "notes-" + std::to_string(child) + ".avi"};
    pvtest::WriteFileBytes((folder / dead).string(), "left by a killed run");
    pvtest::WriteFileBytes((folder / deadSound).string(), "left by a killed run");
    for (const std::string& name : kept) {
        pvtest::WriteFileBytes((folder / name).string(), "x");
    }
    EXPECT_EQ(RemoveOrphanedIntermediates(state), 2);
    EXPECT_FALSE(fs::exists(folder / dead));
    EXPECT_FALSE(fs::exists(folder / deadSound));
    for (const std::string& name : kept) {
        EXPECT_TRUE(fs::exists(folder / name)) << name;
    }
}

TEST_F(TempAviTest, TheSystemFolderComesFromTmpdir) {
    const char* saved = std::getenv("TMPDIR");
    const std::string restore = saved ? saved : "";
    setenv("TMPDIR", m_root.path().c_str(), 1);
    EXPECT_EQ(SystemTempFolder(), m_root.path().string());
    setenv("TMPDIR", "relative/path", 1);
    EXPECT_EQ(SystemTempFolder(), "/tmp");
    if (saved) {
        setenv("TMPDIR", restore.c_str(), 1);
    } else {
        unsetenv("TMPDIR");
    }
}

} // namespace
