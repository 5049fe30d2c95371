#pragma once

// The current user's registry: a per-user store of keys and typed values, kept in one text file
// in the registry editor's format ($XDG_CONFIG_HOME/PortavidConverter/registry.reg, with
// $XDG_CONFIG_HOME defaulting to ~/.config).
//
// Key paths use backslashes ("Software\GNU\XviD"; a leading backslash is allowed and means the
// same). Key paths and value names are matched without regard to case and keep the case they
// were created with. Every write lands in the file at once: the file is re-read, changed,
// written to a temporary file, flushed and renamed over the old one, all under an exclusive lock
// on a lock file beside it, so two processes never lose each other's writes.

#include "platform/result/result_code.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace registry {

// The program's per-user folder, ending in '/': $XDG_CONFIG_HOME/PortavidConverter/ when that
// variable holds an absolute path, otherwise ~/.config/PortavidConverter/. Looked up at each call.
std::string UserConfigFolder();

enum class ValueType { DWord, String, Binary };

struct Value {
    ValueType type = ValueType::DWord;
    std::uint32_t dword = 0;
    std::string text;                // String: the text, without quotes or escapes
    std::vector<std::uint8_t> bytes; // Binary
    std::string name;                // as stored (case kept); empty for the default value

    static Value DWord(std::uint32_t v);
    static Value String(std::string s);
    static Value Binary(std::vector<std::uint8_t> b);
};

enum class Access { ReadOnly, FullAccess };

class RegistryStore;

// An open key. Reads see the file as it is at the moment of the read.
class RegistryKey {
public:
    const std::string& Path() const { return m_path; }
    Access GetAccess() const { return m_access; }

    bool HasValue(const std::string& name) const;
    // result::FileNotFound when the value is missing.
    ResultCode ReadValue(const std::string& name, Value& out) const;
    // result::FileNotFound when missing, result::InvalidArgument when not a 32-bit value.
    ResultCode ReadDWord(const std::string& name, std::uint32_t& out) const;
    // Every value of the key in stored order.
    ResultCode ReadAll(std::vector<Value>& out) const;

    // result::AccessDenied on a key opened read-only; other failures are file errors.
    ResultCode WriteValue(const std::string& name, const Value& value);
    ResultCode WriteDWord(const std::string& name, std::uint32_t v);
    ResultCode WriteString(const std::string& name, const std::string& text);
    ResultCode WriteBinary(const std::string& name, const std::vector<std::uint8_t>& bytes);
    // A missing value is no error.
    ResultCode DeleteValue(const std::string& name);

private:
    friend class RegistryStore;
    RegistryKey(std::string storeFile, std::string path, Access access)
        : m_storeFile(std::move(storeFile)), m_path(std::move(path)), m_access(access) {}

    std::string m_storeFile;
    std::string m_path;
    Access m_access;
};

// Told when a store's lock is held by another process for longer than a moment (lockFile, false),
// and when the wait is given up (lockFile, true): the store is then neither read nor written.
// May be called on any thread (the encoders read their profiles on the render's). Empty: silent.
using LockWaitNotice = std::function<void(const std::string& lockFile, bool givingUp)>;
void SetLockWaitNotice(LockWaitNotice notice);

class RegistryStore {
public:
    // A store kept in the given file (its folder is created when first written).
    explicit RegistryStore(std::string filePath);

    // The current user's store: $XDG_CONFIG_HOME/PortavidConverter/registry.reg, looked up at
    // each call, so a test can point XDG_CONFIG_HOME at a scratch folder.
    static RegistryStore CurrentUser();
    static std::string CurrentUserFile();

    const std::string& FilePath() const { return m_file; }

    bool KeyExists(const std::string& path) const;

    // Opens a key. With create, a missing key (and its parents) is created, which needs
    // FullAccess; without it a missing key gives result::FileNotFound.
    ResultCode OpenKey(const std::string& path, Access access, bool create,
                       std::unique_ptr<RegistryKey>& out) const;

    // Removes a key with all its values and subkeys; a missing key is no error.
    ResultCode DeleteKey(const std::string& path) const;

private:
    std::string m_file;
};

} // namespace registry
