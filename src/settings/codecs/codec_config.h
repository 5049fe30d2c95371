#pragma once

// The configuration of the MPEG-4 encoders through their registry profiles.

#include <cstdint>
#include <stdexcept>
#include <string>

// A registry write or read that the store refused; the text names the value.
class ERegistryException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The settings key of an encoder, from the root of the current user's registry.
std::string EncoderRegistryKey(std::uint8_t codec);

// Makes sure the encoder of `codec` (Codec's values: 1 DivX, otherwise XviD) has a complete
// profile, importing the built-in one through SettingsFolder() + "temp.reg" when it has not, and
// writes bitRate (kbit/s) into it: a conversion part passes the rate that fits it (PartVideoBitRate),
// the preferences dialog its own encoder and rate. A key that cannot be opened for writing is
// reported through ShowErrorBox and gives false, with nothing written (and, when why is given, the
// settings file and the reason in it); a refused write raises ERegistryException.
bool ApplyEncoderSettings(std::uint8_t codec, std::int32_t bitRate, std::string* why = nullptr);

// The 32-bit value of a registry value, or defaultValue when the key or value is missing (or
// the value is not a 32-bit number).
std::int32_t ReadRegistryInt(const std::string& keyPath, const std::string& valueName,
                             std::int32_t defaultValue);
