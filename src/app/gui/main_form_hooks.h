#pragma once

// What the main window asks of the program's other windows and of the application, without
// knowing them: the program fills these in. A command whose hook is empty does nothing.

#include <functional>

struct MainFormHooks {
    // The preferences dialog, modal; true when it was closed with OK.
    std::function<bool()> showPreferences;
    // The About box, modal.
    std::function<void()> showAbout;
    // The codec-not-found dialog, modal.
    std::function<void()> showCodecNotFound;
    // Ends the program once control is back in the event loop (after a close during a run).
    // Empty: the application's event loop is told to end.
    std::function<void()> terminate;
};
