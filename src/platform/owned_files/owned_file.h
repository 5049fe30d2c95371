#pragma once

// A file that belongs to this process: created under a name that no other file has (a random
// part, exclusive create, retried), and held by an flock that the kernel releases however the
// process ends (kill -9, a crash, the out-of-memory killer). A later run tells a file whose owner
// has ended by taking that lock, and removes it; process ids decide nothing, since a later
// process may get the same id (other PID namespaces, wrap-around).

#include <string>
#include <vector>

class OwnedFile {
public:
    OwnedFile() = default;
    // Creates "<folder>/<prefix><random><suffix>" (folder empty: the working folder) and locks
    // it. Created() tells whether it worked; Errno() why not.
    OwnedFile(const std::string& folder, const std::string& prefix, const std::string& suffix);
    // Lets go of the lock; the file stays (its owner removes or renames it first).
    ~OwnedFile();
    OwnedFile(OwnedFile&& other) noexcept;
    OwnedFile& operator=(OwnedFile&& other) noexcept;
    OwnedFile(const OwnedFile&) = delete;
    OwnedFile& operator=(const OwnedFile&) = delete;

    bool Created() const { return m_fd >= 0; }
    int Errno() const { return m_errno; }
    const std::string& Path() const { return m_path; }
    // The path without the suffix: the name that companion files share.
    const std::string& Stem() const { return m_stem; }

private:
    void Release();

    int m_fd = -1;
    int m_errno = 0;
    std::string m_path;
    std::string m_stem;
};

// Removes in folder every file named "<prefix>...<suffix>" whose owner has ended (its lock is
// free), with the files of the same stem that end in one of companionSuffixes. A file that is
// not a regular one, or is still locked, is left alone. Returns how many files were removed.
int RemoveAbandonedFiles(const std::string& folder, const std::string& prefix,
                         const std::string& suffix,
                         const std::vector<std::string>& companionSuffixes = {});

// Whether name is "<prefix>...<suffix>" with something in between.
bool NameHasForm(const std::string& name, const std::string& prefix, const std::string& suffix);
