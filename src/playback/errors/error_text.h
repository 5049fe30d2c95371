#pragma once

// The text under which the program shows an error that reached its top level (the window's
// error box, the command line's last line): the error's message with a full stop appended when
// its last character sorts after the full stop. Messages that already end in ".", ")" or "!"
// stay as they are; an empty message stays empty.

#include <string>

std::string ErrorDisplayText(std::string message);
