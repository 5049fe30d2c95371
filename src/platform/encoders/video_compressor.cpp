/*
 * Builds the compressor listing from two fixed encoders and turns a listing's class identifier
 * into a VideoCompressor. ScopedCompressorList can swap in another list, under a mutex.
 * InstalledVideoCompressors returns a copy of whichever list is in force.
 */
#include "platform/encoders/video_compressor.h"

#include <mutex>
#include <optional>

namespace {

// Category and class identifiers as the media framework spells them: the compressor category's
// published identifier, and for our encoders the media-subtype identifiers of their FourCCs.
Guid MakeGuid(const char* text) {
    // A parse failure is ignored, leaving the default-constructed Guid.
    Guid g;
    Guid::FromString(text, g);
    return g;
}

std::mutex g_listMutex;
std::optional<std::vector<CompressorListing>> g_override;

// The bind function captures the identifier by value and creates a new object on each call.
CompressorListing Listing(const std::string& name, const Guid& clsid) {
    return {name, clsid, [clsid] { return CreateCompressor(clsid); }};
}

} // namespace

const Guid CLSID_VideoCompressorCategory = MakeGuid("{33D9A760-90C8-11D0-BD43-00A0C911CE86}");
const Guid CLSID_XvidEncoder = MakeGuid("{44495658-0000-0010-8000-00AA00389B71}");
const Guid CLSID_DivxCompatibleEncoder = MakeGuid("{30355844-0000-0010-8000-00AA00389B71}");

namespace {
constexpr const char* kXvidName = "XviD MPEG-4 Codec";
constexpr const char* kDivxName = "DivX-compatible MPEG-4 Codec (libavcodec)";
} // namespace

VideoCompressor::VideoCompressor(EncoderKind kind, std::string friendlyName, Guid clsid)
    : m_kind(kind), m_friendlyName(std::move(friendlyName)), m_clsid(clsid) {}

std::string VideoCompressor::RegistryKeyPath() const {
    // Any kind other than Xvid gets the DivX path; FourCC below chooses the same way.
    return m_kind == EncoderKind::Xvid ? "\\Software\\GNU\\XviD"
                                       : "\\Software\\DivXNetworks\\DivX4Windows";
}

std::string VideoCompressor::FourCC() const {
    return m_kind == EncoderKind::Xvid ? "XVID" : "DX50";
}

// Only an exact match with one of the two encoder identifiers creates an object; any other
// identifier yields null.
std::shared_ptr<VideoCompressor> CreateCompressor(const Guid& clsid) {
    if (clsid == CLSID_XvidEncoder) {
        return std::make_shared<VideoCompressor>(EncoderKind::Xvid, kXvidName, clsid);
    }
    if (clsid == CLSID_DivxCompatibleEncoder) {
        return std::make_shared<VideoCompressor>(EncoderKind::DivxCompatible, kDivxName, clsid);
    }
    return nullptr;
}

std::vector<CompressorListing> InstalledVideoCompressors() {
    std::lock_guard lock(g_listMutex);
    // Returned by copy under the lock, so callers keep a stable list after the lock is released.
    if (g_override) {
        return *g_override;
    }
    return {Listing(kXvidName, CLSID_XvidEncoder), Listing(kDivxName, CLSID_DivxCompatibleEncoder)};
}

ScopedCompressorList::ScopedCompressorList(std::vector<CompressorListing> listings) {
    std::lock_guard lock(g_listMutex);
    g_override = std::move(listings);
}

ScopedCompressorList::~ScopedCompressorList() {
    std::lock_guard lock(g_listMutex);
    g_override.reset();
}
