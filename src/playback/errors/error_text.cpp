#include "playback/errors/error_text.h"

std::string ErrorDisplayText(std::string message) {
    // Compared as unsigned bytes, so that a message ending in a non-ASCII letter gets one too.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') {
        message += '.';
    }
    return message;
}
