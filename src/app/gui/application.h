#pragma once

// The program's application object. It is titled "PortavidConverter" and is the one place where
// an error that escaped an event handler (a click, a timer, a menu command, a graph notification)
// ends up: it is shown in a message box captioned as the main window is, with an error icon, and
// the program carries on. The error boxes of the codec configuration are shown from here as well.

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

// The application's title: its name towards the desktop (the settings folder, the window class).
inline constexpr const char* kApplicationTitle = "PortavidConverter";
// The desktop entry's name without ".desktop", also the icon's and the AppStream id.
inline constexpr const char* kDesktopId = "io.github.portavid.Converter";
// The caption of the main window, which is also the caption of the program's message boxes: on
// this desktop the user knows the program by its window's title, so a box that spoke of another
// name would seem to come from elsewhere.
inline constexpr const char* kMessageCaption = "Portavid Converter";
