#pragma once

#include "platform/result/result_code.h"

#include <stdexcept>
#include <string>

// Raised for a platform result code that must not fail; the message is the platform's text for
// the code followed by " ($XXXXXXXX).".
class EDirectShowException : public std::runtime_error {
public:
    EDirectShowException(const std::string& message, ResultCode errorCode)
        : std::runtime_error(message), ErrorCode(errorCode) {}

    ResultCode ErrorCode;
};

// The platform's readable text for a code, at most 255 characters.
std::string GetErrorString(ResultCode hr);

// Returns hr unchanged when it is not a failure (0, 1 and other success codes pass through);
// raises EDirectShowException for a negative code.
ResultCode CheckDSError(ResultCode hr);
