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

    // Why the part failed, in words naming the file concerned (the engine's or the file code's
    // reason), told before the part's status text; status panel 0 keeps its short "Error". The
    // window shows it as a details line, the console prints it.
    virtual void ShowFailureReason(const std::string& reason) = 0;

    // KeepAspectRatioCheckBox: true keeps the picture's proportions with black bars.
    virtual bool KeepAspectRatio() const = 0;

    // After "Can't set video codec properties (no permissions?)" (the encoder's profile could
    // not be written): true goes on with the part, its rate handed to the encoder directly, as
    // the window does; false fails the part, as the command line does, so that a script learns
    // that the settings it asked for could not be stored.
    virtual bool ContinueWithoutEncoderProfile() const { return true; }
};
