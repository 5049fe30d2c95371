/*
 * Tests files whose creator holds an exclusive flock on them for as long as it lives, so other
 * processes can tell whether the owner is still running. LockIsFree asks that question from a
 * forked child. Owner forks a child that makes an owned file plus a ".data" companion, sends the
 * path back over a pipe and sleeps until it is killed, leaving both files behind the way a crashed
 * process would. The tests check that names are unique, that destroying an owned file frees its
 * lock but keeps the file, and that RemoveAbandonedFiles deletes only unlocked files of the given
 * form together with their companions.
 */
#include "platform/owned_files/owned_file.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Whether a process other than this one could take the file's lock (no living owner).
bool LockIsFree(const std::string& path) {
    // The child opens its own description of the file, so its flock conflicts with the owner's
    // lock; its exit status carries the answer, and exiting drops any lock it took.
    const pid_t child = fork();
    if (child == 0) {
        const int fd = ::open(path.c_str(), O_RDONLY);
        // _exit skips the forked copy's atexit handlers and buffer flushes, which belong to the
        // test process.
        _exit(fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child that was killed or failed to open the file counts as "not free".
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A child that makes an owned file and its companion, says the file's path on a pipe and waits
// to be killed (so nothing is cleaned up).
struct Owner {
    // Stays -1 in the parent if fork fails.
    pid_t pid = -1;
    // Empty when the child dies before writing its line.
    std::string path;

    explicit Owner(const std::string& folder) {
        int fromChild[2];
        EXPECT_EQ(pipe(fromChild), 0);
        pid = fork();
        if (pid == 0) {
            // Runs only in the child, so the lock is held exactly as long as that process lives.
            OwnedFile file(folder, "own-", ".lock");
            pvtest::WriteFileBytes(file.Stem() + ".data", "work in progress");
            const std::string said = file.Path() + "\n";
            (void)!::write(fromChild[1], said.data(), said.size());
            // The loop never returns, so OwnedFile's destructor never runs; only the SIGKILL from
            // End stops the child.
            for (;;) {
                pause();
            }
        }
        ::close(fromChild[1]);
        char c;
        while (::read(fromChild[0], &c, 1) == 1 && c != '\n') {
            path += c;
        }
        ::close(fromChild[0]);
    }
    // Reaping the child after the kill makes sure it has exited, and so holds no lock, before the
    // test looks at the folder.
    void End() {
        ::kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
};

TEST(OwnedFile, NamesAreUniqueAndEachIsLockedByItsOwner) {
    pvtest::TempDir dir;
    std::set<std::string> names;
    std::vector<OwnedFile> files;
    for (int i = 0; i < 50; ++i) {
        files.emplace_back(dir.path().string(), ".x-", ".part");
        ASSERT_TRUE(files.back().Created());
        names.insert(files.back().Path());
        EXPECT_EQ(files.back().Stem() + ".part", files.back().Path());
    }
    EXPECT_EQ(names.size(), 50u);
    // The front file is still owned by this process, so a second process cannot lock it.
    EXPECT_FALSE(LockIsFree(files.front().Path()));
    const std::string path = files.front().Path();
    // Destroying the OwnedFile releases its lock but leaves the file on disk.
    files.erase(files.begin());
    EXPECT_TRUE(fs::exists(path)) << "the owner removes or renames it";
    EXPECT_TRUE(LockIsFree(path));

    // The folder does not exist, so creation fails and the error number is kept.
    OwnedFile nowhere((dir.path() / "missing").string(), "a-", ".b");
    EXPECT_FALSE(nowhere.Created());
    EXPECT_EQ(nowhere.Errno(), ENOENT);
}

TEST(OwnedFile, FilesOfEndedOwnersAreRemovedWithTheirCompanionsAndLivingOnesKept) {
    pvtest::TempDir dir;
    const std::string folder = dir.path().string();
    Owner ended(folder);
    Owner living(folder);
    ended.End();
    ASSERT_FALSE(ended.path.empty());
    ASSERT_FALSE(living.path.empty());
    // Drops the five characters of ".lock" to get the stem that the companion shares.
    const std::string endedData = ended.path.substr(0, ended.path.size() - 5) + ".data";
    const std::string livingData = living.path.substr(0, living.path.size() - 5) + ".data";
    ASSERT_TRUE(fs::exists(endedData));
    fs::create_directory(dir.path() / "own-folder.lock"); // not a file: not ours to remove
    pvtest::WriteFileBytes(dir.file("other.lock"), "");
    fs::create_symlink(living.path, dir.path() / "own-link.lock");

    // Two removals: the ended owner's lock file and its ".data" companion.
    EXPECT_EQ(RemoveAbandonedFiles(folder, "own-", ".lock", {".data"}), 2);
    EXPECT_FALSE(fs::exists(ended.path));
    EXPECT_FALSE(fs::exists(endedData));
    EXPECT_TRUE(fs::exists(living.path));
    EXPECT_TRUE(fs::exists(livingData));
    EXPECT_TRUE(fs::is_directory(dir.path() / "own-folder.lock"));
    EXPECT_TRUE(fs::exists(dir.file("other.lock")));
    EXPECT_TRUE(fs::is_symlink(dir.path() / "own-link.lock"));

    living.End();
    // The second owner is now gone too, so the same call removes its pair.
    EXPECT_EQ(RemoveAbandonedFiles(folder, "own-", ".lock", {".data"}), 2);
    EXPECT_FALSE(fs::exists(living.path));
}

// A name matches only when it starts with the prefix, ends exactly with the suffix and has at
// least one character between them.
TEST(OwnedFile, NameForms) {
    EXPECT_TRUE(NameHasForm(".portavid-abc.part", ".portavid-", ".part"));
    EXPECT_FALSE(NameHasForm(".portavid-.part", ".portavid-", ".part"));
    EXPECT_FALSE(NameHasForm("portavid-abc.part", ".portavid-", ".part"));
    EXPECT_FALSE(NameHasForm(".portavid-abc.partx", ".portavid-", ".part"));
}

} // namespace
