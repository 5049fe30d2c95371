#pragma once

// ISO 639 language codes as sources tag their tracks and users name them: the two-letter codes
// and both three-letter spellings ("fr", "fra" and "fre" are French), with English names.

#include <string>
#include <string_view>

struct Language {
    const char* alpha2;        // "fr"; empty when the language has none
    const char* alpha3;        // "fra", the terminology code
    const char* bibliographic; // "fre"; empty when it is the same as alpha3
    const char* name;          // "French"
};

// The language a code of two or three letters names, in any case; nullptr for anything else,
// including "und" (undetermined) and the private-use codes.
const Language* FindLanguage(std::string_view code);

// Whether two codes name the same known language.
bool SameLanguage(std::string_view a, std::string_view b);

// The English name of a code's language; the code itself when it is not a known one; empty for
// no code or "und".
std::string LanguageName(std::string_view code);
