#pragma once

// An output file that appears under its name only when it is complete. The writer fills a
// temporary file in the output's own folder (so the final rename stays on one file system);
// Commit renames it over the final name. A part that fails or is cancelled removes only that
// temporary file: an older file of the same name, or whatever else the name stands for, is never
// touched.

#include <string>

class PendingOutput {
public:
    // Creates the temporary file beside finalPath, which proves that the folder takes new files.
    // A final name that exists but is no regular file (a folder, a device, a pipe) or whose link
    // cannot be followed is refused. A link to a regular file is followed: its target is
    // replaced, the link stays.
    explicit PendingOutput(const std::string& finalPath);
    // Removes the temporary file unless it was committed.
    ~PendingOutput();
    PendingOutput(const PendingOutput&) = delete;
    PendingOutput& operator=(const PendingOutput&) = delete;

    // Whether the temporary file exists; when not, Error says why.
    bool Created() const { return !m_temporaryPath.empty(); }
    // The file for the writer; empty when it could not be created.
    const std::string& TemporaryPath() const { return m_temporaryPath; }

    // The name the file takes on Commit (a link's target when the name was a link).
    const std::string& FinalPath() const { return m_finalPath; }

    // Puts the finished file in place under the final name (replacing an older regular file).
    // False with Error set when that failed; the temporary file is then removed.
    bool Commit();

    // Why creating or committing failed, naming the file; empty otherwise.
    const std::string& Error() const { return m_error; }

private:
    std::string m_finalPath;
    std::string m_temporaryPath;
    std::string m_error;
    bool m_committed = false;
};
