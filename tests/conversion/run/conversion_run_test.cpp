// The run control on a fake window and fake part converters: checks and messages, the part
// sequence of a split, Cancel, the close request, a failing and a raising part, progress texts.

#include "conversion/planner/main_state.h"
#include "conversion/run/conversion_run.h"
#include "fake_run_host.h"
#include "media/remux_progress.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <vector>

namespace {

// What one converter call saw: the paths and the selection and part number the run had set for
// that part.
struct PartCall {
    std::string source, output;
    double start, end;
    int part;
};

class ConversionRunTest : public ::testing::Test {
protected:
    // Each test starts from a 90-second source with picture and sound, and a save dialog that
    // answers /out/x.avi.
    ConversionRunTest() {
        state.SourceFileName = "/in/movie.mpg";
        state.SourceKind = 3;
        state.ClipDuration = 90;
        host.outputName = "/out/x.avi";
    }

    // Each part ends with the next code of outcomes (3 when they run out); partAction, when
    // set, runs inside the part while it "renders" with the timer on.
    PartConverter Converter() {
        // The state is read when the call happens, so each PartCall holds what the run set for
        // that part and not the values at the end.
        return [this](const std::string& source, const std::string& output) {
            calls.push_back(
                {source, output, state.SelectionStart, state.SelectionEnd, state.CurrentPart});
            // State 1 with the timer on stands for a part in progress, so a Cancel or CloseQuery
            // from partAction finds a running part.
            state.ConversionState = 1;
            host.timer = true;
            if (partAction) {
                partAction(state.CurrentPart);
            }
            host.timer = false;
            const size_t i = calls.size() - 1;
            // A Cancel or close during the part has already moved the state away from 1, and that
            // code is kept instead of the next outcome.
            if (state.ConversionState == 1) {
                state.ConversionState = i < outcomes.size() ? outcomes[i] : 3;
            }
        };
    }

    MainState state;
    pvtest::FakeRunHost host;
    std::vector<PartCall> calls;
    std::vector<std::uint8_t> outcomes;
    std::function<void(int)> partAction;
    // Declared last, so state, host and the vectors it uses are built before it; the same fake
    // stands for both converters, so video and audio runs are recorded alike.
    ConversionRun run{state, host, Converter(), Converter()};
};

// Both checks look at the source kind: kinds disabled give the generic text, a video run without
// picture or an audio run without sound the specific one; an empty file name is refused as well,
// with no part run and the window never locked.
TEST_F(ConversionRunTest, RefusesUnsuitableSourcesWithTheirMessages) {
    struct Case {
        bool kindsEnabled;
        bool videoMode;
        std::uint8_t kind;
        const char* message;
    } cases[] = {
        {false, true, 0, "You have to open video or audio file first"},
        {true, true, 1, "You have to open video file first"},
        {true, false, 2, "You have to open audio file first"},
        {true, true, 0, "You have to open video file first"},
    };
    for (const Case& c : cases) {
        host.messages.clear();
        host.kindsEnabled = c.kindsEnabled;
        host.videoMode = c.videoMode;
        state.SourceKind = c.kind;
        run.StartConversionBtnClick();
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0], c.message);
    }
    state.SourceKind = 3;
    state.SourceFileName.clear();
    host.messages.clear();
    run.MenuConvertClick();
    EXPECT_EQ(host.messages, std::vector<std::string>{"You have to open video file first"});
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(host.locked);
}

// Each part after the first starts one second after the previous one ends: parts of a second or
// less leave the last part (or more) without any of the clip.
TEST_F(ConversionRunTest, SplitOfAClipTooShortForItsPartsIsRefusedBeforeAnythingIsAsked) {
    // Refused exactly when the parts are 2 or more and each is no longer than a second: 4.4 s in 4
    // is 1.1 s and passes, 4 s in 4 is 1.0 s and fails; 1 part and 0 parts never fail.
    struct Case {
        double duration;
        int parts;
        bool refused;
    } cases[] = {{4, 4, true},    {0.12, 2, true}, {0, 3, true},     {2, 2, true},
                 {4.4, 4, false}, {3, 2, false},   {0.12, 1, false}, {0.12, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.duration) + " s in " + std::to_string(c.parts));
        for (bool video : {true, false}) {
            calls.clear();
            host.messages.clear();
            host.outputNameAsks = host.lockCount = 0;
            state.ClipDuration = c.duration;
            state.PartCount = c.parts;
            state.SelectionStart = 0;
            // The first part's end, as a split button would have left it.
            state.SelectionEnd = c.parts > 0 ? c.duration / c.parts : 0;
            video ? run.MenuConvertClick() : run.ConvertToAudioClick();
            if (c.refused) {
                EXPECT_EQ(host.messages,
                          std::vector<std::string>{"The clip is too short to be split into " +
                                                   std::to_string(c.parts) +
                                                   " parts: each part must be longer than one "
                                                   "second"});
                // The refusal comes before the save dialog and before the window is locked.
                EXPECT_EQ(host.outputNameAsks, 0);
                EXPECT_EQ(host.lockCount, 0);
                EXPECT_TRUE(calls.empty());
            } else {
                EXPECT_TRUE(host.messages.empty());
                // Fewer than 2 parts means the whole clip in one call.
                EXPECT_EQ(calls.size(), static_cast<size_t>(c.parts < 2 ? 1 : c.parts));
            }
        }
    }
}

