/*
 * Helpers for the playback suites: a single QApplication kept for the whole process, loops that
 * pump Qt events while waiting, and wrappers around MakeClip(path, ClipSpec) that build small
 * clips in a scratch folder. Each wrapper returns an empty string when ffmpeg fails, so callers
 * can assert on it.
 */
#include "playback_test_support.h"

#include "platform/player/player.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

namespace pvtest {

void EnsurePlaybackTestApp() {
    // argc and argv are static because QApplication needs them to stay valid for its whole life.
    // The function-local static creates the application only on the first call, but the null audio
    // output is set again on every call.
    static int argc = 1;
    static char name[] = "playback-tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
    player::SetAudioOutputs("null");
}

bool WaitUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        // Events run for at most 20 ms per pass, and the short sleep keeps the loop from spinning.
        // done() is only checked between passes, so the wait can end about one pass after
        // timeoutMs.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    return true;
}

void SpinEventLoop(int ms) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
}

std::string MakeClip(const TempDir& dir, const std::string& name, double seconds,
                     const std::string& videoSource) {
    const std::string path = dir.file(name);
    const ClipSpec shape{.seconds = seconds,
                         .channels = 1,
                         .audioCodec = "mp2",
                         .pictures = videoSource,
                         .videoOptions = "-q:v 5",
                         .audioOptions = "-b:a 64k"};
    return MakeClip(path, shape) ? path : std::string();
}

std::string MakeSoundClip(const TempDir& dir, const std::string& name, double seconds) {
    const std::string path = dir.file(name);
    const ClipSpec shape{
        .seconds = seconds, .video = false, .channels = 1, .audioOptions = "-b:a 64k"};
    return MakeClip(path, shape) ? path : std::string();
}

} // namespace pvtest
