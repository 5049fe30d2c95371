#include "platform/user_texts/translation.h"

#include <cstring>
#include <utility>

namespace {

TextTranslator& InstalledTranslator() {
    static TextTranslator translator;
    return translator;
}

// The conversions of a printf text in order, each as its letter with its flags, width and
// precision ("%4.1f" stays "4.1f"); "%%" is no conversion.
std::string Conversions(const char* text) {
    std::string out;
    for (const char* p = std::strchr(text, '%'); p != nullptr; p = std::strchr(p, '%')) {
        ++p;
        if (*p == '%') {
            ++p;
            continue;
        }
        const std::size_t length = std::strcspn(p, "diouxXeEfFgGaAcspn");
        out.append(p, length + (p[length] != '\0' ? 1 : 0));
        out += '|';
        p += length;
    }
    return out;
}

} // namespace

void SetTextTranslator(TextTranslator translator) {
    InstalledTranslator() = std::move(translator);
}

std::string TranslatedText(const char* text) {
    if (const TextTranslator& translate = InstalledTranslator()) {
        std::string translated = translate(text);
        if (!translated.empty() && SamePlaceholders(text, translated.c_str())) {
            return translated;
        }
    }
    return text;
}

bool SamePlaceholders(const char* english, const char* translated) {
    return Conversions(english) == Conversions(translated);
}
