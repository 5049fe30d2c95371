#include "conversion/planner/temp_avi.h"

#include "settings/store/settings.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

const char* const TempAviBaseName = "zelk4444.avi";
const std::string ProcessIntermediatePrefix = "zelk4444-";
const std::string ProcessIntermediateSuffix = ".avi";
const std::string SoundSpoolSuffix = ".mp3";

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
    mkdir(prefix.c_str(), 0700);
    if (IsPrivateFolder(prefix)) {
        return prefix + "/";
    }
    // Someone else holds that name, or it is a link or open to others: make a fresh folder that
    // is certainly ours instead.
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

void UseIntermediateOfProcess(MainState& state, int pid) {
    state.TempAviFileName = std::filesystem::path(state.TempAviFileName)
                                .replace_filename(ProcessIntermediatePrefix + std::to_string(pid) +
                                                  ProcessIntermediateSuffix)
                                .string();
}

int RemoveOrphanedIntermediates(const MainState& state) {
    const std::filesystem::path folder = std::filesystem::path(state.TempAviFileName).parent_path();
    std::error_code ec;
    std::filesystem::directory_iterator entries(folder, ec);
    int removed = 0;
    for (; !ec && entries != std::filesystem::directory_iterator(); entries.increment(ec)) {
        const pid_t pid = ProcessOfIntermediate(entries->path().filename().string());
        // A process that exists but is not ours (EPERM) is alive all the same.
        if (pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH) {
            std::error_code ignored;
            removed += std::filesystem::remove(entries->path(), ignored) ? 1 : 0;
        }
    }
    return removed;
}

void MakeTempAviFileNameOfThisProcess(MainState& state) {
    MakeTempAviFileName(state);
    UseIntermediateOfProcess(state, static_cast<int>(::getpid()));
    RemoveOrphanedIntermediates(state);
}
