#pragma once

// What one conversion part needs of the window that runs it. The main window implements it with
// its widgets; the command-line converter and the tests implement it without any.

#include <string>

class PartHost {
public:
    virtual ~PartHost() = default;

    // Status panel 0.
    virtual void SetStatusText(const std::string& text) = 0;

    // Starts or stops the once-a-second progress timer (EncTimer).
    virtual void SetEncTimerEnabled(bool enabled) = 0;

    // Lets pending user-interface events run: the progress timer, Cancel and the close request.
    // The part looks at ConversionState afterwards.
    virtual void ProcessEvents() = 0;

    // The modal codec-not-found dialog (TCodecNotFoundDlg); returns when it is closed.
    virtual void ShowCodecNotFound() = 0;

    // KeepAspectRatioCheckBox: true keeps the picture's proportions with black bars.
    virtual bool KeepAspectRatio() const = 0;
};
