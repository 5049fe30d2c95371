#include "conversion/planner/temp_avi.h"

#include "settings/store/settings.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const TempAviBaseName = "zelk4444.avi";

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
