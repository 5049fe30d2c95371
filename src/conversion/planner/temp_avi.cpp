#include "conversion/planner/temp_avi.h"

#include "platform/owned_files/owned_file.h"
#include "settings/store/settings.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace {

const char* const TempAviBaseName = "zelk4444.avi";
const std::string ProcessIntermediatePrefix = "zelk4444-";
const std::string ProcessIntermediateSuffix = ".avi";
const std::string SoundSpoolSuffix = ".mp3";
const std::string OwnerLockSuffix = ".lock";
// The random part of the names OwnedFile makes.
constexpr std::size_t RandomPartLength = 12;

bool EndsWith(const std::string& name, const std::string& suffix) {
    return name.size() >= suffix.size() &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The process id in an intermediate's name "zelk4444-<pid>.avi" (or its sound's, ".mp3"), or 0
// for any other name.
pid_t ProcessOfIntermediate(const std::string& name) {
    const size_t prefix = ProcessIntermediatePrefix.size();
    const size_t suffix = ProcessIntermediateSuffix.size(); // as long as SoundSpoolSuffix
    if (name.size() <= prefix + suffix || name.compare(0, prefix, ProcessIntermediatePrefix) != 0 ||
        !(EndsWith(name, ProcessIntermediateSuffix) || EndsWith(name, SoundSpoolSuffix))) {
        return 0;
    }
    const std::string digits = name.substr(prefix, name.size() - prefix - suffix);
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) {
        return 0;
    }
    return static_cast<pid_t>(std::stol(digits));
}

// Whether name is an intermediate (or its sound) of ours: "zelk4444-<random>.avi" or ".mp3".
bool IsRandomIntermediate(const std::string& name) {
    if (!NameHasForm(name, ProcessIntermediatePrefix, ProcessIntermediateSuffix) &&
        !NameHasForm(name, ProcessIntermediatePrefix, SoundSpoolSuffix)) {
        return false;
    }
    const std::string stem = name.substr(ProcessIntermediatePrefix.size(),
                                         name.size() - ProcessIntermediatePrefix.size() - 4);
    return stem.size() == RandomPartLength &&
           stem.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789") == std::string::npos &&
           stem.find_first_not_of("0123456789") != std::string::npos;
}

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

// A real folder (not a link), owned by us and closed to everyone else.
bool IsPrivateFolder(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
           (st.st_mode & 077) == 0;
}

} // namespace

std::string SystemTempFolder() {
    const char* tmpdir = std::getenv("TMPDIR");
    if (tmpdir != nullptr && tmpdir[0] == '/') {
        return tmpdir;
    }
    return "/tmp";
}

std::string PrivateTempFolder(const std::string& tempRoot) {
    if (tempRoot.empty()) {
        return {};
    }
    const std::string root = WithoutTrailingSlashes(tempRoot);
    const std::string prefix = (root == "/" ? "" : root) + "/portavid-" + std::to_string(geteuid());

    // The usual folder, the same for every run of this user, so intermediates never pile up.
    // When someone else holds that name, or it is a link or open to others, a few numbered ones
    // are tried, again the same for every run; only when all of those are taken is a folder of a
    // random name made, which later runs empty and remove (RemoveAbandonedTempFolders).
    for (int k = 0; k < 10; ++k) {
        const std::string candidate = k == 0 ? prefix : prefix + "-" + std::to_string(k);
        mkdir(candidate.c_str(), 0700);
        if (IsPrivateFolder(candidate)) {
            return candidate + "/";
        }
    }
    std::string fresh = prefix + "-XXXXXX";
    if (mkdtemp(fresh.data()) != nullptr) {
        return fresh + "/";
    }
    return {};
}

void MakeTempAviFileName(MainState& state, const std::string& tempRoot) {
    std::string folder = PrivateTempFolder(tempRoot);
    if (folder.empty() && tempRoot != "/tmp") {
        folder = PrivateTempFolder("/tmp");
    }
    if (folder.empty()) {
        // No temporary folder at all: the program's own folder is the last resort.
        folder = AppDir;
    }
    state.TempAviFileName = folder + TempAviBaseName;
}

std::string SoundSpoolFileName(const std::string& tempAviFileName) {
    std::string name = tempAviFileName;
    if (EndsWith(name, ProcessIntermediateSuffix)) {
        name.resize(name.size() - ProcessIntermediateSuffix.size());
    }
    return name + SoundSpoolSuffix;
}

