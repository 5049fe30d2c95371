#pragma once

// The settings an encoder reads from its registry key when a render starts. A value missing
// from the key (or of the wrong type) takes the value of the built-in profile the program
// imports for that encoder, so a partial key still gives a complete configuration.

#include "platform/registry/registry_store.h"
#include "platform/encoders/video_compressor.h"

#include <cstdint>
#include <optional>
#include <string>

// Reads 32-bit values of an encoder's key; a missing key reads as all defaults.
class EncoderProfile {
public:
    // A bit rate given (kbit/s) is read as the profile's "bitrate", in the profile's own unit.
    EncoderProfile(const registry::RegistryStore& store, EncoderKind kind,
                   std::optional<std::int32_t> bitRate = {});

    // The stored value, or the built-in profile's value for that name (0 for unknown names).
    std::uint32_t DWord(const std::string& name) const;
    std::int32_t Int(const std::string& name) const {
        return static_cast<std::int32_t>(DWord(name));
    }

private:
    EncoderKind m_kind;
    std::optional<std::uint32_t> m_bitRateValue;
    std::unique_ptr<registry::RegistryKey> m_key;
};
