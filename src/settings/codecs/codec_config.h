#pragma once

// The configuration of the MPEG-4 encoders through their registry profiles, and the lookup of the
// chosen encoder among the installed video compressors.

#include "playback/devenum/sys_dev_enum.h"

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

// What the preferences dialog has chosen when it is the caller.
struct EncoderDialogChoice {
    bool divx = false;        // DivxCodecRB checked
    std::int32_t bitRate = 0; // VideoBitRateEdit, kbit/s
};

// Makes sure the encoder has a complete profile (importing the built-in one through
// AppDir + "temp.reg" when it has not) and writes the bit rate into it: for a conversion part
// (fromDialog false) min(FitBitRate(seconds) less the container's own cost per second (at
// least 10), VideoBitRate) for Codec, the frame rate following MovieFrameRate; for the preferences
// dialog the dialog's encoder and bit rate. A key that cannot be opened for writing is reported
// through ShowErrorBox; a refused write raises ERegistryException.
void ApplyEncoderSettings(std::int32_t seconds, bool fromDialog,
                          const EncoderDialogChoice& dialog = {});

// The 32-bit value of a registry value, or defaultValue when the key or value is missing (or
// the value is not a 32-bit number).
std::int32_t ReadRegistryInt(const std::string& keyPath, const std::string& valueName,
                             std::int32_t defaultValue);

// Finds XviD (or DivX) among the installed video compressors by the words of its friendly name
// and binds the first match into filter. Returns "" when found, else "Can't found xvid codec" or
// "Can't found divx codec".
std::string FindEncoder(bool divx, TBaseFilter& filter);