// The source is never an output, whatever name leads to it: itself, another spelling, a link to
// it, a hard link, or the name of a later part of a split.
TEST_F(ConversionRunTest, AnOutputThatIsTheSourceIsRefusedBeforeTheWindowIsLocked) {
    namespace fs = std::filesystem;
    // The sub folder lets sub/../movie.avi resolve to the source, and y_3.avi is a link to it for
    // the name a later part would take.
    pvtest::TempDir dir;
    const std::string source = dir.file("movie.avi");
    pvtest::WriteFileBytes(source, "the only copy");
    fs::create_symlink(source, dir.path() / "link.avi");
    fs::create_hard_link(source, dir.path() / "hard.avi");
    fs::create_directory(dir.path() / "sub");
    fs::create_symlink(source, dir.path() / "y_3.avi");
    state.SourceFileName = source;
    state.ClipDuration = 90;
    struct Case {
        std::string chosen;
        int parts;
        std::string named; // the output name the message names; empty when the run goes on
    } cases[] = {
        {source, 0, source},
        {dir.file("sub/../movie.avi"), 0, dir.file("sub/../movie.avi")},
        {dir.file("link.avi"), 0, dir.file("link.avi")},
        {dir.file("hard.avi"), 0, dir.file("hard.avi")},
        {dir.file("movie_2.avi"), 0, ""},
        {dir.file("movie"), 2, ""},
        {dir.file("x.avi"), 3, ""},
        {dir.file("y.avi"), 3, dir.file("y_3.avi")}, // the third part would replace the source
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen + " in " + std::to_string(c.parts));
        calls.clear();
        host.messages.clear();
        host.lockCount = 0;
        host.outputName = c.chosen;
        state.PartCount = c.parts;
        state.SelectionStart = 0;
        // The first part's end, as the split buttons set it.
        state.SelectionEnd = c.parts > 0 ? 90.0 / c.parts : 0;
        run.MenuConvertClick();
        if (c.named.empty()) {
            EXPECT_TRUE(host.messages.empty());
            EXPECT_FALSE(calls.empty());
        } else {
            EXPECT_EQ(host.messages, std::vector<std::string>{"The output file " + c.named +
                                                              " would replace the source file"});
            EXPECT_EQ(host.lockCount, 0);
            EXPECT_TRUE(calls.empty());
        }
    }
    // No refused case wrote to the source.
    EXPECT_EQ(pvtest::ReadFileBytes(source), "the only copy");
}

// A cancelled dialog never locks the window, so there is nothing to unlock, and the unset end is
// not filled in.
TEST_F(ConversionRunTest, CancelledSaveDialogChangesNothing) {
    host.outputName.reset();
    run.StartConversionBtnClick();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(host.unlocks, 0);
    EXPECT_EQ(state.SelectionEnd, 0);
}

// The unset end is filled in as 90 and stays; CurrentPart ends one past the only part.
TEST_F(ConversionRunTest, WholeClipIsOnePartAndKeepsTheFilledInEnd) {
    run.StartConversionBtnClick();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].output, "/out/x.avi");
    EXPECT_EQ(calls[0].source, "/in/movie.mpg");
    EXPECT_EQ(calls[0].end, 90);
    EXPECT_EQ(host.clearPanels, 1);
    EXPECT_EQ(state.SelectionEnd, 90);
    EXPECT_EQ(state.CurrentPart, 2);
    EXPECT_EQ(host.unlocks, 1);
    EXPECT_FALSE(host.timer);
}

