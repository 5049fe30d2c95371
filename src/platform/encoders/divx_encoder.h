#pragma once

#include "platform/encoders/video_encoder.h"

#include <cstdint>
#include <optional>

// A bit rate given (kbit/s) replaces the profile's own.
std::unique_ptr<VideoEncoder> CreateDivxEncoder(const registry::RegistryStore& store,
                                                std::optional<std::int32_t> bitRate = {});
