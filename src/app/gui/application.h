#pragma once

// The program's application object. It is titled "PortavidConverter" and is the one place where
// an error that escaped an event handler (a click, a timer, a menu command, a graph notification)
// ends up: it is shown in a message box with the application's title and an error icon, and the
// program carries on. The error boxes of the codec configuration are shown from here as well.

#include <QApplication>

#include <exception>

class PortavidApplication : public QApplication {
public:
    PortavidApplication(int& argc, char** argv);
    ~PortavidApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;

    // The top-level error display.
    static void ShowApplicationError(const std::exception& error);
};

// The application's title: the caption of its message boxes.
inline constexpr const char* kApplicationTitle = "PortavidConverter";
// The desktop entry's name without ".desktop", also the icon's and the AppStream id.
inline constexpr const char* kDesktopId = "io.github.portavid.Converter";
