/*
 * Runs the encoder Options flow: locate the encoder, check that it has a configuration page, seed
 * its profile with the dialog's rate, show the page, then read the stored rate back in kbit/s.
 */
#include "settings/codecs/encoder_options.h"

#include "platform/user_texts/tell_user.h"
#include "platform/user_texts/user_texts.h"
#include "playback/devenum/find_encoder.h"
#include "settings/codecs/codec_config.h"
#include "settings/store/settings.h"

EncoderOptionsResult ConfigureEncoder(bool divx, std::int32_t bitRate, void* parent) {
    TBaseFilter encoder;
    // A non-empty result from FindEncoder ends the flow here with CodecNotFound.
    if (!FindEncoder(divx, encoder).empty()) {
        return {EncoderOptionsOutcome::CodecNotFound, 0};
    }
    if (!HaveFilterPropertyPage(encoder, ppVFWCompConfig)) {
        ShowErrorBox(user_text::CodecHasNoPropertyPage);
        return {EncoderOptionsOutcome::NoPropertyPage, 0};
    }
    ApplyEncoderSettings(divx ? 1 : 0, bitRate);
    if (ShowFilterPropertyPage(parent, encoder, ppVFWCompConfig) != 0) {
        return {EncoderOptionsOutcome::NotConfirmed, 0};
    }
    // The DivX profile counts bits per second, the dialog kbit per second.
    const std::int32_t factor = divx ? 1000 : 1;
    // The default is the rate just written, so a missing value gives bitRate back unchanged; a
    // DivX read of 750000 becomes 750 after the division.
    const std::int32_t stored =
        ReadRegistryInt(EncoderRegistryKey(divx ? 1 : 0), BitrateValueName, bitRate * factor);
    return {EncoderOptionsOutcome::Confirmed, stored / factor};
}
