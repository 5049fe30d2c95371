/*
 * Declares the factory that creates the XviD-backed video encoder.
 */
#pragma once

#include "platform/encoders/video_encoder.h"

std::unique_ptr<VideoEncoder> CreateXvidEncoder(const registry::RegistryStore& store);