// Parts from the second on get _N before the extension; each starts one second after the last one
// ended (31, 61), and the first part's selection is restored afterwards.
TEST_F(ConversionRunTest, SplitIntoThreeNamesAndSelectsEachPartAndRestoresTheFirst) {
    state.PartCount = 3;
    state.SelectionEnd = 30;
    host.videoMode = false; // the audio run walks the same sequence
    host.outputName = "/out/x.mp3";
    outcomes = {4, 3, 3}; // a failed part does not end the run
    run.StartConversionBtnClick();
    ASSERT_EQ(calls.size(), 3u);
    const std::vector<std::tuple<std::string, double, double>> expected = {
        {"/out/x.mp3", 0, 30}, {"/out/x_2.mp3", 31, 60}, {"/out/x_3.mp3", 61, 90}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(calls[i].output, std::get<0>(expected[i]));
        EXPECT_EQ(calls[i].start, std::get<1>(expected[i]));
        EXPECT_EQ(calls[i].end, std::get<2>(expected[i]));
        EXPECT_EQ(calls[i].part, static_cast<int>(i) + 1);
    }
    EXPECT_EQ(state.SelectionStart, 0);
    EXPECT_EQ(state.SelectionEnd, 30);
    EXPECT_EQ(state.ConversionState, 3);
    EXPECT_EQ(state.CurrentPart, 4);
    EXPECT_EQ(host.unlocks, 1);
    // Between parts the display starts the next part at 0 %.
    ASSERT_EQ(host.progress.size(), 2u);
    EXPECT_EQ(host.progress[0].label, "Part 2 ( 0.0 %)");
    // Before part 3 of 3 the run stands at 2/3, 66.67 %, shown as 66.
    EXPECT_EQ(host.progress[1].title, "Quillory 66 %");
}

// Parts are 90/4 = 22.5 s; the Cancel inside part 2 leaves CurrentPart at 2 and the code 5, and
// the window is still put back.
TEST_F(ConversionRunTest, CancelDuringPartTwoOfFourEndsTheRunThere) {
    state.PartCount = 4;
    state.SelectionEnd = 22.5;
    partAction = [this](int part) {
        if (part == 2) {
            run.CancelConversionBtnClick();
        }
    };
    run.StartConversionBtnClick();
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(state.ConversionState, 5);
    EXPECT_EQ(state.CurrentPart, 2);
    EXPECT_EQ(state.SelectionStart, 0);
    EXPECT_EQ(state.SelectionEnd, 22.5);
    EXPECT_EQ(host.unlocks, 1);
}

// onProcessEvents runs between parts, when the timer is off, so the Cancel finds no running part
// and both parts finish.
TEST_F(ConversionRunTest, CancelBetweenPartsHasNoEffect) {
    state.PartCount = 2;
    state.SelectionEnd = 45;
    host.onProcessEvents = [this] { run.CancelConversionBtnClick(); }; // timer is off between
    run.StartConversionBtnClick();
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(state.ConversionState, 3);
}

// A close request during a part refuses the close, ends the run with code 6 and asks the host to
// terminate, without unlocking.
TEST_F(ConversionRunTest, CloseRequestDuringAPartTerminatesWithoutUnlocking) {
    state.PartCount = 3;
    state.SelectionEnd = 30;
    bool mayClose = true;
    partAction = [&](int part) {
        if (part == 1) {
            mayClose = run.CloseQuery();
        }
    };
    run.StartConversionBtnClick();
    EXPECT_FALSE(mayClose);
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(state.ConversionState, 6);
    EXPECT_EQ(host.terminates, 1);
    EXPECT_EQ(host.unlocks, 0);
    EXPECT_FALSE(host.timer);
    EXPECT_EQ(state.SelectionEnd, 30);

    // Once the state is 3, the window may close.
    state.ConversionState = 3;
    EXPECT_TRUE(run.CloseQuery());
}

// The exception leaves StartConversionBtnClick, but only after the window is unlocked, the
// selection restored and the timer stopped.
TEST_F(ConversionRunTest, RaisedErrorEndsTheRunAfterPuttingTheWindowBack) {
    state.PartCount = 2;
    state.SelectionEnd = 45;
    partAction = [](int part) {
        if (part == 2) {
            throw std::runtime_error("Cannot get IMediaSeeking interface");
        }
    };
    EXPECT_THROW(run.StartConversionBtnClick(), std::runtime_error);
    EXPECT_EQ(host.unlocks, 1);
    EXPECT_EQ(state.SelectionStart, 0);
    EXPECT_EQ(state.SelectionEnd, 45);
    EXPECT_FALSE(host.timer);
}

