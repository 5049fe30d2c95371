#pragma once

// Every platform service reports a 32-bit result code: negative values are failures, 0 is
// success and 1 the "false" success that some requests give (an empty list, nothing to do).
// The failure values follow the numbering that the callers' error texts were written for.

#include <cstdint>
#include <string>

using ResultCode = std::int32_t;

namespace result {

constexpr ResultCode Ok = 0;
constexpr ResultCode False = 1;

constexpr ResultCode Fail = static_cast<ResultCode>(0x80004005u);
constexpr ResultCode NotImplemented = static_cast<ResultCode>(0x80004001u);
constexpr ResultCode NoInterface = static_cast<ResultCode>(0x80004002u);
constexpr ResultCode Pointer = static_cast<ResultCode>(0x80004003u);
constexpr ResultCode Abort = static_cast<ResultCode>(0x80004004u);
constexpr ResultCode Unexpected = static_cast<ResultCode>(0x8000FFFFu);
constexpr ResultCode OutOfMemory = static_cast<ResultCode>(0x8007000Eu);
constexpr ResultCode InvalidArgument = static_cast<ResultCode>(0x80070057u);
constexpr ResultCode FileNotFound = static_cast<ResultCode>(0x80070002u);
constexpr ResultCode PathNotFound = static_cast<ResultCode>(0x80070003u);
constexpr ResultCode AccessDenied = static_cast<ResultCode>(0x80070005u);
constexpr ResultCode DiskFull = static_cast<ResultCode>(0x80070070u);
// Media framework failures.
constexpr ResultCode InvalidFileFormat = static_cast<ResultCode>(0x8004022Fu);
constexpr ResultCode UnknownFileType = static_cast<ResultCode>(0x80040240u);
constexpr ResultCode UnsupportedStream = static_cast<ResultCode>(0x80040265u);
constexpr ResultCode NoDecoder = static_cast<ResultCode>(0x80040266u);
constexpr ResultCode NotConnected = static_cast<ResultCode>(0x80040209u);
constexpr ResultCode WrongState = static_cast<ResultCode>(0x80040227u);
constexpr ResultCode Timeout = static_cast<ResultCode>(0x8004022Eu);
constexpr ResultCode NoAudioHardware = static_cast<ResultCode>(0x80040256u);
constexpr ResultCode NotFound = static_cast<ResultCode>(0x80040216u);

inline bool Failed(ResultCode code) { return code < 0; }
inline bool Succeeded(ResultCode code) { return code >= 0; }

// A readable sentence for a code; codes without a text of their own get a generic one.
std::string Text(ResultCode code);

} // namespace result
