#pragma once

// Fills the placeholders of a text of user_texts.h, as printf does. The compiler checks the
// arguments against the text's placeholders.

#include <string>

std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
