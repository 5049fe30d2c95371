#pragma once

// The working state of the main window: what source is open, which stretch of it is selected,
// how it is divided into parts and how the part being converted is doing. A plain object that
// the main window owns; every field starts zero, false or empty, but for the stream indexes of
// the chosen tracks, which start at -1 (none chosen).

#include "platform/engine/render_position.h"
#include "platform/probe/source_tracks.h"

#include <cstdint>
#include <string>
#include <vector>

// Codes of ConversionState.
namespace conversion_state {
constexpr std::uint8_t Preparing = 0;
constexpr std::uint8_t Rendering = 1;
constexpr std::uint8_t PostProcessing = 2;
constexpr std::uint8_t Complete = 3;
constexpr std::uint8_t Failed = 4;
constexpr std::uint8_t Cancelled = 5;     // the user asked to stop (or the render reported it)
constexpr std::uint8_t WindowClosing = 6; // the window was asked to close during a run
} // namespace conversion_state

// Codes of SourceKind.
namespace source_kind {
constexpr std::uint8_t None = 0;
constexpr std::uint8_t AudioOnly = 1;
constexpr std::uint8_t VideoOnly = 2;
constexpr std::uint8_t VideoAndAudio = 3;
} // namespace source_kind

struct MainState {
    std::string SourceFileName;      // full path of the open source; empty when none
    std::uint8_t SourceKind = 0;     // source_kind codes
    double ClipDuration = 0.0;       // seconds, the longest stream; 0 when unknown
    std::string ClipDurationText;    // ClipDuration as FormatHms text
    std::int32_t SourceChannels = 0; // channels of the source's sound; 0 when none or unknown
    SourceTracks Tracks;             // every track of the source, as listed for the user
    std::int32_t SoundStream = -1;   // stream index of the chosen sound; -1: the source's default
    std::int32_t SubtitleStream = -1; // stream index of the subtitles to burn in; -1: none
    std::string SubtitleFile;         // or a subtitle file to burn in; empty: none
    std::int32_t OutputWidth = 0;    // pixels, from ScreenSize
    std::int32_t OutputHeight = 0;
    double SelectionStart = 0.0;  // seconds; 0 = from the beginning
    double SelectionEnd = 0.0;    // seconds; 0 = not set, meaning the end of the clip
    std::int32_t PartCount = 0;   // 0 = the selection as one piece; 1..4 = the entire clip in parts
                                  // (one per chapter when SplitByChapters)
    std::vector<double> ChapterStarts; // seconds; the source's chapters (a DVD title), else empty
    bool SplitByChapters = false;      // the parts are the chapters rather than equal stretches
    std::int32_t CurrentPart = 0; // 1-based, during a run
    std::uint8_t ConversionState = 0;         // conversion_state codes
    std::string TempAviFileName;              // the intermediate AVI the pipelines render into
    std::int32_t RenderLengthMs = 0;          // length of the render in progress
    IRenderPosition* RenderSeeking = nullptr; // not owned; set only while a part renders
    double RenderShare = 0.0; // share of a part's progress that the render stands for
    // Whether the running part may replace a file that has its output's name: only one that was
    // there when the run started, and only when the user agreed to replace it.
    bool OutputMayBeReplaced = false;
};

// "Complete", "Error" or "Aborted by user" for 3, 4 and 5; empty for any other code.
std::string StatusTextOf(std::uint8_t code);
