#pragma once

// The arithmetic of a conversion plan: clock texts, part file names, the stretch of the source
// each part covers, the part sequence of a split, the video bit rate that fits a part into the
// maximum file size, the sound layout, the frame-rate rule and the output frame size. Reads the
// process-wide settings values; needs no window and no media service.

#include "conversion/planner/main_state.h"

#include <cstdint>
#include <string>
#include <vector>

// Milliseconds as "h:mm:ss" (hours unlimited); the remainder below a second is dropped.
std::string FormatHms(std::int32_t milliseconds);

// The output name of part k: "_k" put before the extension (the text from the last '.' after
// the last '/'), or appended when there is none. Part 1 uses the name itself, so callers only
// ask for k >= 2.
std::string PartFileName(const std::string& name, int k);

// The video bit rate in kbit/s that fits a part of the given whole seconds, together with its
// sound, into MaxFileSize; at least 10. A part shorter than one second is budgeted as one second.
std::int32_t FitBitRate(std::int32_t seconds);

// The stretch of the source a part renders, in media seconds; it occupies [0, Length] of the
// output. Start is at least 0.1, Stop is the selection end plus one second.
struct MediaRange {
    double Start = 0.0;
    double Stop = 0.0;
    double Length = 0.0;
};
MediaRange MediaRangeOf(double selectionStart, double selectionEnd);

// Before a run: an unset selection end becomes the clip's end. Returns true when the run covers
// the whole clip (start 0 as well), in which case the time panels are to be cleared.
bool CompleteSelectionForRun(MainState& state);

// Before part k >= 2 of a split: the selection moves on to the next equal part, starting one
// second after the previous end; the last part ends at ClipDuration.
void SelectNextPart(MainState& state, int k);

// The chapters a split by chapters makes parts of: the source's chapter starts, leaving out
// those less than a second after the previous one or within the clip's last second (a part
// lasts at least a second, as equal parts do).
std::vector<double> ChapterPartStarts(const MainState& state);
// The selection of chapter part k (1-based) of the source's chapter parts: from the chapter's
// start to the next one's (the end of the clip for the last).
void SelectChapterPart(MainState& state, int k);

// The number of parts a run converts: PartCount for a split into 2..4, else 1.
int PartsOfRun(const MainState& state);

// Whether every part of a split covers some of the clip. Each part after the first starts one
// second after the previous one ends, so the last one starts inside the clip only when the parts
// are longer than a second. Always true when the run is no split.
bool SplitFitsClip(const MainState& state);

// The output files of a run: the chosen name, then the name of each further part of a split.
std::vector<std::string> OutputNamesOfRun(const MainState& state, const std::string& chosen);

// How the sound of a part is rendered (16-bit PCM) and then encoded to MP3.
struct AudioLayout {
    std::int32_t Channels = 1;
    bool StereoFlag = false;
    std::int32_t Mp3BitRate = 0; // kbit/s
    std::int32_t SampleRate = 0; // Hz
    std::int32_t BitsPerSample = 16;
    std::int32_t BlockAlign = 0;
    std::int32_t AvgBytesPerSec = 0;
};
// From the source's channel count and the settings Stereo, AudioBitRate, AudioSampleRate.
AudioLayout AudioLayoutOf(std::int32_t sourceChannels);

// The output frame rate for a proposed (source) frame rate: halved when above
// ReduceFramesThreshold.
double OutputFrameRate(double proposed);
bool ReducesFrameRate(double proposed);

// The output frame size of a phone screen index (ScreenSize); an unknown index gives the first.
struct FrameSize {
    std::int32_t Width = 0;
    std::int32_t Height = 0;
};
FrameSize OutputFrameSizeOf(int screenSize);
