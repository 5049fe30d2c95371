#pragma once

// Small helpers shared by the test suites: a private scratch folder, running the independent
// tools (ffmpeg, ffprobe, gst-launch-1.0, mplayer) and locating the program and sample media.

#include <filesystem>
#include <string>

namespace pvtest {

// A fresh folder under the system temporary folder, removed with everything in it on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::string file(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

struct CommandResult {
    int exitCode = -1;
    std::string output; // standard output and standard error together
};

// Runs a shell command line; the caller quotes its arguments (see Quote).
CommandResult RunCommand(const std::string& commandLine);

// Single-quotes a word for the shell.
std::string Quote(const std::string& word);

// Runs "ffmpeg -nostdin -hide_banner -loglevel error -y <arguments>" and fails the current test
// (returning false) when it does not succeed.
bool Ffmpeg(const std::string& arguments);

// The program folder (build/bin), the project sources and ../shared/media, from the environment
// that CTest sets.
std::filesystem::path BinDir();
std::filesystem::path SourceDir();
std::filesystem::path SharedMedia(const std::string& name);

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);

} // namespace pvtest
