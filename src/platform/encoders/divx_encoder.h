#pragma once

#include "platform/encoders/video_encoder.h"

std::unique_ptr<VideoEncoder> CreateDivxEncoder(const registry::RegistryStore& store);
