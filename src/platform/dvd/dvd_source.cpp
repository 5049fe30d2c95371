#include "platform/dvd/dvd_source.h"

#include "platform/user_texts/format_text.h"
#include "platform/user_texts/user_texts.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <strings.h>
#include <sys/stat.h>
#include <system_error>

namespace fs = std::filesystem;

namespace dvd {

namespace {

constexpr const char* kScheme = "dvd://";

// strcasecmp lets ".ISO" and ".iso" match alike.
bool HasExtension(const fs::path& path, const char* extension) {
    return strcasecmp(path.extension().c_str(), extension) == 0;
}

bool NameIs(const fs::path& path, const char* name) {
    return strcasecmp(path.filename().c_str(), name) == 0;
}

// The entry of `folder` whose name is `name` in any case (discs are written in upper case, some
// copies in lower case).
std::optional<fs::path> EntryOf(const fs::path& folder, const char* name) {
    std::error_code ec;
    // The error_code overloads keep an unreadable folder from throwing; the loop just ends and no
    // entry is found.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (NameIs(it->path(), name)) {
            return it->path();
        }
    }
    return std::nullopt;
}

bool HoldsVideoManager(const fs::path& folder) {
    std::error_code ec;
    const auto ifo = EntryOf(folder, "VIDEO_TS.IFO");
    return ifo && fs::is_regular_file(*ifo, ec);
}

// Uses the path as given when it cannot be made absolute. lexically_normal then drops "." and ".."
// parts without touching the file system, so links stay unresolved.
fs::path Absolute(const std::string& path) {
    std::error_code ec;
    fs::path full = fs::absolute(path, ec);
    if (ec) {
        full = path;
    }
    return full.lexically_normal();
}

} // namespace

std::optional<std::string> FindDvdRoot(const std::string& path) {
    if (path.empty()) {
        return std::nullopt;
    }
    fs::path full = Absolute(path);
    if (!full.has_filename()) {
        full = full.parent_path(); // "Film/" names the folder
    }
    struct stat st {};
    // stat follows links, so a link to an image or folder is judged by its target.
    if (::stat(full.c_str(), &st) != 0) {
        return std::nullopt;
    }
    // A block device, like an image file accepted by its extension, is returned without looking at
    // its contents.
    if (S_ISBLK(st.st_mode)) {
        return full.string();
    }
    if (S_ISREG(st.st_mode)) {
        if (HasExtension(full, ".iso") || HasExtension(full, ".img")) {
            return full.string();
        }
        // Naming the IFO file itself counts as naming its folder, which the checks below then
        // examine.
        if (NameIs(full, "VIDEO_TS.IFO")) {
            full = full.parent_path();
        } else {
            return std::nullopt;
        }
    } else if (!S_ISDIR(st.st_mode)) {
        return std::nullopt;
    }
    // A VIDEO_TS folder itself, or the folder holding one.
    if (NameIs(full, "VIDEO_TS") && HoldsVideoManager(full)) {
        return full.parent_path().string();
    }
    // The VIDEO_TS entry is matched in any case, so a lower-case "video_ts" copy qualifies too.
    if (const auto videoTs = EntryOf(full, "VIDEO_TS"); videoTs && HoldsVideoManager(*videoTs)) {
        return full.string();
    }
    // A copy with the files straight in the folder, under another name.
    if (HoldsVideoManager(full)) {
        return full.string();
    }
    return std::nullopt;
}

// Judges by name only and never touches the file system, unlike FindDvdRoot.
bool LooksLikeDvd(const std::string& path) {
    const fs::path p(path);
    return HasExtension(p, ".iso") || HasExtension(p, ".img") || NameIs(p, "VIDEO_TS.IFO") ||
           NameIs(p, "VIDEO_TS");
}

std::string TitleSourceName(const TitleRef& ref) {
    return kScheme + std::to_string(ref.title) + ref.root;
}

std::optional<TitleRef> ParseTitleSourceName(const std::string& name) {
    const std::string scheme = kScheme;
    if (name.compare(0, scheme.size(), scheme) != 0) {
        return std::nullopt;
    }
    const char* first = name.data() + scheme.size();
    const char* last = name.data() + name.size();
    TitleRef ref;
    const auto [ptr, ec] = std::from_chars(first, last, ref.title);
    if (ec != std::errc() || ptr == first || ptr == last || *ptr != '/' || ref.title < 1) {
        return std::nullopt;
    }
    ref.root.assign(ptr, last);
    return ref;
}

std::string SourceFileOf(const std::string& name) {
    const auto ref = ParseTitleSourceName(name);
    return ref ? ref->root : name;
}

std::string SourceDisplayName(const std::string& name) {
    const auto ref = ParseTitleSourceName(name);
    if (!ref) {
        return name;
    }
    return FormatText(user_text::DvdTitleOfDisc, ref->title, ref->root.c_str());
}

std::optional<VobPlace> TitleSetOfVob(const std::string& path) {
    const fs::path full = Absolute(path);
    const std::string file = full.filename().string();
    // VTS_nn_k.VOB with k from 1: the title set's film part, not its menus (k = 0).
    if (file.size() != 12 || strncasecmp(file.c_str(), "VTS_", 4) != 0 || file[6] != '_' ||
        !HasExtension(full, ".vob") || file[7] < '1' || file[7] > '9') {
        return std::nullopt;
    }
    int set = 0;
    const auto [ptr, ec] = std::from_chars(file.data() + 4, file.data() + 6, set);
    // from_chars must consume both digits, and a set outside 1..99, such as 00, is refused.
    if (ec != std::errc() || ptr != file.data() + 6 || set < 1 || set > 99) {
        return std::nullopt;
    }
    const fs::path folder = full.parent_path();
    char ifo[16];
    // The set's IFO name is rebuilt with two digits and then found beside the VOB in any case.
    std::snprintf(ifo, sizeof ifo, "VTS_%02d_0.IFO", set);
    std::error_code ec2;
    const auto setIfo = EntryOf(folder, ifo);
    if (!setIfo || !fs::is_regular_file(*setIfo, ec2)) {
        return std::nullopt;
    }
    // The root comes from the VOB's folder, so the VOB must sit in a folder that FindDvdRoot
    // accepts.
    const auto root = FindDvdRoot(folder.string());
    if (!root) {
        return std::nullopt;
    }
    return VobPlace{*root, set};
}

} // namespace dvd
