// portavid-convert end to end where other processes meet the run: files that appear under an
// output's name while it runs, runs killed in ways that leave no time to clean up, runs in other
// PID namespaces that share a temporary folder, and output names that are symbolic links.

#include "clip_maker.h"
#include "output_checks.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace pvtest;

namespace {

class LeftoversAndNamesTest : public ::testing::Test {
protected:
    LeftoversAndNamesTest() { fs::create_directory(tmp()); }

    std::string Environment() const {
        return "env XDG_CONFIG_HOME=" + Quote(dir.path().string()) + " TMPDIR=" + Quote(tmp()) +
               " ";
    }
    std::string Program() const { return Quote((BinDir() / "portavid-convert").string()); }
    CommandResult Convert(const std::string& arguments) const {
        return RunCommand(Environment() + Program() + " " + arguments + " </dev/null");
    }
    // A shell line that starts the converter in the background with its messages in log, and
    // waits until its part renders ("Processing..."); $pid is the converter's.
    std::string StartAndWaitForRender(const std::string& arguments, const std::string& log,
                                      const std::string& wrapper = "") const {
        return wrapper + Environment() + Program() + " " + arguments + " </dev/null >" +
               Quote(log) + " 2>&1 & pid=$!; for i in $(seq 3000); do grep -q Processing " +
               Quote(log) + " && break; sleep 0.01; done; ";
    }
    std::string tmp() const { return dir.file("tmp"); }
    std::vector<std::string> FilesIn(const fs::path& folder, bool recursive) const {
        std::vector<std::string> files;
        auto add = [&](const fs::directory_entry& entry) {
            if (entry.is_regular_file()) {
                files.push_back(entry.path().string());
            }
        };
        if (recursive) {
            for (const auto& entry : fs::recursive_directory_iterator(folder)) {
                add(entry);
            }
        } else {
            for (const auto& entry : fs::directory_iterator(folder)) {
                add(entry);
            }
        }
        return files;
    }
    std::vector<std::string> LeftInTemp() const { return FilesIn(tmp(), true); }
    std::vector<std::string> UnfinishedOutputs(const fs::path& folder) const {
        std::vector<std::string> parts;
        for (const std::string& file : FilesIn(folder, false)) {
            if (fs::path(file).extension() == ".part") {
                parts.push_back(file);
            }
        }
        return parts;
    }
    // A clip whose render takes a few seconds, so that others can act while it runs.
    std::string LongSource() {
        const std::string source = dir.file("long.avi");
        if (!fs::exists(source)) {
            EXPECT_TRUE(MakeClip(source, {.seconds = 40, .width = 640, .height = 480}));
        }
        return source;
    }

