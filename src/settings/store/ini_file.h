#pragma once

// A small INI reader and writer with the semantics of the Windows profile functions that the
// settings file was designed for: section and key names match without regard to case, every
// write lands in the file at once, the first write creates a missing file or section, and
// sections, keys and comments that the program does not know are kept as they are.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ini {

// The text of one INI file, kept line for line so that changing one value touches nothing else.
class IniDocument {
public:
    IniDocument() = default;
    static IniDocument Parse(std::string_view text);
    std::string Text() const;

    // The value of the first key of that name in the first section of that name, blanks around
    // it removed; nothing when the section or key is missing.
    std::optional<std::string> Get(std::string_view section, std::string_view key) const;
    // Replaces the key's value, or adds the key at the end of its section, or adds the section
    // at the end of the text.
    void Set(std::string_view section, std::string_view key, std::string_view value);

private:
    std::vector<std::string> m_lines;
    bool m_crlf = false; // the text used CR LF line ends; written back the same way
    bool m_bom = false;  // the text began with a UTF-8 byte-order mark
};

// The largest file read as settings; ours holds a few hundred bytes.
constexpr std::size_t MaxFileBytes = 1 << 20;

// The whole file as an IniDocument; nothing when it exists but cannot be read, or is not a plain
// file (a FIFO, a device, a folder, also through a link) of at most MaxFileBytes. A missing file
// reads as an empty document. Readers take nothing as the defaults; writers refuse to replace
// what they could not read.
std::optional<IniDocument> LoadDocument(const std::string& fileName);

std::optional<std::string> ReadProfileString(const std::string& fileName, std::string_view section,
                                             std::string_view key);
// The key's value read as a whole number (see ParseWholeNumber), or defaultValue when the key is
// missing or its value is not one.
std::int32_t ReadProfileInt(const std::string& fileName, std::string_view section,
                            std::string_view key, std::int32_t defaultValue);

// Writes one value into the file at once. False (with errno set) when the file cannot be read
// back or written; the file is then left exactly as it was.
bool WriteProfileString(const std::string& fileName, std::string_view section, std::string_view key,
                        std::string_view value);

// Replaces the file's contents so that a reader sees either the old or the new file, never a
// part of it: a temporary file in the same folder is written, flushed and renamed over it. The
// file keeps its permission bits; a new one gets those the process's umask allows. False (with
// errno set) on failure, leaving nothing behind.
bool ReplaceFileContents(const std::string& fileName, std::string_view bytes);

} // namespace ini
