#include "platform/user_texts/format_text.h"

#include "platform/user_texts/translation.h"

#include <cstdarg>
#include <cstdio>

std::string FormatText(const char* english, ...) {
    // The text in the user's language; its placeholders are those of the English one.
    const std::string translated = TranslatedText(english);
    const char* format = translated.c_str();
    std::va_list args;
    va_start(args, english);
    std::va_list measure;
    va_copy(measure, args);
    const int length = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string text;
    if (length > 0) {
        // vsnprintf writes the terminating zero too; the string's own one has room for it.
        text.resize(static_cast<size_t>(length));
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    }
    va_end(args);
    return text;
}
