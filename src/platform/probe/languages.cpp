/*
 * Looks codes up in the kLanguages table included above the helpers. FindLanguage lowers a code of
 * two or three letters and scans the table in order for a match on any of its three spellings, and
 * SameLanguage and LanguageName both answer through that one lookup.
 */
#include "platform/probe/languages.h"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace {

#include "platform/probe/language_table.inc"

std::string Lowered(std::string_view code) {
    std::string lower(code);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

} // namespace

const Language* FindLanguage(std::string_view code) {
    if (code.size() != 2 && code.size() != 3) {
        return nullptr;
    }
    const std::string lower = Lowered(code);
    const auto found = std::find_if(
        std::begin(kLanguages), std::end(kLanguages), [&lower](const Language& language) {
            // A lowered code has two or three letters, so an empty alpha2 or bibliographic field
            // never matches.
            return lower == language.alpha2 || lower == language.alpha3 ||
                   lower == language.bibliographic;
        });
    return found != std::end(kLanguages) ? &*found : nullptr;
}

bool SameLanguage(std::string_view a, std::string_view b) {
    const Language* first = FindLanguage(a);
    // Two unknown codes are never the same, even when equal: "xx" against "xx" gives false.
    return first != nullptr && first == FindLanguage(b);
}

std::string LanguageName(std::string_view code) {
    if (const Language* language = FindLanguage(code)) {
        return language->name;
    }
    // A code the list leaves out on purpose ("und") says nothing; any other is shown as it is.
    const std::string lower = Lowered(code);
    if (lower.empty() || lower == "und" || lower == "mul" || lower == "zxx" || lower == "mis") {
        return {};
    }
    // The code comes back in its own case: "XYZ" stays "XYZ", while "UND" gives empty.
    return std::string(code);
}
