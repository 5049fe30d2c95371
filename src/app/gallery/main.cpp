// The gallery of controls and pictures. With "--save FILE.png" it renders itself off screen into
// the file and ends (set QT_SCALE_FACTOR=2 for a high-density rendering).

#include "app/gallery/gallery_window.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    const char* savePath = nullptr;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--save") == 0) {
            savePath = argv[i + 1];
        }
    }
    if (savePath != nullptr && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    GalleryWindow window;
    window.show();
    if (savePath == nullptr) {
        return app.exec();
    }
    int result = 1;
    QTimer::singleShot(0, &window, [&] {
        result = window.grab().save(QString::fromLocal8Bit(savePath), "PNG") ? 0 : 1;
        if (result != 0) {
            std::fprintf(stderr, "pv_gallery: cannot write %s\n", savePath);
        }
        app.quit();
    });
    app.exec();
    return result;
}
