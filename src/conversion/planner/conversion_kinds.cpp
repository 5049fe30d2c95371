/*
 * Enables the video button for VideoOnly or VideoAndAudio sources and the audio button for
 * AudioOnly or VideoAndAudio. None enables neither, and each menu item copies its button.
 */
#include "conversion/planner/conversion_kinds.h"

#include "conversion/planner/main_state.h"

void EnableConversionKinds(std::uint8_t sourceKind, ConversionKinds& kinds) {
    kinds.ConvertVideoBtn =
        sourceKind == source_kind::VideoOnly || sourceKind == source_kind::VideoAndAudio;
    kinds.ConvertAudioBtn =
        sourceKind == source_kind::AudioOnly || sourceKind == source_kind::VideoAndAudio;
    kinds.MenuConvertToVideo = kinds.ConvertVideoBtn;
    kinds.MenuConvertToAudio = kinds.ConvertAudioBtn;
}