// Both getters answer 0 as their result code along with the stored values.
struct FakePosition : IRenderPosition {
    std::int64_t duration = 0, position = 0;
    ResultCode GetDuration(std::int64_t& d) override {
        d = duration;
        return 0;
    }
    ResultCode GetCurrentPosition(std::int64_t& p) override {
        p = position;
        return 0;
    }
};

// Half the render at a share of 0.9 is 45 %; half the post-processing adds 0.5 × 10 for 95 %;
// state 3 and a render length of 0 add no entry; half of part 2 of 2 is (1 + 0.5) / 2 = 75 %.
TEST_F(ConversionRunTest, ProgressOfRenderAndPostProcessing) {
    FakePosition render;
    render.duration = 100'000'000; // 10 s
    render.position = 50'000'000;
    state.RenderSeeking = &render;
    state.RenderLengthMs = 10000;
    state.RenderShare = 0.9;
    state.ConversionState = 1;
    run.EncTimerTimer();
    ASSERT_EQ(host.progress.size(), 1u);
    EXPECT_EQ(host.progress[0].label, "45.0 %");
    EXPECT_EQ(host.progress[0].bar, 45);
    EXPECT_EQ(host.progress[0].title, "Quillory 45 %");

    state.ConversionState = 2;
    RemuxProgress = 0.5;
    run.EncTimerTimer();
    EXPECT_EQ(host.progress[1].label, "95.0 %");

    state.ConversionState = 3;
    run.EncTimerTimer();
    state.ConversionState = 1;
    state.RenderLengthMs = 0; // too short to measure: nothing shown
    run.EncTimerTimer();
    EXPECT_EQ(host.progress.size(), 2u);

    state.PartCount = 2;
    state.CurrentPart = 2;
    run.ShowProgress(50);
    EXPECT_EQ(host.progress[2].label, "Part 2 (50.0 %)");
    EXPECT_EQ(host.progress[2].bar, 75);
    EXPECT_EQ(host.progress[2].title, "Quillory 75 %");
}

// Several files as one run: each whole (or split), a file that cannot be converted in the mode or
// that fails does not stop the others, and the window's own source comes back afterwards.
class BatchRunTest : public ConversionRunTest {
protected:
    // The kind and length the loader puts into the state for one file.
    struct Source {
        std::uint8_t kind;
        double seconds;
    };
    // at() throws for a file missing from sources, so every batch file must be listed there.
    SourceLoader Loader() {
        return [this](MainState& s) {
            const Source& source = sources.at(s.SourceFileName);
            s.SourceKind = source.kind;
            s.ClipDuration = source.seconds;
        };
    }
    // b is sound only and d picture only, so each is refused in one of the two modes.
    std::map<std::string, Source> sources{{"/in/a.mpg", {3, 90}},
                                          {"/in/b.mp3", {1, 30}},
                                          {"/in/c.mpg", {3, 30}},
                                          {"/in/d.mpg", {2, 60}}};
    const std::vector<BatchFile> files{{"/in/a.mpg", "/out/a.avi"},
                                       {"/in/b.mp3", "/out/b.avi"},
                                       {"/in/c.mpg", "/out/c.avi"},
                                       {"/in/d.mpg", "/out/d.avi"}};
};

