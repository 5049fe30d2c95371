/*
 * Scans the installed video compressors for the first whose lowercased friendly name contains both
 * words of the chosen pair. On a match it binds that entry into the caller's filter and returns an
 * empty string; otherwise it returns the not-found text built from the first word.
 */
#include "playback/devenum/find_encoder.h"

#include "platform/user_texts/format_text.h"
#include "platform/user_texts/user_texts.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

std::string FindEncoder(bool divx, TBaseFilter& filter) {
    static constexpr std::array<const char*, 2> kXvidWords{"xvid", "mpeg-4"};
    static constexpr std::array<const char*, 2> kDivxWords{"divx", "codec"};
    const auto& words = divx ? kDivxWords : kXvidWords;
    const TSysDevEnum compressors(CLSID_VideoCompressorCategory);
    for (int i = 0; i < compressors.GetCountFilters(); ++i) {
        const std::string name = Lower(compressors.GetFilter(i).FriendlyName);
        // Both words may sit anywhere in the name. For example, "XviD MPEG-4 Codec" lowercases to
        // "xvid mpeg-4 codec", which matches the XviD pair but not the DivX pair.
        if (name.find(words[0]) != std::string::npos && name.find(words[1]) != std::string::npos) {
            // Bound from a fresh enumeration, as the listing may have changed meanwhile.
            filter = TSysDevEnum(CLSID_VideoCompressorCategory).GetBaseFilter(i);
            return {};
        }
    }
    return FormatText(user_text::CodecNotFound, words[0]);
}
