#include "settings/codecs/codec_profiles.h"

#include "platform/registry/reg_import.h"
#include "settings/codecs/reg_templates.h"
#include "settings/store/settings.h"

#include <algorithm>
#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

const CodecProfile& CodecProfileOf(std::uint8_t codec) {
    static const CodecProfile xvid{
        "\\Software\\GNU\\XviD", {"bitrate", "max_key_interval", "profile"}, XvidRegMemo, 1};
    static const CodecProfile divx{"\\Software\\DivXNetworks\\DivX4Windows",
                                   {"bitrate", "Max Keyframe Interval", "Active Profile"},
                                   DivxRegMemo,
                                   1000};
    return codec == 1 ? divx : xvid;
}

bool ProfilePresent(const registry::RegistryStore& store, const CodecProfile& profile) {
    std::unique_ptr<registry::RegistryKey> key;
    if (result::Failed(store.OpenKey(profile.keyPath, registry::Access::ReadOnly, false, key)) ||
        !key) {
        return false;
    }
    return std::all_of(profile.requiredValues.begin(), profile.requiredValues.end(),
                       [&](const char* name) { return key->HasValue(name); });
}

namespace {

// Closes a file descriptor, which also releases a lock held on it.
struct DescriptorCloser {
    void operator()(const int* fd) const {
        ::close(*fd);
        delete fd;
    }
};
using Descriptor = std::unique_ptr<int, DescriptorCloser>;

} // namespace

// The registry editor's silent import, done in-process. Converters running side by side take
// the file in turn (a lock on it, and a fresh file when the previous holder removed the one they
// waited for).
void ImportProfile(const registry::RegistryStore& store, const CodecProfile& profile) {
    // Beside the settings file: an installed program may not write into its own folder.
    const std::string path = SettingsFolder() + "temp.reg";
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
