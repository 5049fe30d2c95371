/*
 * Builds, once per encoder kind, the fixed list of registry profile values its configuration
 * dialog offers, one ProfileField each with value name, caption, group box and editor kind. Small
 * builders fill the common fields and then the kind-specific ones (range, step and unit for
 * numbers, item captions for choices). XvidFields and DivxFields list the fields, and
 * ProfileFields hands out the table for a kind. ConfigurationCaption gives the same kind's dialog
 * title.
 */
#include "settings/encoder_dialogs/profile_fields.h"

namespace {

// Sets only the three strings, so the result keeps the struct's defaults: kind Check, range 0..0,
// step and unit 1, no items.
ProfileField Named(std::string name, std::string caption, std::string group) {
    ProfileField f;
    f.name = std::move(name);
    f.caption = std::move(caption);
    f.group = std::move(group);
    return f;
}

// step and unit default to 1; a unit above 1 means the profile holds the shown number times it, as
// with the DivX bit rate below, where a shown 400 is stored as 400000.
ProfileField Number(std::string name, std::string caption, std::string group, int low, int high,
                    int step = 1, int unit = 1) {
    ProfileField f = Named(std::move(name), std::move(caption), std::move(group));
    f.kind = ProfileField::Number;
    f.low = low;
    f.high = high;
    f.step = step;
    f.unit = unit;
    return f;
}

// Needs nothing beyond Named because Check is the default kind.
ProfileField Check(std::string name, std::string caption, std::string group) {
    return Named(std::move(name), std::move(caption), std::move(group));
}

// An item's position is the stored value, so the order of items must not change: "MPEG" at index 1
// stands for quant_type 1.
ProfileField Choice(std::string name, std::string caption, std::string group,
                    std::vector<std::string> items) {
    ProfileField f = Named(std::move(name), std::move(caption), std::move(group));
    f.kind = ProfileField::Choice;
    f.items = std::move(items);
    return f;
}

// Group captions shared by both tables; fields with the same string land in the same group box.
const char* const kRate = "Rate control";
const char* const kBFrames = "B-frames";
const char* const kMotion = "Motion and quality";
const char* const kQuantizers = "Quantizers";

std::vector<ProfileField> XvidFields() {
    return {
        Number("bitrate", "Target bit rate (kbit/s)", kRate, 10, 10000, 10),
        Number("max_key_interval", "Maximum key frame interval", kRate, 1, 10000, 10),
        Number("frame_drop_ratio", "Frame drop ratio (%)", kRate, 0, 100),
        Check("use_bvop", "Use B-frames", kBFrames),
        Number("max_bframes", "Maximum consecutive B-frames", kBFrames, 0, 4),
        Number("bquant_ratio", "Quantizer ratio (%)", kBFrames, 0, 1000, 10),
        Number("bquant_offset", "Quantizer offset (/100)", kBFrames, -1000, 1000, 10),
        Check("closed_gov", "Closed GOV", kBFrames),
        Choice("quant_type", "Quantization type", kMotion, {"H.263", "MPEG"}),
        Choice("motion_search", "Motion search precision", kMotion,
               {"0 - None", "1 - Very Low", "2 - Low", "3 - Medium", "4 - High", "5 - Very High",
                "6 - Ultra High"}),
        Choice("vhq_mode", "VHQ mode", kMotion,
               {"0 - Off", "1 - Mode Decision", "2 - Limited Search", "3 - Medium Search",
                "4 - Wide Search"}),
        Check("qpel", "Quarter pixel", kMotion),
        Check("gmc", "Global motion compensation", kMotion),
        Check("chromame", "Chroma motion", kMotion),
        Check("trellis_quant", "Trellis quantization", kMotion),
        Check("lum_masking", "Adaptive quantization", kMotion),
        Check("cartoon_mode", "Cartoon mode", kMotion),
        Check("turbo", "Turbo", kMotion),
        Number("min_iquant", "Minimum I-frame quantizer", kQuantizers, 1, 31),
        Number("max_iquant", "Maximum I-frame quantizer", kQuantizers, 1, 31),
        Number("min_pquant", "Minimum P-frame quantizer", kQuantizers, 1, 31),
        Number("max_pquant", "Maximum P-frame quantizer", kQuantizers, 1, 31),
        Number("min_bquant", "Minimum B-frame quantizer", kQuantizers, 1, 31),
        Number("max_bquant", "Maximum B-frame quantizer", kQuantizers, 1, 31),
    };
}

std::vector<ProfileField> DivxFields() {
    return {
        Number("Bitrate", "Bit rate (kbit/s)", kRate, 10, 10000, 10, 1000),
        Number("Max Keyframe Interval", "Maximum key frame interval", kRate, 1, 10000, 10),
        Choice(
            "Quality", "Encoding quality", kMotion,
            {"0 - Fastest", "1 - Fast", "2 - Standard", "3 - Good", "4 - Better", "5 - Slowest"}),
        Check("Bidirectional Encoding", "Bidirectional encoding (B-frames)", kMotion),
        Check("MPEG quant", "MPEG quantization", kMotion),
        Check("Quarter-pel", "Quarter pixel", kMotion),
    };
}

} // namespace

const std::vector<ProfileField>& ProfileFields(EncoderKind kind) {
    static const std::vector<ProfileField> xvid = XvidFields();
    static const std::vector<ProfileField> divx = DivxFields();
    // Both tables are function-local statics, built on the first call and kept for the program's
    // life, so the returned reference stays valid; any kind other than Xvid gets the
    // DivX-compatible table.
    return kind == EncoderKind::Xvid ? xvid : divx;
}

std::string ConfigurationCaption(EncoderKind kind) {
    return kind == EncoderKind::Xvid ? "XviD Configuration"
                                     : "DivX-compatible MPEG-4 Configuration";
}
