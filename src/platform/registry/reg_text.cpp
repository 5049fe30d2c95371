/*
 * Parses and writes the registry editor's text format over an in-memory StoreData. ApplyRegText
 * strips a byte-order mark, splits the text into logical lines and checks the header, then walks
 * the lines with a current key: key lines create, delete or skip a key, and value lines set or
 * delete values on the current key through SetValue and DeleteValue. FormatRegText writes the
 * reverse, wrapping long byte lists with the backslash continuation that LogicalLines joins again.
 * Keys and value names compare case-insensitively through SameName, and paths pass through
 * NormalizePath so different backslash spellings reach one key.
 */
#include "platform/registry/reg_text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <optional>

namespace registry::detail {

namespace {

char Lower(char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

// Strips spaces and tabs at both ends, but a carriage return only at the end.
std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) {
        ++b;
    }
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) {
        --e;
    }
    return s.substr(b, e - b);
}

bool StartsWithNoCase(const std::string& s, const std::string& prefix) {
    return s.size() >= prefix.size() && SameName(s.substr(0, prefix.size()), prefix);
}

// Splits into lines (LF or CR LF) and joins hex lists continued over lines ending in '\'.
std::vector<std::string> LogicalLines(const std::string& text) {
    std::vector<std::string> physical;
    size_t pos = 0;
    // Looping while pos <= size keeps a final empty line after a trailing LF, and gives one empty
    // line for empty text.
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        physical.push_back(line);
        if (nl == std::string::npos) {
            break;
        }
        pos = nl + 1;
    }
    std::vector<std::string> logical;
    for (size_t i = 0; i < physical.size(); ++i) {
        std::string line = Trim(physical[i]);
        // Only byte lists continue: a quoted text ending in a backslash ends in a quote.
        while (!line.empty() && line.back() == '\\' && line.find("=hex") != std::string::npos &&
               i + 1 < physical.size()) {
            // The next line is trimmed before joining, so a line ending in "aa,\" followed by "
            // bb" becomes one line ending in "aa,bb".
            line.pop_back();
            line += Trim(physical[++i]);
        }
        logical.push_back(line);
    }
    return logical;
}

// Reads a quoted text starting at s[pos] == '"'; pos ends after the closing quote.
std::optional<std::string> ReadQuoted(const std::string& s, size_t& pos) {
    if (pos >= s.size() || s[pos] != '"') {
        return std::nullopt;
    }
    std::string out;
    for (++pos; pos < s.size(); ++pos) {
        char c = s[pos];
        if (c == '\\' && pos + 1 < s.size()) {
            out += s[++pos];
        } else if (c == '"') {
            ++pos;
            return out;
        } else {
            out += c;
        }
    }
    return std::nullopt;
}

// Each token is one or two hex digits between spaces, tabs or commas: "aa, b" gives {0xaa, 0x0b}.
// A three-digit token or any other character gives nullopt, and an empty list gives no bytes.
std::optional<std::vector<std::uint8_t>> ParseHexList(const std::string& s) {
    std::vector<std::uint8_t> bytes;
    size_t pos = 0;
    while (pos < s.size()) {
        while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\t' || s[pos] == ',')) {
            ++pos;
        }
        if (pos >= s.size()) {
            break;
        }
        size_t end = pos;
        while (end < s.size() && std::isxdigit(static_cast<unsigned char>(s[end]))) {
            ++end;
        }
        if (end == pos || end - pos > 2) {
            return std::nullopt;
        }
        bytes.push_back(
            static_cast<std::uint8_t>(std::stoul(s.substr(pos, end - pos), nullptr, 16)));
        pos = end;
    }
    return bytes;
}

enum class Root { CurrentUser, Other };

// Parses "[HKEY_CURRENT_USER\path]" or "[-...]"; false when the line is not a key line.
bool ParseKeyLine(const std::string& line, bool& remove, Root& root, std::string& path) {
    if (line.size() < 2 || line.front() != '[' || line.back() != ']') {
        return false;
    }
    std::string inner = line.substr(1, line.size() - 2);
    // A leading '-' marks removal; the root is the text up to the first backslash, matched to
    // HKEY_CURRENT_USER or HKCU in any case.
    remove = !inner.empty() && inner.front() == '-';
    if (remove) {
        inner.erase(0, 1);
    }
    size_t slash = inner.find('\\');
    std::string rootName = inner.substr(0, slash);
    root = SameName(rootName, "HKEY_CURRENT_USER") || SameName(rootName, "HKCU") ? Root::CurrentUser
                                                                                 : Root::Other;
    // A line naming only the root gets an empty path, which ApplyRegText skips.
    path = slash == std::string::npos ? std::string() : NormalizePath(inner.substr(slash + 1));
    return true;
}

