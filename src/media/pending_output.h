#pragma once

// An output file that appears under its name only when it is complete. The writer fills a
// temporary file in the output's own folder (so the final rename stays on one file system);
// Commit renames it to the final name. A part that fails or is cancelled removes only that
// temporary file: an older file of the same name, or whatever else the name stands for, is never
// touched.
//
// The temporary file has a random name and is locked for as long as this object lives, so that
// a run killed before it could clean up (kill -9, out of memory) leaves a file that the next
// run in that folder recognises as abandoned and removes.

#include "platform/owned_files/owned_file.h"

#include <string>

class PendingOutput {
public:
    // Creates the temporary file beside finalPath, which proves that the folder takes new files,
    // after removing the temporary files that killed runs left in that folder. A final name that
    // exists but is no regular file (a folder, a device, a pipe) or whose link cannot be followed
    // is refused. A link to a regular file is followed: its target is replaced, the link stays.
    // Unless mayReplace, a final name that exists at all (a dangling link too) is refused, here
    // and again on Commit.
    PendingOutput(const std::string& finalPath, bool mayReplace);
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

    // Puts the finished file in place under the final name, replacing an older regular file only
    // when that was allowed. When the name was taken meanwhile and may not be replaced, the
    // finished file is kept under a free name beside it, "name (2).avi" and so on, which Error
    // names. False with Error set when the file did not get its final name; the temporary file
    // is then gone.
    bool Commit();

    // Why creating or committing failed, naming the file; empty otherwise.
    const std::string& Error() const { return m_error; }

private:
    std::string m_finalPath;
    bool m_mayReplace;
    OwnedFile m_temporary;
    std::string m_temporaryPath;
    std::string m_error;
    bool m_committed = false;
};

// Gives the finished file at from the name to without ever replacing a file that is there: an
// atomic no-replace rename where the file system has one, else a hard link and the removal of
// the old name, else a reservation of the name by an exclusive create. 0 on success, else the
// errno (EEXIST when the name is taken).
int PublishWithoutReplacing(const std::string& from, const std::string& to);

// The name an output is written to: a symbolic link is followed (through every link in a chain)
// to the name it points at, once, so that every part of a run lands in the same folder. A name
// that is no link, or a link that cannot be followed, comes back as it is.
std::string ResolvedOutputName(const std::string& name);

// Whether anything at all stands at name, a dangling link included.
bool NameIsTaken(const std::string& name);