namespace {

// The lock files of this process, one per temporary folder it rendered in (the window's tests
// make several windows with different folders), held until the process ends. When the process
// ends normally the lock files go; when it is killed, the kernel releases their locks and the
// next run removes them with the intermediates they stand for.
class IntermediateOwners {
public:
    ~IntermediateOwners() {
        for (const OwnedFile& owner : m_owners) {
            ::unlink((owner.Stem() + ProcessIntermediateSuffix).c_str());
            ::unlink((owner.Stem() + SoundSpoolSuffix).c_str());
            ::unlink(owner.Path().c_str());
        }
    }
    // The lock file of this process in folder, made when there is none yet.
    const OwnedFile* In(const std::string& folder) {
        for (const OwnedFile& owner : m_owners) {
            if (std::filesystem::path(owner.Path()).parent_path() ==
                std::filesystem::path(folder)) {
                return &owner;
            }
        }
        OwnedFile owner(folder, ProcessIntermediatePrefix, OwnerLockSuffix);
        if (!owner.Created()) {
            return nullptr;
        }
        m_owners.push_back(std::move(owner));
        return &m_owners.back();
    }

private:
    std::vector<OwnedFile> m_owners;
};

IntermediateOwners& OwnersOfThisProcess() {
    static IntermediateOwners owners;
    return owners;
}

} // namespace

bool UseIntermediateOfThisProcess(MainState& state) {
    const std::string folder = std::filesystem::path(state.TempAviFileName).parent_path().string();
    const OwnedFile* owner = OwnersOfThisProcess().In(folder);
    if (owner == nullptr) {
        return false;
    }
    state.TempAviFileName = owner->Stem() + ProcessIntermediateSuffix;
    return true;
}

int RemoveOrphanedIntermediates(const MainState& state) {
    const std::filesystem::path folder = std::filesystem::path(state.TempAviFileName).parent_path();
    int removed = RemoveAbandonedFiles(folder.string(), ProcessIntermediatePrefix, OwnerLockSuffix,
                                       {ProcessIntermediateSuffix, SoundSpoolSuffix});
    std::error_code ec;
    std::filesystem::directory_iterator entries(folder, ec);
    for (; !ec && entries != std::filesystem::directory_iterator(); entries.increment(ec)) {
        const std::string name = entries->path().filename().string();
        bool orphaned = false;
        if (IsRandomIntermediate(name)) {
            // Its owner made the lock file first and removes it last.
            std::filesystem::path lock = entries->path();
            lock.replace_extension(OwnerLockSuffix);
            std::error_code ignored;
            orphaned = !std::filesystem::exists(std::filesystem::symlink_status(lock, ignored));
        } else if (const pid_t pid = ProcessOfIntermediate(name); pid > 0) {
            // Named after a process id by an older version. A process that exists but is not
            // ours (EPERM) is alive all the same.
            orphaned = ::kill(pid, 0) != 0 && errno == ESRCH;
        }
        if (orphaned) {
            std::error_code ignored;
            removed += std::filesystem::remove(entries->path(), ignored) ? 1 : 0;
        }
    }
    return removed;
}

int RemoveAbandonedTempFolders(const std::string& tempRoot) {
    const std::string root = WithoutTrailingSlashes(tempRoot);
    const std::string prefix = "portavid-" + std::to_string(geteuid()) + "-";
    DIR* dir = ::opendir(root.c_str());
    if (dir == nullptr) {
        return 0;
    }
    std::vector<std::string> folders;
    while (const dirent* entry = ::readdir(dir)) {
        if (NameHasForm(entry->d_name, prefix, "")) {
            folders.push_back((root == "/" ? "" : root) + "/" + entry->d_name);
        }
    }
    ::closedir(dir);
    int removed = 0;
    for (const std::string& folder : folders) {
        if (!IsPrivateFolder(folder)) {
            continue; // not ours to empty
        }
        MainState inFolder;
        inFolder.TempAviFileName = folder + "/" + TempAviBaseName;
        RemoveOrphanedIntermediates(inFolder);
        // Fails while anything is left in it, such as the lock of a run still going.
        removed += ::rmdir(folder.c_str()) == 0 ? 1 : 0;
    }
    return removed;
}

void MakeTempAviFileNameOfThisProcess(MainState& state) {
    // Another run's clean-up may remove a folder between its making and our lock file's: then
    // the folder is made again.
    for (int attempt = 0; attempt < 3; ++attempt) {
        RemoveAbandonedTempFolders(SystemTempFolder());
        MakeTempAviFileName(state);
        if (UseIntermediateOfThisProcess(state)) {
            break;
        }
    }
    RemoveOrphanedIntermediates(state);
}
