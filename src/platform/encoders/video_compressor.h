#pragma once

// The installed video compressors, as the device enumeration lists them, and the encoder object
// a listed compressor binds to. The render engine takes such an object as the compressor of a
// video group; it reads its settings from its registry key when a render starts.

#include "platform/encoders/guid.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The category identifier of the video compressors.
extern const Guid CLSID_VideoCompressorCategory;
// Class identifiers of our two encoders.
extern const Guid CLSID_XvidEncoder;
extern const Guid CLSID_DivxCompatibleEncoder;

enum class EncoderKind {
    Xvid,           // libxvidcore, FourCC "XVID", profile "\Software\GNU\XviD"
    DivxCompatible, // libavcodec mpeg4, FourCC "DX50", "\Software\DivXNetworks\DivX4Windows"
};

// An encoder object (the stand-in for a compressor filter). Cheap to create; the actual
// encoder is set up by the render engine at render start.
class VideoCompressor {
public:
    VideoCompressor(EncoderKind kind, std::string friendlyName, Guid clsid);

    EncoderKind Kind() const { return m_kind; }
    const std::string& FriendlyName() const { return m_friendlyName; }
    const Guid& ClassId() const { return m_clsid; }
    // The registry key (from the root of the current user's store) holding its settings.
    std::string RegistryKeyPath() const;
    // "XVID" or "DX50".
    std::string FourCC() const;
    // Both encoders have a configuration dialog (shown by the preferences dialog) that edits
    // their registry key.
    bool HasConfigurationDialog() const { return true; }

    // The bit rate (kbit/s) for the renders of this object, handed over by the caller that also
    // writes it into the profile. It takes the place of the profile's "bitrate", which a
    // converter running beside this one may have changed before the render starts.
    void SetBitRate(std::int32_t kbitPerSecond) { m_bitRate = kbitPerSecond; }
    std::optional<std::int32_t> BitRate() const { return m_bitRate; }

private:
    EncoderKind m_kind;
    std::string m_friendlyName;
    Guid m_clsid;
    std::optional<std::int32_t> m_bitRate;
};

// One entry of the video-compressor category.
struct CompressorListing {
    std::string friendlyName;
    Guid clsid;                                             // may be null
    std::function<std::shared_ptr<VideoCompressor>()> bind; // may be empty: cannot be bound
};

// The installed compressors in enumeration order: "XviD MPEG-4 Codec" and
// "DivX-compatible MPEG-4 Codec (libavcodec)", unless a test has put another list in place.
std::vector<CompressorListing> InstalledVideoCompressors();

// Creates the encoder object of one of our encoders by class identifier; null for others.
std::shared_ptr<VideoCompressor> CreateCompressor(const Guid& clsid);

// Replaces the installed list while it lives (tests: no encoder installed, other names).
class ScopedCompressorList {
public:
    explicit ScopedCompressorList(std::vector<CompressorListing> listings);
    ~ScopedCompressorList();
    ScopedCompressorList(const ScopedCompressorList&) = delete;
    ScopedCompressorList& operator=(const ScopedCompressorList&) = delete;
};
