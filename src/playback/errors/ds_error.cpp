#include "playback/errors/ds_error.h"

#include <cstdio>

std::string GetErrorString(ResultCode hr) {
    constexpr size_t kMaxText = 255;
    std::string text = result::Text(hr);
    if (text.size() > kMaxText) {
        text.resize(kMaxText);
    }
    return text;
}

ResultCode CheckDSError(ResultCode hr) {
    if (!result::Failed(hr)) {
        return hr;
    }
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, " ($%X).", static_cast<unsigned>(hr));
    throw EDirectShowException(GetErrorString(hr) + suffix, hr);
}
