/*
 * Loads the pictures compiled into the program's Qt resource under ":/pictures/". Every public
 * loader goes through Load, which reads the bytes with FileBytes and decodes ".jpg" names with the
 * JPEG module and everything else as PNG. ResourcePath registers the resource on first use. A
 * missing picture gives empty bytes and a null image, never an error.
 */
#include "program_pictures.h"

#include "platform/jpeg/jpeg_image.h"

#include <QFile>
#include <mutex>

static void InitPictureResources() {
    Q_INIT_RESOURCE(pictures);
}

namespace pictures {
namespace {

QString ResourcePath(std::string_view name) {
    static std::once_flag once;
    // call_once registers the resource exactly once, even when loaders first run on several
    // threads at the same time.
    std::call_once(once, InitPictureResources);
    return QStringLiteral(":/pictures/") +
           QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

// One stem gives the three face names: "play" gives "play.png", "play_down.png" and
// "play_disabled.png".
ButtonFace LoadFace(std::string_view stem) {
    const std::string base(stem);
    return {Load(base + std::string(kFaceSuffixes[0])), Load(base + std::string(kFaceSuffixes[1])),
            Load(base + std::string(kFaceSuffixes[2]))};
}

} // namespace

QByteArray FileBytes(std::string_view name) {
    QFile file(ResourcePath(name));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

QImage Load(std::string_view name) {
    const QByteArray bytes = FileBytes(name);
    if (bytes.isEmpty()) {
        return {};
    }
    // Every skin name ends in ".jpg", so only skins take this path.
    if (name.ends_with(".jpg")) {
        return jpeg::DecodeImage(bytes);
    }
    return QImage::fromData(bytes, "PNG");
}

QImage PhoneSkin(int screenSize) {
    // An out-of-range value, such as -1 or 7, falls back to skin 0 (208 x 176).
    if (screenSize < 0 || screenSize > 3) {
        screenSize = 0;
    }
    return Load(kSkinNames[static_cast<std::size_t>(screenSize)]);
}

ButtonFace ToolFace(Tool tool) {
    // at() throws std::out_of_range for a value outside the name table rather than reading past
    // it.
    return LoadFace(kToolNames.at(static_cast<std::size_t>(tool)));
}

ButtonFace CaptionFace(Caption caption) {
    return LoadFace(kCaptionNames.at(static_cast<std::size_t>(caption)));
}

std::array<QImage, 6> ImageListPlay() {
    const ButtonFace play = ToolFace(Tool::Play);
    const ButtonFace pause = ToolFace(Tool::Pause);
    return {play.normal, play.down, play.disabled, pause.normal, pause.down, pause.disabled};
}

QImage SpeakerPicture() {
    return Load(kSpeaker);
}

QImage MutedSpeakerPicture() {
    return Load(kSpeakerMuted);
}

QImage ProgramPicture() {
    return Load(kProgramIcon);
}

SliderPictures Slider() {
    return {Load(kSliderLeft), Load(kSliderRight), Load(kSliderTrack), Load(kSliderSelection),
            Load(kSliderThumb)};
}

} // namespace pictures
