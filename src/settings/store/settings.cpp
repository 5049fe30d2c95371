#include "settings/store/settings.h"

#include "platform/user_texts/format_text.h"
#include "platform/user_texts/user_texts.h"
#include "settings/store/ini_file.h"

#include "platform/registry/registry_store.h"

#include <filesystem>
#include <system_error>

namespace {

std::string g_programFile; // empty: the running executable

const char* const SettingsFileBaseName = "PortavidConverter.ini";

} // namespace

void SetProgramFilePath(const std::string& path) {
    g_programFile = path;
}

std::string ProgramFolder() {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path program =
        g_programFile.empty() ? fs::read_symlink("/proc/self/exe", ec) : fs::path(g_programFile);
    fs::path folder = fs::absolute(program, ec).parent_path();
    std::string text = folder.lexically_normal().string();
    if (text.empty() || text.back() != '/') {
        text += '/';
    }
    return text;
}

namespace {

// The folder the program's own files are found from: AppDir once the settings are loaded.
std::string BaseFolder() {
    return AppDir.empty() ? ProgramFolder() : AppDir;
}

// An installed program lies in PREFIX/bin/ beside the marker that `make install` writes into
// PREFIX/share/portavid/; its folders are then the FHS ones under PREFIX.
std::string PrefixOf(const std::string& folder) {
    namespace fs = std::filesystem;
    const fs::path bin = fs::path(folder).parent_path(); // folder ends in '/'
    if (bin.filename() != "bin") {
        return {};
    }
    const fs::path prefix = bin.parent_path();
    std::error_code ec;
    if (!fs::is_regular_file(prefix / InstalledMarkerPath, ec)) {
        return {};
    }
    std::string text = prefix.string();
    return text.empty() || text.back() != '/' ? text + '/' : text;
}

} // namespace

bool InstalledProgram() {
    return !PrefixOf(BaseFolder()).empty();
}

std::string ProgramDataFolder() {
    const std::string prefix = PrefixOf(BaseFolder());
    return prefix.empty() ? BaseFolder() : prefix + "share/portavid/";
}

std::string ProgramLibraryFolder() {
    const std::string prefix = PrefixOf(BaseFolder());
    return prefix.empty() ? BaseFolder() : prefix + "lib/portavid/";
}

std::string SettingsFolder() {
    // Decided by how the program is installed, never by whether this user may write beside it:
    // root running an installed copy must not leave its settings in the system's folders, and a
    // portable copy on a read-only medium says so when saving rather than saving elsewhere.
    if (!InstalledProgram()) {
        return BaseFolder();
    }
    const std::string folder = registry::UserConfigFolder();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec); // a failure shows when a file is written
    return folder;
}

std::string SettingsFileName() {
    return SettingsFolder() + SettingsFileBaseName;
}

std::int32_t ClampInt(std::int32_t value, std::int32_t low, std::int32_t high) {
    if (value < low) {
        return low;
    }
    if (value > high) {
        return high;
    }
    return value;
}

void DeriveAudioFormat() {
    AudioSampleRate = Quality == 0 ? 22050 : 32000;
    const std::int32_t monoRate = Quality == 0 ? 32 : 48;
    AudioBitRate = Stereo ? monoRate * 2 : monoRate;
}

namespace {

// A value that must lie in [low, high] and otherwise falls back to fallback.
std::int32_t InRangeOr(std::int32_t value, std::int32_t low, std::int32_t high,
                       std::int32_t fallback) {
    return value < low || value > high ? fallback : value;
}

} // namespace

void LoadSettings() {
    AppDir = ProgramFolder();
    const std::string file = SettingsFileName();
    const auto read = [&](const char* section, const char* key, std::int32_t fallback) {
        return ini::ReadProfileInt(file, section, key, fallback);
    };

    AdvancedInterface = read(SectionMain, "AdvancedInterface", 0) != 0;
    AutoPlay = read(SectionMain, "AutoPlay", 0) != 0;
    ScreenSize = static_cast<std::uint8_t>(InRangeOr(read(SectionMain, "ScreenSize", 0), 0, 3, 0));
    MaxFileSize = InRangeOr(read(SectionMain, "MaxFileSize", 250), 1, 9999, 250);
    Codec = static_cast<std::uint8_t>(InRangeOr(read(SectionVideo, "Codec", 0), 0, 1, 0));
    VideoBitRate = ClampInt(read(SectionVideo, BitrateValueName, 400), 100, 2000);
    ReduceFramesThreshold = ClampInt(read(SectionVideo, "ReduceFramesThreshold", 18), 10, 40);
    Stereo = read(SectionAudio, "Stereo", 0) != 0;
    // A quality out of range falls back to low, although a missing key means high.
    Quality = static_cast<std::uint8_t>(InRangeOr(read(SectionAudio, "Quality", 1), 0, 1, 0));
    Volume = InRangeOr(read(SectionAudio, "Volume", 100), 0, 100, 100);
    SoundDelayAtHalfRate = ClampInt(read(SectionVideo, "SoundDelayAtHalfRate", 0), 0, 1000);
    Deinterlace =
        static_cast<std::uint8_t>(InRangeOr(read(SectionVideo, "Deinterlace", 0), 0, 2, 0));
    CropBlackBars = read(SectionVideo, "CropBlackBars", 0) != 0;

    DeriveAudioFormat();
    MovieFrameRate = 0.0;
}

void SaveSettings() {
    const std::string file = SettingsFileName();
    const auto write = [&](const char* section, const char* key, std::int32_t value) {
        if (!ini::WriteProfileString(file, section, key, std::to_string(value))) {
            throw ESettingsWriteError(FormatText(user_text::SettingsNotWritten, file.c_str()));
        }
    };

    write(SectionMain, "AdvancedInterface", AdvancedInterface ? 1 : 0);
    write(SectionMain, "AutoPlay", AutoPlay ? 1 : 0);
    write(SectionMain, "ScreenSize", ScreenSize);
    write(SectionMain, "MaxFileSize", MaxFileSize);
    write(SectionVideo, "Codec", Codec);
    write(SectionVideo, BitrateValueName, VideoBitRate);
    write(SectionVideo, "ReduceFramesThreshold", ReduceFramesThreshold);
    write(SectionAudio, "Stereo", Stereo ? 1 : 0);
    write(SectionAudio, "Quality", Quality);
    write(SectionAudio, "Volume", Volume);
    write(SectionVideo, "Deinterlace", Deinterlace);
    write(SectionVideo, "CropBlackBars", CropBlackBars ? 1 : 0);
}
