#pragma once

// ShowErrorBox: a message box with the text, the caption "Error", an OK button and no icon.
// The window registers the box that shows it; without one (the command line, tests) the text
// goes to standard error.

#include <functional>
#include <string>

using ErrorBoxHandler = std::function<void(const std::string& text)>;

// Replaces the handler; an empty handler puts the standard-error fallback back.
void SetErrorBoxHandler(ErrorBoxHandler handler);

void ShowErrorBox(const std::string& text);
