/*
 * Definitions of the process-wide values declared in the settings header. Each starts at zero,
 * false or empty until LoadSettings fills it, and the section and key names are shared with the
 * codec configuration.
 */
#include "settings/store/settings.h"

bool AdvancedInterface = false;
bool AutoPlay = false;
std::uint8_t ScreenSize = 0;
// Zero only until LoadSettings runs, which keeps it within 1..9999.
std::int32_t MaxFileSize = 0;
std::uint8_t Codec = 0;
std::int32_t VideoBitRate = 0;
std::int32_t ReduceFramesThreshold = 0;
bool Stereo = false;
std::uint8_t Quality = 0;
std::int32_t Volume = 0;
std::int32_t SoundDelayAtHalfRate = 0;
std::uint8_t Deinterlace = 0;
bool CropBlackBars = false;

std::int32_t AudioSampleRate = 0;
std::int32_t AudioBitRate = 0;
double MovieFrameRate = 0.0;
std::string AppDir;

const char* const SectionMain = "Main";
const char* const SectionVideo = "Video";
const char* const SectionAudio = "Audio";
const char* const BitrateValueName = "bitrate";
const char* const TwoPassBitrateValueName = "use_2pass_bitrate";
