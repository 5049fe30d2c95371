/*
 * Reads and writes settings in INI text, keeping each file as a list of lines so that a change
 * rewrites one line and leaves the rest as found. Lookups find a section by its bracketed header
 * without regard to case, then scan only its body for the key. The file functions load the whole
 * file, refusing anything that is not a plain file within MaxFileBytes, apply one change, and
 * replace the file through a temporary file and a rename.
 */
#include "settings/store/ini_file.h"

#include "settings/store/whole_number.h"

#include <cerrno>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ini {
namespace {

std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

// The lengths are compared first because strncasecmp over a.size() bytes alone would let "Set"
// match "Settings".
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// The section name of a "[name]" line.
std::optional<std::string_view> SectionOf(std::string_view line) {
    const auto t = Trim(line);
    if (t.size() < 2 || t.front() != '[') {
        return std::nullopt;
    }
    // Anything after the first ']' is ignored, so "[Main] ; note" names Main; "[]" gives an empty
    // name.
    const auto close = t.find(']');
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    return Trim(t.substr(1, close - 1));
}

struct KeyLine {
    std::string_view key;
    std::string_view value;
};

// The key and value of a "key=value" line; comments (';') and other lines have none.
std::optional<KeyLine> KeyOf(std::string_view line) {
    const auto t = Trim(line);
    if (t.empty() || t.front() == ';') {
        return std::nullopt;
    }
    // Split at the first '=', so "a=b=c" has key "a" and value "b=c".
    const auto eq = t.find('=');
    if (eq == std::string_view::npos) {
        return std::nullopt;
    }
    return KeyLine{Trim(t.substr(0, eq)), Trim(t.substr(eq + 1))};
}

// Index of the first line of the section's body and one past its end; nothing when missing.
std::optional<std::pair<std::size_t, std::size_t>>
FindSection(const std::vector<std::string>& lines, std::string_view section) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto name = SectionOf(lines[i]);
        // Only the first section of that name is found; a later duplicate is never read or
        // written.
        if (name && SameName(*name, section)) {
            std::size_t end = i + 1;
            // The body runs up to the next line that reads as a header, or to the end; an empty
            // section gives a range with both ends equal.
            while (end < lines.size() && !SectionOf(lines[end])) {
                ++end;
            }
            return std::make_pair(i + 1, end);
        }
    }
    return std::nullopt;
}

} // namespace

IniDocument IniDocument::Parse(std::string_view text) {
    IniDocument doc;
    // A byte-order mark left by an editor belongs to no line; it is written back as found.
    constexpr std::string_view Bom = "\xEF\xBB\xBF";
    if (text.substr(0, Bom.size()) == Bom) {
        doc.m_bom = true;
        text.remove_prefix(Bom.size());
    }
    std::size_t pos = 0;
    // A final '\n' adds no empty line: "a\nb\n" gives two lines, and empty text gives none.
    while (pos < text.size()) {
        auto end = text.find('\n', pos);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
            // One CR LF line is enough to write the whole text back with CR LF.
            doc.m_crlf = true;
        }
        doc.m_lines.emplace_back(line);
        pos = end + 1;
    }
    return doc;
}

std::string IniDocument::Text() const {
    const char* eol = m_crlf ? "\r\n" : "\n";
    std::string text = m_bom ? "\xEF\xBB\xBF" : "";
    // Every line, the last too, ends with eol, so a file that lacked a final line end gains one.
    for (const auto& line : m_lines) {
        text += line;
        text += eol;
    }
    return text;
}

std::optional<std::string> IniDocument::Get(std::string_view section, std::string_view key) const {
    const auto range = FindSection(m_lines, section);
    if (!range) {
        return std::nullopt;
    }
    for (std::size_t i = range->first; i < range->second; ++i) {
        const auto kv = KeyOf(m_lines[i]);
        if (kv && SameName(kv->key, key)) {
            return std::string(kv->value);
        }
    }
    return std::nullopt;
}

void IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
    std::string line = std::string(key) + "=" + std::string(value);
    const auto range = FindSection(m_lines, section);
    if (!range) {
        m_lines.push_back("[" + std::string(section) + "]");
        m_lines.push_back(std::move(line));
        return;
    }
    std::size_t insertAt = range->first;
    for (std::size_t i = range->first; i < range->second; ++i) {
        const auto kv = KeyOf(m_lines[i]);
        if (kv && SameName(kv->key, key)) {
            // Keep the spelling of the name as the file has it.
            m_lines[i] = std::string(kv->key) + "=" + std::string(value);
            return;
        }
        // Tracks the last non-blank line, comments included, so blank lines before the next header
        // stay below the new key: in "[A]", "x=1", "", "[B]" a new y=2 goes in as the third line.
        if (!Trim(m_lines[i]).empty()) {
            insertAt = i + 1;
        }
    }
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(insertAt), std::move(line));
}

std::optional<IniDocument> LoadDocument(const std::string& fileName) {
    // Without blocking: a FIFO put in the file's place must not hold the program up; it is
    // refused below like every other file that is not a plain one.
    const int fd = open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A missing file reads as empty so that the first write creates it; any other open failure
        // keeps open's errno.
        if (errno == ENOENT) {
            return IniDocument();
        }
        return std::nullopt;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<std::size_t>(st.st_size) > MaxFileBytes) {
        close(fd);
        errno = EINVAL;
        return std::nullopt;
    }
    std::string text;
    char buffer[8192];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n == 0) {
            break;
        }
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int readErrno = errno;
            close(fd);
            errno = readErrno;
            return std::nullopt;
        }
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.size() > MaxFileBytes) { // grew while being read
            close(fd);
            errno = EINVAL;
            return std::nullopt;
        }
    }
    close(fd);
    return IniDocument::Parse(text);
}

std::optional<std::string> ReadProfileString(const std::string& fileName, std::string_view section,
                                             std::string_view key) {
    const auto doc = LoadDocument(fileName);
    if (!doc) {
        return std::nullopt;
    }
    return doc->Get(section, key);
}

std::int32_t ReadProfileInt(const std::string& fileName, std::string_view section,
                            std::string_view key, std::int32_t defaultValue) {
    const auto text = ReadProfileString(fileName, section, key);
    if (!text) {
        return defaultValue;
    }
    return ParseWholeNumber(*text).value_or(defaultValue);
}

bool WriteProfileString(const std::string& fileName, std::string_view section, std::string_view key,
                        std::string_view value) {
    auto doc = LoadDocument(fileName);
    if (!doc) {
        // Writing now would replace a file we could not read with one value: refuse.
        return false;
    }
    // Every call re-reads the file, so the rewrite keeps whatever else it holds at that moment.
    doc->Set(section, key, value);
    return ReplaceFileContents(fileName, doc->Text());
}

namespace {

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

mode_t NewFileMode(const std::string& fileName) {
    struct stat st;
    if (stat(fileName.c_str(), &st) == 0) {
        // The existing file's permission bits, set-id and sticky bits included; stat follows a
        // link to its target.
        return st.st_mode & 07777;
    }
    // umask can only be read by setting it, so it is set to 0 and put back at once; with 022 a new
    // file gets 0644.
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

} // namespace

bool ReplaceFileContents(const std::string& fileName, std::string_view bytes) {
    const auto slash = fileName.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : fileName.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
    // "p.ini" gives "./.p.ini.XXXXXX" and "/cfg/p.ini" gives "/cfg/.p.ini.XXXXXX"; staying in the
    // same folder keeps the rename on one file system.
    std::string tempName = folder + (folder.back() == '/' ? "" : "/") + "." + base + ".XXXXXX";

    // mkostemp fills in the Xs with a name no file holds and creates that file with mode 0600;
    // fchmod below sets the final bits.
    const int fd = mkostemp(tempName.data(), O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool written =
        WriteAll(fd, bytes) && fchmod(fd, NewFileMode(fileName)) == 0 && fsync(fd) == 0;
    // The errno of a failed write, chmod or sync is kept over close; when only close failed,
    // close's errno stands.
    const int savedErrno = errno;
    if (close(fd) != 0 || !written) {
        unlink(tempName.c_str());
        errno = written ? errno : savedErrno;
        return false;
    }
    if (rename(tempName.c_str(), fileName.c_str()) != 0) {
        const int renameErrno = errno;
        unlink(tempName.c_str());
        errno = renameErrno;
        return false;
    }
    // Make the rename itself durable; a failure here loses nothing that is already visible.
    const int dirFd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        fsync(dirFd);
        close(dirFd);
    }
    return true;
}

} // namespace ini