    TempDir dir;
};

// A file written under the output's name while the run goes on is never replaced: the part fails
// saying so, and its finished output is kept beside it under a name it tells.
TEST_F(LeftoversAndNamesTest, AFileThatAppearsMeanwhileIsKept) {
    const std::string source = LongSource();
    const std::string late = dir.file("late.avi");
    const std::string log = dir.file("late.log");
    const CommandResult r =
        RunCommand(StartAndWaitForRender("--screen 1 " + Quote(source) + " " + Quote(late), log) +
                   "echo theirs >" + Quote(late) + "; wait $pid; echo exit=$?; cat " + Quote(log));
    EXPECT_NE(r.output.find("exit=1"), std::string::npos) << r.output;
    EXPECT_EQ(ReadFileBytes(late), "theirs\n");
    EXPECT_NE(r.output.find(late + " exists"), std::string::npos) << r.output;
    const std::string kept = dir.file("late (2).avi");
    EXPECT_NE(r.output.find(kept), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("part 1 of 1: Error"), std::string::npos) << r.output;
    ExpectReadableByEveryone(kept);
    EXPECT_TRUE(UnfinishedOutputs(dir.path()).empty());
    EXPECT_TRUE(LeftInTemp().empty());
}

// Two runs that write the same new name: one gets it, the other's result is kept beside it.
TEST_F(LeftoversAndNamesTest, TwoRunsOfOneNameLoseNothing) {
    const std::string source = dir.file("short.avi");
    ASSERT_TRUE(MakeClip(source, {.seconds = 3}));
    const std::string same = dir.file("same.avi");
    const std::string run = Environment() + Program() + " " + Quote(source) + " " + Quote(same) +
                            " </dev/null; echo exit=$?";
    const CommandResult r = RunCommand("(" + run + ") & (" + run + ") & wait");
    // Either both started before either finished (one complete, one kept aside), or the second
    // found the name taken and refused to start.
    const bool bothRan = fs::exists(dir.file("same (2).avi"));
    EXPECT_NE(r.output.find("exit=0"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find(bothRan ? "exit=1" : "exit=2"), std::string::npos) << r.output;
    ExpectReadableByEveryone(same);
    if (bothRan) {
        ExpectReadableByEveryone(dir.file("same (2).avi"));
    }
    EXPECT_TRUE(UnfinishedOutputs(dir.path()).empty());
}

// Signals that leave no time to clean up (or that the converter does not catch) leave the
// unfinished output and the intermediate behind; the next run removes them, whatever the
// process ids. Ctrl-\ cancels like Ctrl-C.
TEST_F(LeftoversAndNamesTest, LeftoversOfKilledRunsAreRemovedByTheNextRun) {
    const std::string source = LongSource();
    for (const char* signal : {"KILL", "USR1", "ALRM"}) {
        SCOPED_TRACE(signal);
        const std::string out = dir.file(std::string("killed-") + signal + ".avi");
        const std::string log = dir.file(std::string("killed-") + signal + ".log");
        RunCommand(StartAndWaitForRender("--screen 1 " + Quote(source) + " " + Quote(out), log) +
                   "kill -" + signal + " $pid; wait $pid");
        EXPECT_FALSE(fs::exists(out));
        EXPECT_EQ(UnfinishedOutputs(dir.path()).size(), 1u);
        EXPECT_FALSE(LeftInTemp().empty());

        const std::string next = dir.file(std::string("next-") + signal + ".avi");
        const CommandResult r = Convert("--end 0.5 " + Quote(source) + " " + Quote(next));
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_TRUE(UnfinishedOutputs(dir.path()).empty());
        EXPECT_TRUE(LeftInTemp().empty());
    }

    const std::string out = dir.file("quit.avi");
    const std::string log = dir.file("quit.log");
    const CommandResult r =
        RunCommand(StartAndWaitForRender("--screen 1 " + Quote(source) + " " + Quote(out), log) +
                   "kill -QUIT $pid; wait $pid; echo exit=$?; cat " + Quote(log));
    EXPECT_NE(r.output.find("exit=130"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("Aborted by user"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(out));
    EXPECT_TRUE(UnfinishedOutputs(dir.path()).empty());
    EXPECT_TRUE(LeftInTemp().empty());
}

// In PID namespaces of their own, runs get the same process ids: at the same time they share the
// temporary folder, and a later one has the id of an earlier one that was killed.
TEST_F(LeftoversAndNamesTest, RunsInOtherPidNamespacesDoNotCollide) {
    if (::geteuid() != 0 || RunCommand("unshare --pid --fork true").exitCode != 0) {
        GTEST_SKIP() << "new PID namespaces need root and unshare";
    }
    const std::string source = dir.file("clip.avi");
    ASSERT_TRUE(MakeClip(source, {.seconds = 4}));
    // Killing unshare kills the converter in the namespace too (the namespace's first process).
    const std::string ns = "unshare --pid --fork --kill-child=KILL ";
    const std::string a = dir.file("a.avi");
    const std::string b = dir.file("b.avi");
    const CommandResult both =
        RunCommand("(" + ns + Environment() + Program() + " " + Quote(source) + " " + Quote(a) +
                   " </dev/null; echo a=$?) & (" + ns + Environment() + Program() + " " +
                   Quote(source) + " " + Quote(b) + " </dev/null; echo b=$?) & wait");
    EXPECT_NE(both.output.find("a=0"), std::string::npos) << both.output;
    EXPECT_NE(both.output.find("b=0"), std::string::npos) << both.output;
    ExpectReadableByEveryone(a);
    ExpectReadableByEveryone(b);

    const std::string longSource = LongSource();
    const std::string log = dir.file("ns.log");
    RunCommand(StartAndWaitForRender("--screen 1 " + Quote(longSource) + " " +
                                         Quote(dir.file("killed.avi")),
                                     log, ns) +
               "kill -KILL $pid; wait $pid");
    EXPECT_FALSE(LeftInTemp().empty());
    const CommandResult later = RunCommand(ns + Environment() + Program() + " " + Quote(source) +
                                           " " + Quote(dir.file("later.avi")) + " </dev/null");
    EXPECT_EQ(later.exitCode, 0) << later.output;
    EXPECT_TRUE(UnfinishedOutputs(dir.path()).empty());
    EXPECT_TRUE(LeftInTemp().empty());
}

// A temporary folder open to others is not used; the one used in its place serves every run and
// is left empty.
TEST_F(LeftoversAndNamesTest, ATemporaryFolderOpenToOthersIsReplacedOnce) {
    const std::string source = dir.file("clip.avi");
    ASSERT_TRUE(MakeClip(source, {.seconds = 1}));
    const fs::path usual = fs::path(tmp()) / ("portavid-" + std::to_string(::geteuid()));
    fs::create_directory(usual);
    fs::permissions(usual, fs::perms::all);
    for (int run = 0; run < 3; ++run) {
        const CommandResult r =
            Convert(Quote(source) + " " + Quote(dir.file("o" + std::to_string(run) + ".avi")));
        EXPECT_EQ(r.exitCode, 0) << r.output;
    }
    int folders = 0;
    for (const auto& entry : fs::directory_iterator(tmp())) {
        folders += entry.is_directory() ? 1 : 0;
    }
    EXPECT_LE(folders, 2) << "the open one and at most one in its place";
    EXPECT_TRUE(fs::is_empty(usual));
    EXPECT_TRUE(LeftInTemp().empty());
}

// An output name that is a link: every part lands where the link leads; a link that leads
// nowhere is a name in use.
TEST_F(LeftoversAndNamesTest, OutputsThroughLinksAllLandWhereTheLinkLeads) {
    const std::string source = dir.file("four.avi");
    ASSERT_TRUE(MakeClip(source, {.seconds = 4}));
    fs::create_directory(dir.path() / "far");
    fs::create_directory(dir.path() / "near");
    WriteFileBytes(dir.file("far/film.avi"), "old");
    fs::create_symlink(dir.file("far/film.avi"), dir.path() / "near/film.avi");
    const CommandResult r =
        Convert("--overwrite --split 2 " + Quote(source) + " " + Quote(dir.file("near/film.avi")));
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(fs::is_symlink(dir.path() / "near/film.avi"));
    EXPECT_FALSE(fs::exists(dir.path() / "near/film_2.avi"));
    ExpectReadableByEveryone(dir.file("far/film.avi"));
    ExpectReadableByEveryone(dir.file("far/film_2.avi"));

    fs::create_symlink(dir.file("far/none.avi"), dir.path() / "near/dangling.avi");
    const CommandResult refused =
        Convert(Quote(source) + " " + Quote(dir.file("near/dangling.avi")));
    EXPECT_EQ(refused.exitCode, 2) << refused.output;
    EXPECT_NE(refused.output.find("dangling.avi (use --overwrite"), std::string::npos)
        << refused.output;
    EXPECT_TRUE(fs::is_symlink(dir.path() / "near/dangling.avi"));
    EXPECT_FALSE(fs::exists(dir.file("far/none.avi")));
    const CommandResult allowed =
        Convert("--overwrite " + Quote(source) + " " + Quote(dir.file("near/dangling.avi")));
    EXPECT_EQ(allowed.exitCode, 0) << allowed.output;
    EXPECT_TRUE(fs::is_symlink(dir.path() / "near/dangling.avi"));
    ExpectReadableByEveryone(dir.file("far/none.avi"));
}

// Another program holding the encoder's settings a while: the converter says what it waits for,
// and goes on once they are free.
TEST_F(LeftoversAndNamesTest, ASettingsLockHeldElsewhereIsWaitedForAloud) {
    const std::string source = dir.file("clip.avi");
    ASSERT_TRUE(MakeClip(source, {.seconds = 1}));
    const fs::path folder = dir.path() / "PortavidConverter";
    fs::create_directories(folder);
    const std::string lock = (folder / "registry.reg.lock").string();
    const std::string out = dir.file("waited.avi");
    const CommandResult r = RunCommand("flock -x " + Quote(lock) + " sleep 8 & sleep 0.5; " +
                                       Environment() + Program() + " " + Quote(source) + " " +
                                       Quote(out) + " </dev/null 2>&1; echo exit=$?");
    EXPECT_NE(r.output.find("exit=0"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("waiting for "), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("PortavidConverter/registry.reg.lock, which another program holds"),
              std::string::npos)
        << r.output;
    ExpectReadableByEveryone(out);
}

} // namespace
