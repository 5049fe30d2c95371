#pragma once

// The texts of the table in the user's language. The table's texts are English and marked for
// Qt's translation tools (user_texts.h); the window installs a translator that looks them up in
// the translation loaded for the user's locale, and every text it shows, and every text that
// FormatText fills in, passes through it. Without a translator (the command line, the tests)
// the English texts stay.

#include <functional>
#include <string>

// The translation of a text of the table, or nothing when there is none.
using TextTranslator = std::function<std::string(const char* text)>;

// Replaces the translator; an empty one leaves every text in English.
void SetTextTranslator(TextTranslator translator);

// The text in the user's language, or the text itself.
std::string TranslatedText(const char* text);

// Whether a translated text takes the same values as the English one: the same printf
// conversions in the same order. A translation that does not is not used, since filling it in
// would read values of the wrong kind.
bool SamePlaceholders(const char* english, const char* translated);
