#pragma once

// The two ways the program tells its user about a problem, both shown by the window, which
// registers the boxes at start; without them (the command line, tests) the text goes to standard
// error.
//
// ShowErrorBox: a message box with the text, the caption "Error", an OK button and no icon.
//
// The application's handler: an error that an event handler raised and did not catch (a graph
// notification, a timer tick) ends there; the window shows it under ErrorDisplayText and the
// program carries on.

#include <exception>
#include <functional>
#include <string>

using ErrorBoxHandler = std::function<void(const std::string& text)>;

// Replaces the handler; an empty handler puts the standard-error fallback back.
void SetErrorBoxHandler(ErrorBoxHandler handler);

void ShowErrorBox(const std::string& text);

using ApplicationExceptionHandler = std::function<void(const std::exception& error)>;

void SetApplicationExceptionHandler(ApplicationExceptionHandler handler);

// Passes the exception being handled to the handler; call it from inside a catch block.
void HandleApplicationException();

// The text under which the program shows an error that reached its top level (the window's
// error box, the command line's last line): the error's message with a full stop appended when
// its last character sorts after the full stop. Messages that already end in ".", ")" or "!"
// stay as they are; an empty message stays empty.
std::string ErrorDisplayText(std::string message);
