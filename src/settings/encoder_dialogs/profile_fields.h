#pragma once

// The values of each encoder's registry profile that its configuration dialog offers: exactly
// those our encoder reads when a render starts, and nothing it ignores (GMC on the
// DivX-compatible encoder, the two-pass and container values of the XviD profile).

#include "platform/encoders/video_compressor.h"

#include <string>
#include <vector>

struct ProfileField {
    enum Kind { Number, Check, Choice };

    std::string name;    // registry value name
    std::string caption; // what the dialog shows beside it
    std::string group;   // the dialog's group box holding it
    Kind kind = Check;
    int low = 0; // Number: the range and step, in the unit shown
    int high = 0;
    int step = 1;
    int unit = 1;                   // the profile holds the shown value times this
    std::vector<std::string> items; // Choice: item i is the value i
};

const std::vector<ProfileField>& ProfileFields(EncoderKind kind);

// The caption of the encoder's configuration dialog.
std::string ConfigurationCaption(EncoderKind kind);
