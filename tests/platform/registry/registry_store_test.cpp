/*
 * Tests RegistryStore, which keeps registry keys and typed values in one text file in the
 * registry-editor format, and the RegistryKey handles it opens. A key is opened through the store
 * with an access mode and a create flag. Writes go through the key and can be read at once by a
 * second store over the same path. Key and value names compare without regard to case, and a name
 * keeps its first spelling. The tests also cover a store file that is missing, garbled, oversized
 * or not a plain file, the per-user location, and two processes writing at once.
 */
#include "platform/registry/registry_store.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace registry;

namespace {

// Each test gets a fresh temporary folder. The store file lies two folders down and does not exist
// until something is written.
struct RegistryStoreTest : ::testing::Test {
    pvtest::TempDir dir;
    RegistryStore store{dir.file("cfg/PortavidConverter/registry.reg")};
};

// Key paths ignore case and may start with a backslash or not: the writer opens with a backslash
// and mixed case, and the reader opens with neither.
TEST_F(RegistryStoreTest, ValuesRoundTripWithTypesAndCaseInsensitiveNames) {
    std::unique_ptr<RegistryKey> key;
    ASSERT_EQ(
        store.OpenKey("\\Software\\DivXNetworks\\DivX4Windows", Access::FullAccess, true, key),
        result::Ok);
    EXPECT_EQ(key->WriteDWord("Bitrate", 780000), result::Ok);
    EXPECT_EQ(key->WriteString("Log File Name", "c:\\divx.log \"q\""), result::Ok);
    EXPECT_EQ(key->WriteBinary("Intra quant matrix", std::vector<std::uint8_t>(64, 0xab)),
              result::Ok);
    EXPECT_EQ(key->WriteDWord("bitrate", 500000), result::Ok); // same value, other spelling

    // A second store object over the same file sees everything, as another process would.
    RegistryStore again(store.FilePath());
    std::unique_ptr<RegistryKey> reader;
    ASSERT_EQ(
        again.OpenKey("software\\divxnetworks\\divx4windows", Access::ReadOnly, false, reader),
        result::Ok);
    std::uint32_t rate = 0;
    // BITRATE finds the value written as Bitrate and then overwritten as bitrate, so it reads
    // 500000, the later write.
    EXPECT_EQ(reader->ReadDWord("BITRATE", rate), result::Ok);
    EXPECT_EQ(rate, 500000u);
    Value v;
    ASSERT_EQ(reader->ReadValue("log file name", v), result::Ok);
    EXPECT_EQ(v.type, ValueType::String);
    EXPECT_EQ(v.text, "c:\\divx.log \"q\"");
    ASSERT_EQ(reader->ReadValue("Intra quant matrix", v), result::Ok);
    EXPECT_EQ(v.bytes, std::vector<std::uint8_t>(64, 0xab));
    std::vector<Value> all;
    ASSERT_EQ(reader->ReadAll(all), result::Ok);
    // There are three values, not four, because the two spellings of the bitrate share one entry.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].name, "Bitrate"); // first spelling kept
    // Reading a value as the wrong type gives InvalidArgument, and an unknown name gives
    // FileNotFound. Any write through a read-only key gives AccessDenied.
    EXPECT_EQ(reader->ReadDWord("Log File Name", rate), result::InvalidArgument);
    EXPECT_EQ(reader->ReadDWord("missing", rate), result::FileNotFound);
    EXPECT_EQ(reader->WriteDWord("x", 1), result::AccessDenied);

    // The file is a registry file and no temporary file is left beside it.
    std::string text = pvtest::ReadFileBytes(store.FilePath());
    // rfind with start 0 can only match at position 0, so this checks that the file begins with
    // the header line.
    EXPECT_EQ(text.rfind("Windows Registry Editor Version 5.00\n", 0), 0u);
    // 0007a120 is 500000 written as eight hex digits: the last value written, stored under its
    // first spelling.
    EXPECT_NE(text.find("\"Bitrate\"=dword:0007a120"), std::string::npos);
    for (const auto& entry :
         std::filesystem::directory_iterator(dir.path() / "cfg/PortavidConverter")) {
        std::string name = entry.path().filename().string();
        // A lock file beside the store is allowed. Any other file, such as a leftover from
        // writing, fails and is named in the message.
        EXPECT_TRUE(name == "registry.reg" || name == "registry.reg.lock") << name;
    }
}

TEST_F(RegistryStoreTest, KeysOpenCreateAndDelete) {
    std::unique_ptr<RegistryKey> key;
    EXPECT_EQ(store.OpenKey("Software\\GNU\\XviD", Access::ReadOnly, false, key),
              result::FileNotFound);
    EXPECT_EQ(key, nullptr);
    // Asking to create a key with read-only access is refused before anything is made.
    EXPECT_EQ(store.OpenKey("Software\\GNU\\XviD", Access::ReadOnly, true, key),
              result::AccessDenied);
    EXPECT_FALSE(std::filesystem::exists(store.FilePath())); // reading creates nothing

    ASSERT_EQ(store.OpenKey("Software\\GNU\\XviD", Access::FullAccess, true, key), result::Ok);
    // Creating a deep key makes its parents too. Paths match by whole segments, so Software\GN
    // does not count as a prefix of Software\GNU.
    EXPECT_TRUE(store.KeyExists("\\Software\\GNU"));
    EXPECT_TRUE(store.KeyExists("software\\gnu\\xvid"));
    EXPECT_FALSE(store.KeyExists("Software\\GN"));
    EXPECT_EQ(key->WriteDWord("bitrate", 700), result::Ok);
    // DeleteValue also ignores case in value names.
    EXPECT_EQ(key->DeleteValue("BitRate"), result::Ok);
    EXPECT_FALSE(key->HasValue("bitrate"));
    EXPECT_EQ(key->DeleteValue("bitrate"), result::Ok); // already gone: no error

    // Deleting a key takes its subkeys with it. Deleting a key that is already gone is not an
    // error.
    EXPECT_EQ(store.DeleteKey("Software\\GNU"), result::Ok);
    EXPECT_FALSE(store.KeyExists("Software\\GNU\\XviD"));
    EXPECT_EQ(store.DeleteKey("Software\\GNU"), result::Ok);
}

// A file that does not parse reads as an empty store. The first write saves the old content under
// the same name plus .bad and then writes a new file.
TEST_F(RegistryStoreTest, AnUnreadableStoreReadsEmptyAndIsKeptBeforeItIsReplaced) {
    std::filesystem::create_directories(std::filesystem::path(store.FilePath()).parent_path());
    pvtest::WriteFileBytes(store.FilePath(), "not a registry file\n");
    EXPECT_FALSE(store.KeyExists("Software"));
    std::unique_ptr<RegistryKey> key;
    ASSERT_EQ(store.OpenKey("Software\\GNU\\XviD", Access::FullAccess, true, key), result::Ok);
    ASSERT_EQ(key->WriteDWord("bitrate", 5), result::Ok);
    EXPECT_EQ(pvtest::ReadFileBytes(store.FilePath() + ".bad"), "not a registry file\n");
    std::uint32_t v = 0;
    EXPECT_EQ(key->ReadDWord("bitrate", v), result::Ok);
    EXPECT_EQ(v, 5u);
}

TEST_F(RegistryStoreTest, AStoreThatIsNoPlainFileOfSaneSizeReadsEmptyAndIsNeverReplaced) {
    namespace fs = std::filesystem;
    const std::string file = store.FilePath();
    fs::create_directories(fs::path(file).parent_path());
    // The header and key are valid, but a value is padded with 5 << 20 = 5,242,880 bytes, so only
    // the file's size makes it unusable.
    const std::string big = "Windows Registry Editor Version 5.00\n\n"
                            "[HKEY_CURRENT_USER\\Software\\GNU\\XviD]\n"
                            "\"pad\"=\"" +
                            std::string(5 << 20, 'x') + "\"\n";
    // Each case turns the store path into something other than a plain file of usable size. After
    // the store calls, it checks that the path is still what was made.
    struct Case {
        const char* name;
        std::function<void()> make;
        std::function<bool()> unchanged;
    } cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
         [&] { return fs::is_fifo(file); }},
        {"a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", file); },
         [&] { return fs::is_symlink(file) && fs::read_symlink(file) == "/dev/zero"; }},
        {"a folder", [&] { fs::create_directory(file); }, [&] { return fs::is_directory(file); }},
        {"a file of 5 MB", [&] { pvtest::WriteFileBytes(file, big); },
         [&] { return pvtest::ReadFileBytes(file) == big; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        EXPECT_FALSE(store.KeyExists("Software\\GNU\\XviD"));
        std::unique_ptr<RegistryKey> key;
        EXPECT_EQ(store.OpenKey("Software\\GNU\\XviD", Access::ReadOnly, false, key),
                  result::FileNotFound);
        // Only a failure is required here, since the reason can differ from case to case.
        EXPECT_TRUE(
            result::Failed(store.OpenKey("Software\\GNU\\XviD", Access::FullAccess, true, key)));
        EXPECT_TRUE(c.unchanged());
        std::error_code ec;
        // Removing with an error code means a failed removal does not throw. The path must be free
        // for the next case.
        fs::remove(file, ec);
    }
}

