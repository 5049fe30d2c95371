/*
 * Reads an encoder's settings by name from three places in turn: a bit rate given at construction,
 * the encoder's registry key, then its kind's built-in defaults. Names match regardless of case,
 * and a name found nowhere reads as 0.
 */
#include "platform/encoders/encoder_profile.h"

#include <cctype>
#include <utility>

namespace {

struct Default {
    const char* name;
    std::uint32_t value;
};

// The values of the built-in profiles that the encoders read.
constexpr Default kXvidDefaults[] = {
    {"bitrate", 700},
    {"quant_type", 0},
    {"lum_masking", 0},
    {"interlacing", 0},
    {"qpel", 0},
    {"gmc", 0},
    {"use_bvop", 1},
    {"max_bframes", 2},
    {"bquant_ratio", 150},
    {"bquant_offset", 100},
    {"packed", 1},
    {"closed_gov", 1},
    {"rc_reaction_delay_factor", 16},
    {"rc_averaging_period", 100},
    {"rc_buffer", 100},
    {"motion_search", 6},
    {"vhq_mode", 1},
    {"chromame", 1},
    {"cartoon_mode", 0},
    {"turbo", 0},
    {"max_key_interval", 300},
    {"frame_drop_ratio", 0},
    {"min_iquant", 1},
    {"max_iquant", 31},
    {"min_pquant", 1},
    {"max_pquant", 31},
    {"min_bquant", 1},
    {"max_bquant", 31},
    {"trellis_quant", 0},
};

// Bit rate in bit/s here, where XviD's table counts kbit/s.
constexpr Default kDivxDefaults[] = {
    {"Bitrate", 780000}, {"Max Keyframe Interval", 300},
    {"Quality", 5},      {"Bidirectional Encoding", 1},
    {"Quarter-pel", 0},  {"Use GMC", 0},
    {"MPEG quant", 0},
};

bool SameName(const std::string& a, const char* b) {
    std::string bs = b;
    // Names of different lengths never match. The rest is compared byte by byte through unsigned
    // char, as tolower requires.
    if (a.size() != bs.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(bs[i]))) {
            return false;
        }
    }
    return true;
}

template <size_t N>
bool Lookup(const Default (&table)[N], const std::string& name, std::uint32_t& out) {
    // The first match wins. With no match, out keeps the value the caller gave it.
    for (const Default& d : table) {
        if (SameName(name, d.name)) {
            out = d.value;
            return true;
        }
    }
    return false;
}

} // namespace

EncoderProfile::EncoderProfile(const registry::RegistryStore& store, EncoderKind kind,
                               std::optional<std::int32_t> bitRate)
    : m_kind(kind) {
    if (bitRate) {
        // XviD counts kbit/s, DivX bit/s.
        m_bitRateValue = static_cast<std::uint32_t>(*bitRate) *
                         (kind == EncoderKind::DivxCompatible ? 1000u : 1u);
    }
    // Opened read-only. DWord checks m_key before each read and falls back to the defaults when
    // there is none.
    store.OpenKey(VideoCompressor(kind, {}, Guid{}).RegistryKeyPath(), registry::Access::ReadOnly,
                  false, m_key);
}

std::uint32_t EncoderProfile::DWord(const std::string& name) const {
    std::uint32_t value = 0;
    // The override answers only "bitrate", in any case, such as DivX's "Bitrate".
    if (m_bitRateValue && SameName(name, "bitrate")) {
        return *m_bitRateValue;
    }
    if (m_key && m_key->ReadDWord(name, value) == result::Ok) {
        return value;
    }
    // Reset in case a failed ReadDWord wrote to value, so that a name missing from the table as
    // well stays 0.
    value = 0;
    if (m_kind == EncoderKind::DivxCompatible) {
        Lookup(kDivxDefaults, name, value);
    } else {
        Lookup(kXvidDefaults, name, value);
    }
    return value;
}
