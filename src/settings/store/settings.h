#pragma once

// The user's remembered choices: process-wide values read once at start-up from
// PortavidConverter.ini (beside a portable program, in the user's folder for an installed one;
// see SettingsFolder) and written back whenever a choice changes.

#include <cstdint>
#include <stdexcept>
#include <string>

// Stored values, in the order they are read and written.
extern bool AdvancedInterface;
extern bool AutoPlay;
extern std::uint8_t ScreenSize;   // 0 = 208x176, 1 = 416x352, 2 = 320x240, 3 = 208x208
extern std::int32_t MaxFileSize;  // megabytes
extern std::uint8_t Codec;        // 0 = XviD, 1 = DivX
extern std::int32_t VideoBitRate; // kbit/s
extern std::int32_t ReduceFramesThreshold;
extern bool Stereo;
extern std::uint8_t Quality; // 0 = 22050 Hz, 1 = 32000 Hz
extern std::int32_t Volume;  // percent
extern std::uint8_t Deinterlace; // 0 = when the source is interlaced, 1 = always, 2 = never
extern bool CropBlackBars;       // cut black bars burnt into the source away

// Milliseconds by which the sound follows the picture in an output whose frame rate was halved
// ("Video" section, "SoundDelayAtHalfRate", 0..1000, default 0: in sync). Only for a player
// that shows the pictures of such files late; read, and never written back by SaveSettings, so
// that it stays as the user set it.
extern std::int32_t SoundDelayAtHalfRate;

// Derived from Quality and Stereo by DeriveAudioFormat; never stored.
extern std::int32_t AudioSampleRate; // Hz
extern std::int32_t AudioBitRate;    // kbit/s

// Frame rate of the open movie's video stream; 0 when none is known. Never stored.
extern double MovieFrameRate;

// The program's own folder, a full path ending in '/'.
extern std::string AppDir;

// Constant texts shared with the codec configuration.
extern const char* const SectionMain;
extern const char* const SectionVideo;
extern const char* const SectionAudio;
extern const char* const BitrateValueName;        // "bitrate"
extern const char* const TwoPassBitrateValueName; // "use_2pass_bitrate"

// Raised by SaveSettings when a value cannot be written: "Unable to write to <settings file>".
class ESettingsWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Computes AppDir, reads the stored values from the settings file applying each value's
// loading rule, derives the audio format and clears MovieFrameRate. Never reports anything: a
// missing or unreadable file gives the defaults.
void LoadSettings();

// Writes all stored values as they stand, one after the other, each landing in the file at
// once. Raises ESettingsWriteError at the first value that cannot be written; the values before
// it stay written. Needs AppDir (LoadSettings).
void SaveSettings();

// AudioSampleRate and AudioBitRate from Quality and Stereo.
void DeriveAudioFormat();

// low when value < low, else high when value > high, else value.
std::int32_t ClampInt(std::int32_t value, std::int32_t low, std::int32_t high);

// The marker that `make install` writes (the list of what it installed), relative to the prefix.
inline constexpr char InstalledMarkerPath[] = "share/portavid/installed";

// Whether the program is installed: it lies in PREFIX/bin/ and PREFIX/share/portavid/installed
// exists. Otherwise it runs from its build folder (or a copy of it) and is portable.
bool InstalledProgram();

// Where the program keeps the files it writes for itself: for an installed program the user's
// folder $XDG_CONFIG_HOME/PortavidConverter/ (default ~/.config), which is created for it; for a
// portable one AppDir, beside the program. Ends in '/'.
std::string SettingsFolder();

// Where the program's read-only files lie: the help page, pictures and translations in
// PREFIX/share/portavid/ and lame_enc.so in PREFIX/lib/portavid/ when installed, else beside
// the program. Both end in '/'.
std::string ProgramDataFolder();
std::string ProgramLibraryFolder();

// SettingsFolder() + "PortavidConverter.ini".
std::string SettingsFileName();

// The program file whose folder becomes AppDir. By default the running executable as the kernel
// reports it (/proc/self/exe), which is right however the program was started (through PATH, a
// relative path or a link). Tests point it at a file in a folder of their own; an empty path
// returns to the default.
void SetProgramFilePath(const std::string& path);

// The folder of the program file as a full path ending in '/'.
std::string ProgramFolder();
