#include "conversion/planner/temp_avi.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <csignal>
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

// A process id that certainly belongs to no process any more: a child that has ended.
pid_t EndedProcess() {
    const pid_t child = fork();
    if (child == 0) {
        _exit(0);
    }
    EXPECT_GT(child, 0);
    EXPECT_EQ(waitpid(child, nullptr, 0), child);
    return child;
}

// The intermediate of a process that renders and is then killed: its files stay behind, its
// lock goes with it.
std::string IntermediateOfKilledProcess(const std::string& tempRoot) {
    int done[2];
    EXPECT_EQ(pipe(done), 0);
    const pid_t child = fork();
    if (child == 0) {
        MainState state;
        MakeTempAviFileName(state, tempRoot);
        UseIntermediateOfThisProcess(state);
        pvtest::WriteFileBytes(state.TempAviFileName, "rendering");
        pvtest::WriteFileBytes(SoundSpoolFileName(state.TempAviFileName), "coded sound");
        const std::string said = state.TempAviFileName + "\n";
        (void)!write(done[1], said.data(), said.size());
        pause();
        _exit(0);
    }
    close(done[1]);
    std::string path;
    char c;
    while (read(done[0], &c, 1) == 1 && c != '\n') {
        path += c;
    }
    close(done[0]);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return path;
}

TEST_F(TempAviTest, EachProcessHasAnIntermediateOfItsOwnTiedToItByALock) {
    // Another process (forked before this one has its own, which a child would share).
    const std::string other = IntermediateOfKilledProcess(m_root.path().string());
    MainState state;
    MakeTempAviFileName(state, m_root.path().string());
    ASSERT_TRUE(UseIntermediateOfThisProcess(state));
    const fs::path mine(state.TempAviFileName);
    EXPECT_EQ(mine.parent_path(), fs::path(UsualFolder()));
    const std::string name = mine.filename().string();
    ASSERT_EQ(name.size(), std::string("zelk4444-").size() + 12 + 4) << name;
    EXPECT_EQ(name.find(std::to_string(getpid())), std::string::npos) << "not from the pid";
    EXPECT_TRUE(fs::exists(fs::path(mine).replace_extension(".lock")));

    // The same process asking again gets the same file.
    MainState again;
    MakeTempAviFileName(again, m_root.path().string());
    ASSERT_TRUE(UseIntermediateOfThisProcess(again));
    EXPECT_EQ(again.TempAviFileName, state.TempAviFileName);

    EXPECT_NE(other, state.TempAviFileName);
    EXPECT_EQ(fs::path(other).parent_path(), mine.parent_path());
}

TEST_F(TempAviTest, IntermediatesOfEndedProcessesAreRemovedAndOthersKept) {
    const pid_t child = EndedProcess();
    const std::string killed = IntermediateOfKilledProcess(m_root.path().string());
    ASSERT_TRUE(fs::exists(killed));
    ASSERT_TRUE(fs::exists(SoundSpoolFileName(killed)));

    MainState state;
    MakeTempAviFileName(state, m_root.path().string());
    ASSERT_TRUE(UseIntermediateOfThisProcess(state));
    const fs::path folder = fs::path(state.TempAviFileName).parent_path();
    pvtest::WriteFileBytes(state.TempAviFileName, "ours, rendering");
    // Named after a process id by an older version.
    const std::string dead = "zelk4444-" + std::to_string(child) + ".avi";
    const std::string deadSound = "zelk4444-" + std::to_string(child) + ".mp3";
    EXPECT_EQ(SoundSpoolFileName((folder / dead).string()), (folder / deadSound).string());
    // An intermediate whose lock file is gone has no owner either.
    const std::string unlocked = "zelk4444-abcdefghij12.avi";
    const std::string kept[] = {fs::path(state.TempAviFileName).filename().string(), // running
                                "zelk4444-1.avi", // init
                                "zelk4444.avi",   // the window's, removed before each render
                                "zelk4444-12x.avi",
                                "notes-" + std::to_string(child) + ".avi"};
    pvtest::WriteFileBytes((folder / dead).string(), "left by a killed run");
    pvtest::WriteFileBytes((folder / deadSound).string(), "left by a killed run");
    pvtest::WriteFileBytes((folder / unlocked).string(), "left");
    for (const std::string& name : kept) {
        pvtest::WriteFileBytes((folder / name).string(), "x");
    }
    // The killed process's lock, intermediate and sound; the older version's two; the unlocked.
    EXPECT_EQ(RemoveOrphanedIntermediates(state), 6);
    for (const std::string& gone : {killed, SoundSpoolFileName(killed)}) {
        EXPECT_FALSE(fs::exists(gone)) << gone;
    }
    EXPECT_FALSE(fs::exists(fs::path(killed).replace_extension(".lock")));
    for (const std::string& name : {dead, deadSound, unlocked}) {
        EXPECT_FALSE(fs::exists(folder / name)) << name;
    }
    for (const std::string& name : kept) {
        EXPECT_TRUE(fs::exists(folder / name)) << name;
    }
    EXPECT_TRUE(fs::exists(fs::path(state.TempAviFileName).replace_extension(".lock")));
}

// When the usual folder cannot be used, runs share a numbered one instead of leaving a new folder
// each; the folders of random names that were made when all of those were taken are emptied of
// what ended processes left and removed.
TEST_F(TempAviTest, FoldersInPlaceOfAnUnusableOneDoNotPileUp) {
    pvtest::TempDir elsewhere;
    fs::create_directory_symlink(elsewhere.path(), UsualFolder());
    MainState first, second;
    MakeTempAviFileName(first, m_root.path().string());
    MakeTempAviFileName(second, m_root.path().string());
    EXPECT_EQ(first.TempAviFileName, second.TempAviFileName);
    EXPECT_EQ(fs::path(first.TempAviFileName).parent_path(), fs::path(UsualFolder() + "-1"));

    // A run killed while rendering there.
    const std::string killed = IntermediateOfKilledProcess(m_root.path().string());
    ASSERT_EQ(fs::path(killed).parent_path(), fs::path(UsualFolder() + "-1"));
    fs::create_directory(UsualFolder() + "-Zz9yX8");
    fs::permissions(UsualFolder() + "-Zz9yX8", fs::perms::all); // not private: left alone
    const std::string kept = UsualFolder() + "-Kk1kK1";
    fs::create_directory(kept);
    fs::permissions(kept, fs::perms::owner_all);
    pvtest::WriteFileBytes(kept + "/notes.txt", "not ours");

    const std::string abandoned = UsualFolder() + "-Qq2qQ2";
    fs::create_directory(abandoned);
    fs::permissions(abandoned, fs::perms::owner_all);
    pvtest::WriteFileBytes(abandoned + "/zelk4444-abcdefghij12.avi", "left");

    EXPECT_EQ(RemoveAbandonedTempFolders(m_root.path().string()), 2);
    EXPECT_FALSE(fs::exists(abandoned));
    EXPECT_FALSE(fs::exists(UsualFolder() + "-1"));
    EXPECT_TRUE(fs::exists(kept + "/notes.txt"));
    EXPECT_TRUE(fs::exists(UsualFolder() + "-Zz9yX8"));
    EXPECT_TRUE(fs::is_symlink(UsualFolder()));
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
