#pragma once

// Shared by the playback suites: one QApplication for the process, libmpv's null audio output,
// waiting on the event loop, and small generated clips.

#include "clip_maker.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace pvtest {

// Creates the process's QApplication (offscreen under CTest) once and sets the players created
// from now on to the null audio output.
void EnsurePlaybackTestApp();

// Runs the event loop until done() is true or timeoutMs passed; returns done().
bool WaitUntil(const std::function<bool()>& done, int timeoutMs = 15000);

// Runs the event loop for a while.
void SpinEventLoop(int ms);

// Makes a clip with ffmpeg in dir: a test picture (or the given lavfi video source) with a tone,
// seconds long, MPEG-4 video and MP2 sound in AVI. Returns the path, or "" on failure.
std::string MakeClip(const TempDir& dir, const std::string& name, double seconds,
                     const std::string& videoSource = "testsrc=size=160x120:rate=25");

// A sound-only MP3 file of the given length.
std::string MakeSoundClip(const TempDir& dir, const std::string& name, double seconds);

// Base of the playback suites: the application is there before the first test, and a scratch
// folder for the suite's generated clips lives as long as the suite.
class PlaybackSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        EnsurePlaybackTestApp();
        s_dir = new TempDir;
    }
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }

    static inline TempDir* s_dir = nullptr;
};

} // namespace pvtest
