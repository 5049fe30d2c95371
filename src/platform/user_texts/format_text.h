#pragma once

// Fills the placeholders of a text of user_texts.h, as printf does, in the user's language when a
// translation is loaded (translation.h). The compiler checks the arguments against the English
// text's placeholders, and a translation is used only when its placeholders are the same.

#include <string>

std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
