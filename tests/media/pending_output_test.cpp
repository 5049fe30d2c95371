/*
 * Exercises PendingOutput, which fills a part file under TemporaryPath and gives it its final name
 * on Commit, along with the free functions PublishWithoutReplacing, ResolvedOutputName and
 * NameIsTaken. Each test works in its own temporary folder, writes through TemporaryPath and then
 * checks which names exist afterwards. PartFilesIn counts leftover part files to show that
 * commits, refusals and outputs dropped without Commit leave none behind. The order is fixed:
 * Created must hold before writing, and Commit comes last; it returns false with a description in
 * Error when the wanted name was taken meanwhile and the result went to a numbered name instead.
 * Two tests fork processes to show how the part files of living and killed writers are told apart.
 */
#include "media/pending_output.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using pvtest::ReadFileBytes;
using pvtest::WriteFileBytes;

// Collects only the bare file names, not full paths, of entries directly in the folder whose
// extension is .part; subfolders such as "real" are not searched.
std::vector<std::string> PartFilesIn(const fs::path& folder) {
    std::vector<std::string> parts;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".part") {
            parts.push_back(entry.path().filename().string());
        }
    }
    return parts;
}

class PendingOutputTest : public ::testing::Test {
protected:
    pvtest::TempDir dir;
};

// The finished file takes its name; a file that appeared under that name while the part ran
// is never replaced unless replacing was allowed, and the finished one is then kept beside it.
TEST_F(PendingOutputTest, AFileThatAppearedMeanwhileIsReplacedOnlyWhenAllowed) {
    // Each pass uses its own name, so the second pass does not start from the file the first one
    // left.
    for (const bool mayReplace : {false, true}) {
        SCOPED_TRACE(mayReplace);
        const std::string late = dir.file(mayReplace ? "late-ok.avi" : "late.avi");
        PendingOutput output(late, mayReplace);
        ASSERT_TRUE(output.Created()) << output.Error();
        WriteFileBytes(output.TemporaryPath(), "ours");
        // This is written after creation succeeded, so it stands for another writer taking the
        // name while the part was being filled; the check at creation could not have seen it.
        WriteFileBytes(late, "theirs, written meanwhile");
        if (mayReplace) {
            EXPECT_TRUE(output.Commit()) << output.Error();
            EXPECT_EQ(ReadFileBytes(late), "ours");
        } else {
            EXPECT_FALSE(output.Commit());
            EXPECT_EQ(ReadFileBytes(late), "theirs, written meanwhile");
            // The refused result is kept under a numbered name, with " (2)" put before the
            // extension, and Error names both the taken path and that numbered one.
            EXPECT_EQ(ReadFileBytes(dir.file("late (2).avi")), "ours");
            EXPECT_NE(output.Error().find(late + " exists"), std::string::npos) << output.Error();
            EXPECT_NE(output.Error().find("late (2).avi"), std::string::npos) << output.Error();
        }
    }
    // After both passes, whether the result went to the wanted name or to the numbered one, no
    // part file is left.
    EXPECT_TRUE(PartFilesIn(dir.path()).empty());
}

TEST_F(PendingOutputTest, TwoOutputsOfOneNameBothSurvive) {
    const std::string name = dir.file("same.avi");
    // Both are created while the name is still free, so neither is refused at the start, and their
    // part files must differ for both results to survive.
    PendingOutput first(name, false), second(name, false);
    ASSERT_TRUE(first.Created() && second.Created());
    EXPECT_NE(first.TemporaryPath(), second.TemporaryPath());
    WriteFileBytes(first.TemporaryPath(), "first");
    WriteFileBytes(second.TemporaryPath(), "second");
    EXPECT_TRUE(first.Commit());
    // The first commit takes the name, so the second finds it taken and, with replacing not
    // allowed, goes to "same (2).avi".
    EXPECT_FALSE(second.Commit());
    EXPECT_EQ(ReadFileBytes(name), "first");
    EXPECT_EQ(ReadFileBytes(dir.file("same (2).avi")), "second");
}

TEST_F(PendingOutputTest, ExistingNamesAreRefusedAtTheStartUnlessAllowed) {
    WriteFileBytes(dir.file("old.avi"), "old");
    // One link dangles because its folder does not exist; the other points into an existing folder
    // at a file that does not exist yet.
    fs::create_symlink(dir.file("nowhere/target.avi"), dir.path() / "dangling.avi");
    fs::create_directory(dir.path() / "real");
    fs::create_symlink(dir.file("real/target.avi"), dir.path() / "into-real.avi");
    // A link that leads to nothing (yet) is a name in use all the same.
    for (const char* name : {"old.avi", "dangling.avi", "into-real.avi"}) {
        SCOPED_TRACE(name);
        PendingOutput output(dir.file(name), false);
        // Refusal happens in the constructor, before any part file is made, as the empty part list
        // below confirms.
        EXPECT_FALSE(output.Created());
        EXPECT_NE(output.Error().find("exists"), std::string::npos) << output.Error();
    }
    EXPECT_EQ(ReadFileBytes(dir.file("old.avi")), "old");
    EXPECT_TRUE(fs::is_symlink(dir.path() / "dangling.avi"));
    EXPECT_TRUE(PartFilesIn(dir.path()).empty());

    // Allowed, a link to a free name in an existing folder is written through.
    PendingOutput through(dir.file("into-real.avi"), true);
    // With replacing allowed, the link is followed: the result lands at the link's target, and the
    // link itself stays a link.
    ASSERT_TRUE(through.Created());
    WriteFileBytes(through.TemporaryPath(), "new");
    EXPECT_TRUE(through.Commit());
    EXPECT_EQ(ReadFileBytes(dir.file("real/target.avi")), "new");
    EXPECT_TRUE(fs::is_symlink(dir.path() / "into-real.avi"));
}

