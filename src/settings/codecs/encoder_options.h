#pragma once

// What the preferences dialog's encoder "Options" button does, without the window: find the
// chosen encoder, put its profile and the dialog's bit rate in place, show the encoder's own
// configuration dialog and read the bit rate back from its profile.

#include <cstdint>

enum class EncoderOptionsOutcome {
    CodecNotFound,  // no installed compressor matched: the caller shows TCodecNotFoundDlg
    NoPropertyPage, // the encoder offers no configuration dialog (the error box was shown)
    NotConfirmed,   // the configuration dialog was cancelled or failed: nothing read back
    Confirmed,      // bitRate holds the profile's bit rate in kbit/s
};

struct EncoderOptionsResult {
    EncoderOptionsOutcome outcome = EncoderOptionsOutcome::NotConfirmed;
    std::int32_t bitRate = 0;
};

// divx and bitRate are the dialog's choice (DivxCodecRB, VideoBitRateEdit); parent owns the
// encoder's dialog (a QWidget*, untyped here). Changes no settings value. A refused registry
// write raises ERegistryException, as ApplyEncoderSettings does.
EncoderOptionsResult ConfigureEncoder(bool divx, std::int32_t bitRate, void* parent);
