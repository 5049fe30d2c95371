#include "playback_test_support.h"

#include "platform/player/player.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>

#include <sstream>

namespace pvtest {

void EnsurePlaybackTestApp() {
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
    std::ostringstream args;
    args << "-f lavfi -i " << Quote(videoSource + ":duration=" + std::to_string(seconds))
         << " -f lavfi -i " << Quote("sine=frequency=440:duration=" + std::to_string(seconds))
         << " -c:v mpeg4 -q:v 5 -c:a mp2 -b:a 64k " << Quote(path);
    return Ffmpeg(args.str()) ? path : std::string();
}

std::string MakeSoundClip(const TempDir& dir, const std::string& name, double seconds) {
    const std::string path = dir.file(name);
    std::ostringstream args;
    args << "-f lavfi -i " << Quote("sine=frequency=440:duration=" + std::to_string(seconds))
         << " -c:a libmp3lame -b:a 64k " << Quote(path);
    return Ffmpeg(args.str()) ? path : std::string();
}

} // namespace pvtest
