/*
 * Turns platform result codes into readable text cut to 255 characters. For failing codes it
 * raises EDirectShowException, whose message formats that text with the code shown as unsigned.
 */
#include "playback/errors/ds_error.h"

#include "platform/user_texts/format_text.h"
#include "platform/user_texts/user_texts.h"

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
    throw EDirectShowException(FormatText(user_text::PlatformFailure, GetErrorString(hr).c_str(),
                                          static_cast<unsigned>(hr)),
                               hr);
}
