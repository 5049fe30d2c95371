/*
 * Implements the shared test helpers: a scratch folder made by mkdtemp and removed recursively,
 * shell commands run through popen with their combined output captured, shell quoting, and folders
 * found through environment variables. ffmpeg failures and unset variables are non-fatal gtest
 * failures, so the test goes on and the caller checks the returned value.
 */
#include "test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace pvtest {

namespace fs = std::filesystem;

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "pvtest-XXXXXX").string();
    // mkdtemp fills in the six Xs in place, which is why the pattern is a writable std::string.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    m_path = pattern;
}

TempDir::~TempDir() {
    // Every error is swallowed so the destructor never throws; a failed permission change or
    // removal just leaves files behind.
    std::error_code ignored;
    // Tests may leave read-only folders behind; make them writable so they can be removed.
    for (auto it = fs::recursive_directory_iterator(m_path, ignored);
         it != fs::recursive_directory_iterator(); it.increment(ignored)) {
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(m_path, ignored);
}

CommandResult RunCommand(const std::string& commandLine) {
    CommandResult result;
    // Standard error is folded into the pipe so output holds both streams.
    FILE* pipe = ::popen((commandLine + " 2>&1").c_str(), "r");
    if (pipe == nullptr) {
        return result;
    }
    std::array<char, 4096> buffer{};
    size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        result.output.append(buffer.data(), n);
    }
    const int status = ::pclose(pipe);
    // A command ended by a signal gives -1 instead of an exit code; a failed popen leaves the
    // default -1 with empty output.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

std::string Quote(const std::string& word) {
    std::string quoted = "'";
    for (char c : word) {
        if (c == '\'') {
            // A quote inside the word closes the quoted run, adds an escaped quote and reopens it,
            // so it's becomes 'it'\''s'.
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

bool Ffmpeg(const std::string& arguments) {
    const CommandResult r =
        RunCommand("ffmpeg -nostdin -hide_banner -loglevel error -y " + arguments);
    EXPECT_EQ(r.exitCode, 0) << "ffmpeg " << arguments << "\n" << r.output;
    return r.exitCode == 0;
}

static fs::path FromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    // An empty value counts as unset, and the empty path returned makes the callers' joined paths
    // relative to the working folder.
    if (value == nullptr || *value == '\0') {
        ADD_FAILURE() << name << " is not set; run the tests through ctest";
        return {};
    }
    return value;
}

fs::path BinDir() {
    return FromEnvironment("PV_BIN_DIR");
}
fs::path SourceDir() {
    return FromEnvironment("PV_SOURCE_DIR");
}
fs::path SharedMedia(const std::string& name) {
    return FromEnvironment("PV_SHARED_MEDIA_DIR") / name;
}

std::string MissingSharedMedia(std::initializer_list<std::string> names) {
    for (const std::string& name : names) {
        const fs::path sample = SharedMedia(name);
        std::error_code ec;
        // The error_code form keeps an unreadable path from throwing; any such error counts as
        // missing.
        if (!fs::is_regular_file(sample, ec)) {
            return "the shared sample media are not beside the project (" + sample.string() +
                   " is missing)";
        }
    }
    return {};
}

std::string ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

} // namespace pvtest
