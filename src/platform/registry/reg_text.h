#pragma once

// Reading and writing the registry editor's text format, shared by the store (whose file is in
// this format) and the importer.

#include "platform/registry/registry_store.h"

#include <string>
#include <vector>

namespace registry::detail {

struct KeyData {
    std::string path; // "Software\GNU\XviD", case as created
    std::vector<Value> values;
};

struct StoreData {
    std::vector<KeyData> keys;

    KeyData* FindKey(const std::string& path);
    const KeyData* FindKey(const std::string& path) const;
    bool KeyExists(const std::string& path) const; // the key itself or any key below it
    KeyData& CreateKey(const std::string& path);
    void DeleteKey(const std::string& path); // with everything below it
};

// Case-insensitive equality of ASCII names.
bool SameName(const std::string& a, const std::string& b);
// Strips leading and trailing backslashes; empty for the root.
std::string NormalizePath(const std::string& path);

Value* FindValue(KeyData& key, const std::string& name);
const Value* FindValue(const KeyData& key, const std::string& name);
void SetValue(KeyData& key, const std::string& name, Value value);
void DeleteValue(KeyData& key, const std::string& name);

// Applies the text's changes to data. result::InvalidFileFormat when the header is missing.
ResultCode ApplyRegText(const std::string& text, StoreData& data);

// The whole store as a registry file (header, then every key with its values).
std::string FormatRegText(const StoreData& data);

} // namespace registry::detail
