/*
 * Gives the registry's keys and typed values on top of the store file: the Value factories build
 * typed values, RegistryStore finds and opens keys, and RegistryKey reads and writes their values.
 * A RegistryKey holds only the store file, its key path and its access level, never any key data.
 * Every read goes through WithKey, which loads the whole file under a shared lock and parses it
 * again. Every write goes through detail::ModifyStore, which reloads the file under an exclusive
 * lock, applies one change and saves. A change that returns result::False leaves the file
 * untouched, and the caller reports it as result::Ok.
 */
#include "platform/registry/registry_store.h"

#include "platform/registry/store_file.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace registry {

using detail::KeyData;
using detail::StoreData;

// Each factory sets the type and its one payload field; the other fields keep their defaults, and
// name stays empty.
Value Value::DWord(std::uint32_t v) {
    Value value;
    value.type = ValueType::DWord;
    value.dword = v;
    return value;
}

Value Value::String(std::string s) {
    Value value;
    value.type = ValueType::String;
    value.text = std::move(s);
    return value;
}

Value Value::Binary(std::vector<std::uint8_t> b) {
    Value value;
    value.type = ValueType::Binary;
    value.bytes = std::move(b);
    return value;
}

namespace {

// Runs read() on the key as the file holds it now; result::FileNotFound when the key is gone.
template <typename Read>
ResultCode WithKey(const std::string& file, const std::string& path, Read read) {
    // LoadStore gives an empty store, with result::Ok, for a missing, unparseable or non-plain
    // file, so each of those reaches read() as a missing key with result::FileNotFound.
    StoreData data;
    ResultCode rc = detail::LoadStore(file, data);
    if (result::Failed(rc)) {
        return rc;
    }
    const KeyData* key = data.FindKey(path);
    if (key == nullptr) {
        return result::FileNotFound;
    }
    return read(*key);
}

} // namespace

bool RegistryKey::HasValue(const std::string& name) const {
    Value ignored;
    // Any failure gives false, not only a missing value: a lock that times out or a file that
    // cannot be read does too.
    return ReadValue(name, ignored) == result::Ok;
}

ResultCode RegistryKey::ReadValue(const std::string& name, Value& out) const {
    return WithKey(m_storeFile, m_path, [&](const KeyData& key) {
        const Value* v = detail::FindValue(key, name);
        if (v == nullptr) {
            return result::FileNotFound;
        }
        out = *v;
        return result::Ok;
    });
}

ResultCode RegistryKey::ReadDWord(const std::string& name, std::uint32_t& out) const {
    Value v;
    ResultCode rc = ReadValue(name, v);
    if (rc != result::Ok) {
        return rc;
    }
    // A String or Binary value under this name gives result::InvalidArgument and leaves out
    // unchanged.
    if (v.type != ValueType::DWord) {
        return result::InvalidArgument;
    }
    out = v.dword;
    return result::Ok;
}

ResultCode RegistryKey::ReadAll(std::vector<Value>& out) const {
    return WithKey(m_storeFile, m_path, [&](const KeyData& key) {
        // The whole vector is replaced, so anything the caller already held in out is lost.
        out = key.values;
        return result::Ok;
    });
}

ResultCode RegistryKey::WriteValue(const std::string& name, const Value& value) {
    // The access check comes before ModifyStore, so a read-only key never takes the exclusive lock
    // and never creates the store's folder.
    if (m_access != Access::FullAccess) {
        return result::AccessDenied;
    }
    // A key deleted by someone else since it was opened comes back, as the registry would
    // refuse; recreating keeps the write rather than losing it.
    return detail::ModifyStore(m_storeFile, [&](StoreData& data) {
        detail::SetValue(data.CreateKey(m_path), name, value);
        return result::Ok;
    });
}

ResultCode RegistryKey::WriteDWord(const std::string& name, std::uint32_t v) {
    return WriteValue(name, Value::DWord(v));
}

ResultCode RegistryKey::WriteString(const std::string& name, const std::string& text) {
    return WriteValue(name, Value::String(text));
}

ResultCode RegistryKey::WriteBinary(const std::string& name,
                                    const std::vector<std::uint8_t>& bytes) {
    return WriteValue(name, Value::Binary(bytes));
}

ResultCode RegistryKey::DeleteValue(const std::string& name) {
    if (m_access != Access::FullAccess) {
        return result::AccessDenied;
    }
    ResultCode rc = detail::ModifyStore(m_storeFile, [&](StoreData& data) {
        KeyData* key = data.FindKey(m_path);
        if (key == nullptr || detail::FindValue(*key, name) == nullptr) {
            // ModifyStore saves only when the change returns result::Ok, so False skips the
            // rewrite and the call below maps it back to Ok.
            return result::False; // nothing to change, nothing to save
        }
        detail::DeleteValue(*key, name);
        return result::Ok;
    });
    return rc == result::False ? result::Ok : rc;
}

RegistryStore::RegistryStore(std::string filePath) : m_file(std::move(filePath)) {}

std::string UserConfigFolder() {
    std::string base;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored: with XDG_CONFIG_HOME=cfg and HOME=/home/a the result
    // is /home/a/.config/PortavidConverter/.
    if (xdg != nullptr && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        if (home == nullptr || home[0] == '\0') {
            const passwd* pw = ::getpwuid(::getuid());
            // With no HOME and no password entry for the user, the folder becomes
            // /tmp/.config/PortavidConverter/.
            home = pw != nullptr ? pw->pw_dir : "/tmp";
        }
        base = std::string(home) + "/.config";
    }
    return base + "/PortavidConverter/";
}

std::string RegistryStore::CurrentUserFile() {
    return UserConfigFolder() + "registry.reg";
}

RegistryStore RegistryStore::CurrentUser() {
    return RegistryStore(CurrentUserFile());
}

bool RegistryStore::KeyExists(const std::string& path) const {
    StoreData data;
    // A lock timeout or a read error also reports the key as missing.
    return result::Succeeded(detail::LoadStore(m_file, data)) && data.KeyExists(path);
}

ResultCode RegistryStore::OpenKey(const std::string& path, Access access, bool create,
                                  std::unique_ptr<RegistryKey>& out) const {
    out.reset();
    std::string normal = detail::NormalizePath(path);
    StoreData data;
    ResultCode rc = detail::LoadStore(m_file, data);
    if (result::Failed(rc)) {
        return rc;
    }
    const KeyData* existing = data.FindKey(normal);
    // A key is treated as missing only when FindKey finds no entry and KeyExists also denies it;
    // only then do create and access matter.
    if (existing == nullptr && !data.KeyExists(normal)) {
        if (!create) {
            return result::FileNotFound;
        }
        if (access != Access::FullAccess) {
            return result::AccessDenied;
        }
        rc = detail::ModifyStore(m_file, [&](StoreData& d) {
            d.CreateKey(normal);
            return result::Ok;
        });
        if (result::Failed(rc)) {
            return rc;
        }
    }
    // A found key keeps the case it was stored with; a new key uses the normalized path that was
    // just created.
    std::string shown = existing != nullptr ? existing->path : normal;
    out.reset(new RegistryKey(m_file, shown, access));
    return result::Ok;
}

ResultCode RegistryStore::DeleteKey(const std::string& path) const {
    ResultCode rc = detail::ModifyStore(m_file, [&](StoreData& data) {
        if (!data.KeyExists(path)) {
            return result::False;
        }
        data.DeleteKey(path);
        return result::Ok;
    });
    // A missing key becomes result::False inside the change, so nothing is saved and the caller
    // still gets result::Ok.
    return rc == result::False ? result::Ok : rc;
}

} // namespace registry