// The window's selection of 10 to 20 is ignored; each file is converted whole. Outcomes are used
// per call, and b makes none, so the 4 falls on c. Halfway through file 3 of 4 is (2 + 0.5) / 4 =
// 62.5 %, shown as 62.
TEST_F(BatchRunTest, EachFileWholeAFailureOrARefusalDoesNotStopTheOthers) {
    state.SelectionStart = 10;
    state.SelectionEnd = 20;
    outcomes = {3, 4, 3}; // c fails
    ProgressDisplay half;
    partAction = [&](int) {
        if (state.SourceFileName == "/in/c.mpg") {
            run.ShowProgress(50);
            half = host.progress.back();
        }
    };
    run.RunBatch(files, true, Loader());
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].output, "/out/a.avi");
    EXPECT_EQ(calls[0].end, 90);
    EXPECT_EQ(calls[1].source, "/in/c.mpg");
    EXPECT_EQ(calls[1].start, 0);
    EXPECT_EQ(calls[1].end, 30);
    EXPECT_EQ(calls[2].output, "/out/d.avi");
    ASSERT_EQ(host.batchResults.size(), 4u);
    EXPECT_EQ(host.batchResults[0].state, 3);
    EXPECT_EQ(host.batchResults[1].refusal, "no picture to convert");
    EXPECT_EQ(host.batchResults[2].state, 4);
    EXPECT_EQ(host.batchResults[3].state, 3);
    EXPECT_EQ(host.batchResults[3].output, "/out/d.avi");
    // The third file of four at half way: the bar stands at five eighths.
    EXPECT_EQ(half.label, "File 3 of 4 (50.0 %)");
    EXPECT_EQ(half.bar, 62);
    EXPECT_EQ(half.title, "Quillory 62 %");
    // One run: locked once, unlocked once, summed up once, the window's source back.
    EXPECT_EQ(host.lockCount, 1);
    EXPECT_EQ(host.unlocks, 1);
    EXPECT_EQ(host.runEnds, 1);
    EXPECT_EQ(state.SourceFileName, "/in/movie.mpg");
    EXPECT_EQ(state.ClipDuration, 90);
    EXPECT_EQ(state.SelectionStart, 10);
    EXPECT_EQ(state.SelectionEnd, 20);

    // The sound of the same files: only the picture-only file is refused.
    calls.clear();
    host.batchResults.clear();
    run.RunBatch(files, false, Loader());
    EXPECT_EQ(calls.size(), 3u);
    EXPECT_EQ(host.batchResults[3].refusal, "no sound to convert");
}

// The part count applies to each file: a splits into 0–45 and 46–90. The Cancel in c's second part
// stops the batch, so calls[3] is c_2 and d gets no result.
TEST_F(BatchRunTest, SplitFilesAreSplitAndCancelStopsTheWholeBatch) {
    state.PartCount = 2;
    partAction = [this](int part) {
        if (state.SourceFileName == "/in/c.mpg" && part == 2) {
            run.CancelConversionBtnClick();
        }
    };
    run.RunBatch({files[0], files[2], files[3]}, true, Loader());
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].output, "/out/a.avi");
    EXPECT_EQ(calls[0].end, 45);
    EXPECT_EQ(calls[1].output, "/out/a_2.avi");
    EXPECT_EQ(calls[1].start, 46);
    EXPECT_EQ(calls[1].end, 90);
    EXPECT_EQ(calls[3].output, "/out/c_2.avi");
    ASSERT_EQ(host.batchResults.size(), 2u); // d is never tried
    EXPECT_EQ(host.batchResults[1].state, 5);
    EXPECT_EQ(state.PartCount, 2);
    EXPECT_EQ(host.unlocks, 1);
}

// The clock is injected. At 40 % after 4 s the part needs 4 / 0.4 − 4 = 6 s more; as half of a
// two-part run that is 20 %, so 4 / 0.2 − 4 = 16 s more for the run. progress[3] is part 2's 10 %
// at one second, still too early to tell.
TEST_F(ConversionRunTest, TimeLeftOfThePartAndOfTheRunOnceAFewSecondsHavePassed) {
    double now = 100;
    run.SetClock([&] { return now; });
    state.PartCount = 2;
    state.SelectionEnd = 45;
    partAction = [&](int part) {
        now += 1;
        run.ShowProgress(10); // too early to tell
        now += 3;
        run.ShowProgress(40);
        if (part == 2) {
            now += 4;
            run.ShowProgress(80);
        }
        now += 6;
    };
    run.StartConversionBtnClick();
    ASSERT_EQ(host.progress.size(), 6u); // two in each part, and 0 % before the second
    EXPECT_FALSE(host.progress[0].partSecondsLeft);
    ASSERT_TRUE(host.progress[1].partSecondsLeft);
    EXPECT_NEAR(*host.progress[1].partSecondsLeft, 6, 1e-6); // 40 % in 4 s
    ASSERT_TRUE(host.progress[1].runSecondsLeft);
    EXPECT_NEAR(*host.progress[1].runSecondsLeft, 16, 1e-6); // 20 % of the run in 4 s
    // The second part is timed from its own start.
    EXPECT_FALSE(host.progress[3].partSecondsLeft);
    ASSERT_TRUE(host.progress[4].partSecondsLeft);
    EXPECT_NEAR(*host.progress[4].partSecondsLeft, 6, 1e-6);
}

} // namespace
