#include "settings/codecs/codec_config.h"

#include "settings/codecs/error_box.h"
#include "conversion/planner/plan.h"
#include "platform/registry/reg_import.h"
#include "settings/codecs/reg_templates.h"
#include "platform/registry/registry_store.h"
#include "settings/store/settings.h"
#include "platform/encoders/video_compressor.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <memory>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct EncoderProfile {
    const char* keyPath;
    std::array<const char*, 3> requiredValues; // all present = the profile counts as present
    const std::vector<std::string>& (*templateLines)();
    std::int32_t bitRateFactor; // the profile's unit: kbit/s (1) or bit/s (1000)
    std::array<const char*, 2> nameWords;
};

const EncoderProfile& ProfileOf(std::uint8_t codec) {
    static const EncoderProfile xvid{"\\Software\\GNU\\XviD",
                                     {"bitrate", "max_key_interval", "profile"},
                                     XvidRegMemo,
                                     1,
                                     {"xvid", "mpeg-4"}};
    static const EncoderProfile divx{"\\Software\\DivXNetworks\\DivX4Windows",
                                     {"bitrate", "Max Keyframe Interval", "Active Profile"},
                                     DivxRegMemo,
                                     1000,
                                     {"divx", "codec"}};
    return codec == 1 ? divx : xvid;
}

bool ProfilePresent(const registry::RegistryStore& store, const EncoderProfile& profile) {
    std::unique_ptr<registry::RegistryKey> key;
    if (result::Failed(store.OpenKey(profile.keyPath, registry::Access::ReadOnly, false, key)) ||
        !key) {
        return false;
    }
    return std::all_of(profile.requiredValues.begin(), profile.requiredValues.end(),
                       [&](const char* name) { return key->HasValue(name); });
}

// Closes a file descriptor, which also releases a lock held on it.
struct DescriptorCloser {
    void operator()(const int* fd) const {
        ::close(*fd);
        delete fd;
    }
};
using Descriptor = std::unique_ptr<int, DescriptorCloser>;

// The registry editor's silent import, done in-process: the template goes through a file in the
// program's folder, which exists only while the import runs. Converters running side by side
// take the file in turn (a lock on it, and a fresh file when the previous holder removed the
// one they waited for). The outcome is not examined; a failed import leaves the profile absent
// and the next call tries again.
void ImportProfile(const registry::RegistryStore& store, const EncoderProfile& profile) {
    const std::string path = AppDir + "temp.reg";
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) {
            return;
        }
        const Descriptor file(new int(fd));
        struct stat held {
        }, named{};
        if (::flock(fd, LOCK_EX) != 0) {
            return;
        }
        if (::fstat(fd, &held) != 0 || ::stat(path.c_str(), &named) != 0 ||
            held.st_ino != named.st_ino || held.st_dev != named.st_dev) {
            continue;
        }
        WriteRegFile(path, profile.templateLines());
        registry::ImportRegFile(store, path);
        ::unlink(path.c_str());
        return;
    }
}

void WriteDWord(registry::RegistryKey& key, const std::string& name, std::uint32_t value) {
    if (result::Failed(key.WriteDWord(name, value))) {
        throw ERegistryException("Failed to set data for '" + name + "'");
    }
}

// XviD reads its bit rate only with two-pass bit rate mode switched on.
void EnsureTwoPassBitRate(registry::RegistryKey& key) {
    const std::string name = TwoPassBitrateValueName;
    if (!key.HasValue(name)) {
        WriteDWord(key, name, 1);
        return;
    }
    registry::Value value;
    if (result::Failed(key.ReadValue(name, value))) {
        throw ERegistryException("Failed to get data for '" + name + "'");
    }
    if (value.type != registry::ValueType::DWord) {
        throw ERegistryException("Invalid data type for '" + name + "'");
    }
    if (value.dword == 0) {
        WriteDWord(key, name, 1);
    }
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// What the output file spends per second besides the encoded picture and sound, in the kbit
// (1024 bits) of the size budget. Every frame is one video chunk; the render writes the sound a
// second per chunk, which the remux turns into one MP3 chunk a second. Each chunk costs its
// 8-byte header, at most one pad byte, an 8-byte entry in its stream's index and a 16-byte
// legacy index entry: 33 bytes. At 12.5 frames per second that is 3.5 kbit/s, rounded up.
std::int32_t ContainerKbitPerSecond() {
    const double framesPerSecond = MovieFrameRate > 0 ? OutputFrameRate(MovieFrameRate) : 25.0;
    constexpr double kBytesPerChunk = 8 + 1 + 8 + 16;
    constexpr double kSoundChunksPerSecond = 1;
    return static_cast<std::int32_t>(
        std::ceil((framesPerSecond + kSoundChunksPerSecond) * kBytesPerChunk * 8 / 1024));
}

} // namespace

std::string EncoderRegistryKey(std::uint8_t codec) {
    return ProfileOf(codec).keyPath;
}

void ApplyEncoderSettings(std::int32_t seconds, bool fromDialog,
                          const EncoderDialogChoice& dialog) {
    const std::uint8_t codec = fromDialog ? (dialog.divx ? 1 : 0) : Codec;
    const std::int32_t rate =
        fromDialog
            ? dialog.bitRate
            : std::min(std::max(FitBitRate(seconds) - ContainerKbitPerSecond(), 10), VideoBitRate);
    const EncoderProfile& profile = ProfileOf(codec);
    const registry::RegistryStore store = registry::RegistryStore::CurrentUser();

    if (!ProfilePresent(store, profile)) {
        ImportProfile(store, profile);
    }
    std::unique_ptr<registry::RegistryKey> key;
    if (result::Failed(store.OpenKey(profile.keyPath, registry::Access::FullAccess, true, key)) ||
        !key) {
        ShowErrorBox("Can't set video codec properties (no permissions?)");
        return;
    }
    WriteDWord(*key, BitrateValueName,
               static_cast<std::uint32_t>(rate) *
                   static_cast<std::uint32_t>(profile.bitRateFactor));
    if (codec == 0) {
        EnsureTwoPassBitRate(*key);
    }
}

std::int32_t ReadRegistryInt(const std::string& keyPath, const std::string& valueName,
                             std::int32_t defaultValue) {
    const registry::RegistryStore store = registry::RegistryStore::CurrentUser();
    std::unique_ptr<registry::RegistryKey> key;
    std::uint32_t value = 0;
    if (result::Failed(store.OpenKey(keyPath, registry::Access::ReadOnly, false, key)) || !key ||
        result::Failed(key->ReadDWord(valueName, value))) {
        return defaultValue;
    }
    return static_cast<std::int32_t>(value);
}

std::string FindEncoder(bool divx, TBaseFilter& filter) {
    const auto& words = ProfileOf(divx ? 1 : 0).nameWords;
    const TSysDevEnum compressors(CLSID_VideoCompressorCategory);
    for (int i = 0; i < compressors.GetCountFilters(); ++i) {
        const std::string name = Lower(compressors.GetFilter(i).FriendlyName);
        if (name.find(words[0]) != std::string::npos && name.find(words[1]) != std::string::npos) {
            // Bound from a fresh enumeration, as the listing may have changed meanwhile.
            filter = TSysDevEnum(CLSID_VideoCompressorCategory).GetBaseFilter(i);
            return {};
        }
    }
    return std::string("Can't found ") + words[0] + " codec";
}