// An absolute XDG_CONFIG_HOME is used as the config folder. A relative one is ignored, and the
// file then falls under .config in the home folder.
TEST_F(RegistryStoreTest, CurrentUserFollowsXdgConfigHome) {
    std::string old = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    setenv("XDG_CONFIG_HOME", dir.path().c_str(), 1);
    EXPECT_EQ(RegistryStore::CurrentUserFile(), dir.file("PortavidConverter/registry.reg"));
    setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    EXPECT_NE(RegistryStore::CurrentUserFile().find("/.config/PortavidConverter/registry.reg"),
              std::string::npos);
    // The old value is put back, and an empty old value is treated as unset.
    if (old.empty()) {
        unsetenv("XDG_CONFIG_HOME");
    } else {
        setenv("XDG_CONFIG_HOME", old.c_str(), 1);
    }
}

// Two forked children each write 40 distinct values to one key through their copy of the same
// store. All 80 must be there afterwards, so no write may drop what the other process wrote in the
// meantime.
TEST_F(RegistryStoreTest, TwoProcessesWritingAtOnceLoseNothing) {
    constexpr int kWrites = 40;
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            std::unique_ptr<RegistryKey> key;
            if (store.OpenKey("Software\\Race", Access::FullAccess, true, key) != result::Ok) {
                // _exit ends the child without running exit handlers. Exit codes 1 and 2 tell
                // whether opening the key or a write failed.
                _exit(1);
            }
            for (int i = 0; i < kWrites; ++i) {
                if (key->WriteDWord("p" + std::to_string(c) + "_" + std::to_string(i), i) !=
                    result::Ok) {
                    _exit(2);
                }
            }
            _exit(0);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        // A child counts as passed only if it ended normally with code 0.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::unique_ptr<RegistryKey> key;
    ASSERT_EQ(store.OpenKey("Software\\Race", Access::ReadOnly, false, key), result::Ok);
    std::vector<Value> all;
    ASSERT_EQ(key->ReadAll(all), result::Ok);
    EXPECT_EQ(all.size(), 2u * kWrites);
}

} // namespace