void AppendQuoted(std::string& out, const std::string& text) {
    out += '"';
    for (char c : text) {
        // Escapes exactly the characters ReadQuoted decodes, so written names and texts read back
        // unchanged.
        if (c == '\\' || c == '"') {
            out += '\\';
        }
        out += c;
    }
    out += '"';
}

} // namespace

bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Lower(x) == Lower(y); });
}

std::string NormalizePath(const std::string& path) {
    // For example "\A\\B\" gives "A\B"; a path of only backslashes gives the empty root path.
    size_t b = path.find_first_not_of('\\');
    if (b == std::string::npos) {
        return {};
    }
    size_t e = path.find_last_not_of('\\');
    std::string out;
    // Collapse doubled delimiters so that "A\\B" and "A\B" are one key.
    for (size_t i = b; i <= e; ++i) {
        if (path[i] == '\\' && !out.empty() && out.back() == '\\') {
            continue;
        }
        out += path[i];
    }
    return out;
}

// Linear scan; the argument is normalized, while stored paths are compared as stored, and
// CreateKey stores them normalized.
KeyData* StoreData::FindKey(const std::string& path) {
    std::string p = NormalizePath(path);
    for (KeyData& key : keys) {
        if (SameName(key.path, p)) {
            return &key;
        }
    }
    return nullptr;
}

const KeyData* StoreData::FindKey(const std::string& path) const {
    // Reuses the search above, which only reads.
    return const_cast<StoreData*>(this)->FindKey(path);
}

namespace {
bool IsBelow(const std::string& key, const std::string& parent) {
    // The character after the prefix must be a backslash, so "Soft" is not above "Software"; an
    // empty parent is above every key.
    return parent.empty() || SameName(key, parent) ||
           (key.size() > parent.size() && key[parent.size()] == '\\' &&
            SameName(key.substr(0, parent.size()), parent));
}
} // namespace

bool StoreData::KeyExists(const std::string& path) const {
    std::string p = NormalizePath(path);
    // The root always exists; other paths exist when a stored key is at or below them, so
    // "Software" exists while only "Software\X" is stored.
    if (p.empty()) {
        return true;
    }
    return std::any_of(keys.begin(), keys.end(),
                       [&](const KeyData& k) { return IsBelow(k.path, p); });
}

KeyData& StoreData::CreateKey(const std::string& path) {
    if (KeyData* key = FindKey(path)) {
        return *key;
    }
    // The reference lives only until keys next changes; ApplyRegText resets its current key on
    // each key line before calling this or DeleteKey.
    keys.push_back(KeyData{NormalizePath(path), {}});
    return keys.back();
}

void StoreData::DeleteKey(const std::string& path) {
    std::string p = NormalizePath(path);
    if (p.empty()) {
        return; // the root itself is never removed
    }
    std::erase_if(keys, [&](const KeyData& k) { return IsBelow(k.path, p); });
}

Value* FindValue(KeyData& key, const std::string& name) {
    for (Value& v : key.values) {
        if (SameName(v.name, name)) {
            return &v;
        }
    }
    return nullptr;
}

const Value* FindValue(const KeyData& key, const std::string& name) {
    return FindValue(const_cast<KeyData&>(key), name);
}

void SetValue(KeyData& key, const std::string& name, Value value) {
    if (Value* existing = FindValue(key, name)) {
        value.name = existing->name; // the first spelling of a name stays
        *existing = std::move(value);
        return;
    }
    value.name = name;
    key.values.push_back(std::move(value));
}

void DeleteValue(KeyData& key, const std::string& name) {
    // Removes every value whose name matches in any case.
    std::erase_if(key.values, [&](const Value& v) { return SameName(v.name, name); });
}