// A killed run's unfinished output (its owner's lock gone) is removed when the next output in
// that folder begins; one whose writer still runs is not.
TEST_F(PendingOutputTest, UnfinishedOutputsOfKilledRunsAreRemovedAtTheNextStart) {
    // Each child writes one byte to this pipe once its part file is written, so the parent never
    // counts part files before they exist.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    auto startWriter = [&](const std::string& name) {
        const pid_t pid = fork();
        if (pid == 0) {
            PendingOutput output(dir.file(name), false);
            WriteFileBytes(output.TemporaryPath(), "partial");
            (void)!write(ready[1], "x", 1);
            // The child never returns or exits, so neither a destructor nor a commit can clean up
            // its part file; only the kill ends it.
            for (;;) {
                pause(); // until killed: nothing cleaned up
            }
        }
        char byte;
        // Blocks until the child's byte arrives, which is after its part file exists.
        EXPECT_EQ(read(ready[0], &byte, 1), 1);
        return pid;
    };
    const pid_t killed = startWriter("killed.avi");
    const pid_t living = startWriter("living.avi");
    // Only the first child is killed and reaped before the next output starts, so its part's owner
    // is gone while the other's still runs.
    kill(killed, SIGKILL);
    waitpid(killed, nullptr, 0);
    ASSERT_EQ(PartFilesIn(dir.path()).size(), 2u);

    {
        // Creating this output triggers the sweep: the killed run's part goes, the living one's
        // stays, and this output's own part is added, which keeps the count at 2.
        PendingOutput next(dir.file("next.avi"), false);
        ASSERT_TRUE(next.Created());
        EXPECT_EQ(PartFilesIn(dir.path()).size(), 2u) << "the living one and the new one";
    }
    // Leaving the scope without Commit removed next's own part, so only the living writer's part
    // remains.
    ASSERT_EQ(PartFilesIn(dir.path()).size(), 1u);
    kill(living, SIGKILL);
    waitpid(living, nullptr, 0);
    // With the second writer dead as well, this creation removes its part, leaving only last's
    // own.
    PendingOutput last(dir.file("last.avi"), false);
    EXPECT_EQ(PartFilesIn(dir.path()).size(), 1u) << "only the new one";
}

TEST_F(PendingOutputTest, PublishingNeverReplaces) {
    WriteFileBytes(dir.file("from"), "new");
    WriteFileBytes(dir.file("to"), "old");
    // The result is an errno-style code, 0 on success; on refusal both files keep their contents.
    EXPECT_EQ(PublishWithoutReplacing(dir.file("from"), dir.file("to")), EEXIST);
    EXPECT_EQ(ReadFileBytes(dir.file("to")), "old");
    EXPECT_EQ(ReadFileBytes(dir.file("from")), "new");
    EXPECT_EQ(PublishWithoutReplacing(dir.file("from"), dir.file("free")), 0);
    EXPECT_EQ(ReadFileBytes(dir.file("free")), "new");
    // A successful publish moves the file, so the source name is gone.
    EXPECT_FALSE(fs::exists(dir.file("from")));
}

TEST_F(PendingOutputTest, OutputNamesAreResolvedThroughEveryLink) {
    fs::create_directory(dir.path() / "far");
    // A chain of two links, the first relative to its own folder and the second absolute, must
    // resolve to the end of the chain even though that file does not exist.
    fs::create_symlink("far/two.avi", dir.path() / "one.avi");                 // relative
    fs::create_symlink(dir.file("far/three.avi"), dir.path() / "far/two.avi"); // absolute
    // A link to itself cannot be resolved; the expected result is its own name unchanged.
    fs::create_symlink("loop.avi", dir.path() / "loop.avi");
    const struct {
        std::string name;
        std::string resolved;
    } cases[] = {
        {dir.file("one.avi"), dir.file("far/three.avi")},
        {dir.file("plain.avi"), dir.file("plain.avi")},
        {dir.file("loop.avi"), dir.file("loop.avi")},
        {"relative.avi", "relative.avi"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ResolvedOutputName(c.name), c.resolved) << c.name;
    }
    // A link counts as a taken name even when nothing exists at the end of its chain, while that
    // missing target on its own is free.
    EXPECT_TRUE(NameIsTaken(dir.file("one.avi")));
    EXPECT_FALSE(NameIsTaken(dir.file("far/three.avi")));
}

} // namespace
