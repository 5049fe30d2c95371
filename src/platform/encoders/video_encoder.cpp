/*
 * Chooses the encoder implementation by the compressor's kind, passing the object's bit rate so it
 * replaces the profile's.
 */
#include "platform/encoders/video_encoder.h"

#include "platform/encoders/divx_encoder.h"
#include "platform/encoders/xvid_encoder.h"

std::unique_ptr<VideoEncoder> CreateVideoEncoder(const VideoCompressor& compressor,
                                                 const registry::RegistryStore& store) {
    switch (compressor.Kind()) {
    case EncoderKind::Xvid:
        return CreateXvidEncoder(store, compressor.BitRate());
    case EncoderKind::DivxCompatible:
        return CreateDivxEncoder(store, compressor.BitRate());
    }
    // Reached only for a kind value outside the enum.
    return nullptr;
}