ResultCode ApplyRegText(const std::string& input, StoreData& data) {
    std::string text = input;
    // Drops a UTF-8 byte-order mark before the header check.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) {
        text.erase(0, 3);
    }
    std::vector<std::string> lines = LogicalLines(text);
    size_t i = 0;
    // Blank lines may come before the header; after trimming, the header must match exactly, case
    // included.
    while (i < lines.size() && lines[i].empty()) {
        ++i;
    }
    if (i == lines.size() ||
        (lines[i] != "Windows Registry Editor Version 5.00" && lines[i] != "REGEDIT4")) {
        return result::InvalidFileFormat;
    }
    KeyData* current = nullptr;
    for (++i; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.empty() || line[0] == ';') {
            continue;
        }
        bool remove = false;
        Root root = Root::Other;
        std::string path;
        if (ParseKeyLine(line, remove, root, path)) {
            // Cleared on every key line, so values under a skipped or deleted key, or before any
            // key, are ignored.
            current = nullptr;
            if (root != Root::CurrentUser || path.empty()) {
                continue;
            }
            if (remove) {
                data.DeleteKey(path);
            } else {
                current = &data.CreateKey(path);
            }
            continue;
        }
        if (current == nullptr) {
            continue;
        }
        size_t pos = 0;
        std::string name;
        // @ names the default value, stored with an empty name; a line starting with neither @ nor
        // a quote is skipped.
        if (line[0] == '@') {
            pos = 1;
        } else if (auto quoted = ReadQuoted(line, pos)) {
            name = *quoted;
        } else {
            continue;
        }
        while (pos < line.size() && line[pos] == ' ') {
            ++pos;
        }
        if (pos >= line.size() || line[pos] != '=') {
            continue;
        }
        std::string rest = Trim(line.substr(pos + 1));
        // Only "-" after the equals sign deletes; a quoted value keeps what ReadQuoted decodes and
        // drops anything after its closing quote.
        if (rest == "-") {
            DeleteValue(*current, name);
        } else if (!rest.empty() && rest[0] == '"') {
            size_t p = 0;
            if (auto s = ReadQuoted(rest, p)) {
                SetValue(*current, name, Value::String(*s));
            }
        } else if (StartsWithNoCase(rest, "dword:")) {
            // One to eight hex digits, so the value fits 32 bits: "dword:0000001f" stores 31.
            // Anything else leaves the value as it was.
            std::string digits = Trim(rest.substr(6));
            if (!digits.empty() && digits.size() <= 8 &&
                std::all_of(digits.begin(), digits.end(),
                            [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); })) {
                SetValue(*current, name,
                         Value::DWord(static_cast<std::uint32_t>(std::stoul(digits, nullptr, 16))));
            }
        } else if (StartsWithNoCase(rest, "hex")) {
            // Covers "hex:" and "hex(N):" alike; the bytes after the first colon are stored as
            // Binary and N is dropped.
            size_t colon = rest.find(':');
            if (colon != std::string::npos) {
                if (auto bytes = ParseHexList(rest.substr(colon + 1))) {
                    SetValue(*current, name, Value::Binary(std::move(*bytes)));
                }
            }
        }
    }
    return result::Ok;
}

std::string FormatRegText(const StoreData& data) {
    // Always written with the version 5.00 header, and each key is followed by a blank line after
    // its values.
    std::string out = "Windows Registry Editor Version 5.00\n\n";
    for (const KeyData& key : data.keys) {
        out += "[HKEY_CURRENT_USER\\" + key.path + "]\n";
        for (const Value& v : key.values) {
            std::string line;
            if (v.name.empty()) {
                line = "@";
            } else {
                AppendQuoted(line, v.name);
            }
            line += '=';
            switch (v.type) {
            case ValueType::DWord: {
                char buf[16];
                // Eight lowercase hex digits, the form the dword branch of ApplyRegText reads
                // back.
                std::snprintf(buf, sizeof buf, "dword:%08x", v.dword);
                line += buf;
                break;
            }
            case ValueType::String:
                AppendQuoted(line, v.text);
                break;
            case ValueType::Binary:
                line += "hex:";
                for (size_t b = 0; b < v.bytes.size(); ++b) {
                    char buf[4];
                    std::snprintf(buf, sizeof buf, "%02x", v.bytes[b]);
                    line += buf;
                    if (b + 1 < v.bytes.size()) {
                        line += ',';
                        // After a comma, a line past 76 characters ends in a backslash and the
                        // next one starts with two spaces, the continuation LogicalLines joins
                        // again; an empty byte list writes just "hex:".
                        if (line.size() > 76) {
                            out += line + "\\\n";
                            line = "  ";
                        }
                    }
                }
                break;
            }
            out += line + "\n";
        }
        out += "\n";
    }
    return out;
}

} // namespace registry::detail
