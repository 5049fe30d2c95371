#pragma once

// The two encoders' registry profiles: where each lives, what makes it complete, its built-in
// template and the unit of its bit rate.

#include "platform/registry/registry_store.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct CodecProfile {
    const char* keyPath;
    std::array<const char*, 3> requiredValues; // all present = the profile counts as present
    const std::vector<std::string>& (*templateLines)();
    std::int32_t bitRateFactor; // the profile's unit: kbit/s (1) or bit/s (1000)
};

// The profile of Codec's encoder: 1 DivX, anything else XviD.
const CodecProfile& CodecProfileOf(std::uint8_t codec);

// True when the key exists, opens and holds all of the profile's required values.
bool ProfilePresent(const registry::RegistryStore& store, const CodecProfile& profile);

// Imports the built-in template into the store through SettingsFolder() + "temp.reg", which
// exists only while the import runs. The outcome is not examined: a failed import leaves the profile absent.
void ImportProfile(const registry::RegistryStore& store, const CodecProfile& profile);
