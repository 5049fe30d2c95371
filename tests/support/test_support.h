#pragma once

// Small helpers shared by the test suites: a private scratch folder, running the independent
// tools (ffmpeg, ffprobe, gst-launch-1.0, mplayer) and locating the program and sample media.

#include <filesystem>
#include <initializer_list>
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

// The program folder (build/bin) and the project sources, from the environment that CTest sets.
std::filesystem::path BinDir();
std::filesystem::path SourceDir();

// A sample made by other programs, in the shared media folder beside the project
// (../shared/media; the build passes its place in PV_SHARED_MEDIA_DIR). A bare clone has none,
// so every test that reads one starts with PV_SKIP_WITHOUT_SHARED_MEDIA.
std::filesystem::path SharedMedia(const std::string& name);
// Empty when every named sample is there, else the reason to skip, naming the first missing one.
std::string MissingSharedMedia(std::initializer_list<std::string> names);

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);

} // namespace pvtest

// Skips the current test, with its reason, unless every named shared sample is there.
#define PV_SKIP_WITHOUT_SHARED_MEDIA(...)                                                          \
    if (const std::string pvMissingSamples = pvtest::MissingSharedMedia({__VA_ARGS__});            \
        !pvMissingSamples.empty())                                                                 \
    GTEST_SKIP() << pvMissingSamples
