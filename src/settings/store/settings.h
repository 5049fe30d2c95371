#pragma once

// The user's remembered choices: process-wide values read once at start-up from
// PortavidConverter.ini beside the program and written back whenever a choice changes.

#include <cstdint>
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
