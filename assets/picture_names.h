#pragma once

// The program's pictures: their names (the files the generator writes and the resource holds),
// sizes and the geometry the windows rely on. Shared by the generator and the loader.

#include <QRect>
#include <QRgb>
#include <QSize>
#include <array>
#include <string_view>

namespace pictures {

// The windows' background colour, and the colour that marks the outside of a button face.
inline constexpr QRgb kWindowColor = 0xffe3dfe0; // red 227, green 223, blue 224
inline constexpr QRgb kTransparentKey = 0xffff00ff;

// Phone skins, by the ScreenSize setting (0..3): 630 x 370 JPEG pictures whose screen opening
// lies exactly at the video window's bounds.
inline constexpr QSize kSkinSize{630, 370};
inline constexpr std::array<std::string_view, 4> kSkinNames = {
    "skin_208x176.jpg", "skin_416x352.jpg", "skin_320x240.jpg", "skin_208x208.jpg"};
inline constexpr std::array<QRect, 4> kSkinScreens = {
    QRect(248, 86, 208, 176), QRect(155, 9, 416, 352), QRect(221, 59, 320, 240),
    QRect(291, 63, 208, 208)};

// 23 x 23 tool buttons.
enum class Tool {
    OpenVideo,
    OpenAudio,
    VideoMode,
    AudioMode,
    AdvancedInterface,
    Play,
    Pause,
    Stop,
    CancelConversion,
    SelectAll,
    SplitTo2,
    SplitTo3,
    SplitTo4,
};
inline constexpr int kToolCount = 13;
inline constexpr QSize kToolSize{23, 23};
inline constexpr std::array<std::string_view, kToolCount> kToolNames = {
    "open_video", "open_audio", "video_mode", "audio_mode",        "advanced_interface",
    "play",       "pause",      "stop",       "cancel_conversion", "select_all",
    "split_2",    "split_3",    "split_4"};

// 96 x 25 buttons with a caption.
enum class Caption { SetStart, SetEnd, Start, Ok, Cancel, Options };
inline constexpr int kCaptionCount = 6;
inline constexpr QSize kCaptionSize{96, 25};
inline constexpr std::array<std::string_view, kCaptionCount> kCaptionNames = {
    "set_start", "set_end", "start", "ok", "cancel", "options"};
inline constexpr std::array<std::string_view, kCaptionCount> kCaptionTexts = {
    "Set Start", "Set End", "Start", "OK", "Cancel", "Options"};

// The three pictures of a button face, as file-name endings.
enum class FaceState { Normal, Down, Disabled };
inline constexpr std::array<std::string_view, 3> kFaceSuffixes = {".png", "_down.png",
                                                                  "_disabled.png"};

// Single pictures.
inline constexpr std::string_view kSpeaker = "speaker.png";
inline constexpr std::string_view kSpeakerMuted = "speaker_muted.png";
inline constexpr QSize kSpeakerSize{15, 21};
inline constexpr std::string_view kProgramIcon = "program_icon.png";
inline constexpr QSize kProgramIconSize{64, 58};
// The program's icon for the desktop's icon theme, square, at the theme's usual sizes:
// "portavid_<size>.png".
inline constexpr std::array<int, 8> kDesktopIconSizes = {16, 22, 24, 32, 48, 64, 128, 256};
inline constexpr std::string_view kDesktopIconStem = "portavid_";

// The slider parts of the volume slider and the position bar (track 7 high, thumb 8 x 16).
inline constexpr std::string_view kSliderLeft = "slider_left.png";
inline constexpr std::string_view kSliderRight = "slider_right.png";
inline constexpr std::string_view kSliderTrack = "slider_track.png";
inline constexpr std::string_view kSliderSelection = "slider_selection.png";
inline constexpr std::string_view kSliderThumb = "slider_thumb.png";
inline constexpr int kSliderTrackHeight = 7;
inline constexpr QSize kSliderThumbSize{8, 16};
inline constexpr QSize kSliderCornerSize{5, 7};

} // namespace pictures
