// Draws every picture of the program into a folder, with a Qt resource list naming them.
// Run by the build: pv_assetgen <output folder>.

#include "faces.h"
#include "picture_names.h"
#include "platform/jpeg/jpeg_image.h"
#include "skins.h"
#include "small_pictures.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QStringList>
#include <QTextStream>
#include <cstdio>

namespace {

// JPEG quality passed to the encoder for the phone skins.
constexpr int kSkinQuality = 90;

// Writes pictures into one folder and keeps the name of each one written, in order, so the
// resource list names only files that were saved.
class Writer {
public:
    explicit Writer(QString folder) : m_folder(std::move(folder)) {}

    bool Png(std::string_view name, const QImage& image) {
        return Keep(name, image.save(Path(name), "PNG"));
    }

    bool Jpeg(std::string_view name, const QImage& image) {
        QString error;
        const QByteArray bytes = jpeg::EncodeImage(image, kSkinQuality, &error);
        QFile file(Path(name));
        // Empty encoder output counts as a failure, as does a short write; the encoder's error
        // text is not printed.
        const bool ok = !bytes.isEmpty() && file.open(QIODevice::WriteOnly) &&
                        file.write(bytes) == bytes.size();
        return Keep(name, ok);
    }

    // Meant to run after every picture, because it lists only the names recorded so far.
    bool ResourceList() {
        QFile file(m_folder + QStringLiteral("/pictures.qrc"));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
            return false;
        }
        QTextStream out(&file);
        out << "<RCC>\n  <qresource prefix=\"/pictures\">\n";
        for (const QString& name : m_names) {
            out << "    <file>" << name << "</file>\n";
        }
        out << "  </qresource>\n</RCC>\n";
        return out.status() == QTextStream::Ok;
    }

private:
    QString Path(std::string_view name) const {
        return m_folder + '/' + QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    }

    // On failure the path goes to stderr and the name is not recorded.
    bool Keep(std::string_view name, bool ok) {
        if (!ok) {
            std::fprintf(stderr, "pv_assetgen: cannot write %s\n",
                         Path(name).toLocal8Bit().constData());
            return false;
        }
        m_names << QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
        return true;
    }

    QString m_folder;
    QStringList m_names;
};

bool WriteFace(Writer& writer, std::string_view stem, const gen::Face& face) {
    const QImage* images[3] = {&face.normal, &face.down, &face.disabled};
    bool ok = true;
    for (int i = 0; i < 3; ++i) {
        const std::string name = std::string(stem) + std::string(pictures::kFaceSuffixes[i]);
        // The write comes before && ok, so one failure does not skip the rest.
        ok = writer.Png(name, *images[i]) && ok;
    }
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    // Must be set before QGuiApplication is built, because the platform plugin is picked then; a
    // value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen"); // drawing needs no display
    }
    QGuiApplication app(argc, argv);
    // Exit code 2 means wrong usage; 1 means a folder or file could not be written.
    if (argc != 2) {
        std::fprintf(stderr, "usage: pv_assetgen <output folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "pv_assetgen: cannot create %s\n", argv[1]);
        return 1;
    }
    Writer writer(folder);
    bool ok = true;
    // The four skins, indices 0..3 as PhoneSkin takes them.
    for (int i = 0; i < 4; ++i) {
        ok = writer.Jpeg(pictures::kSkinNames[i], gen::PhoneSkin(i)) && ok;
    }
    for (int i = 0; i < pictures::kToolCount; ++i) {
        ok = WriteFace(writer, pictures::kToolNames[i], gen::ToolFace(pictures::Tool(i))) && ok;
    }
    for (int i = 0; i < pictures::kCaptionCount; ++i) {
        const auto text = pictures::kCaptionTexts[i];
        const QString caption = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        ok = WriteFace(writer, pictures::kCaptionNames[i], gen::CaptionFace(caption)) && ok;
    }
    ok = writer.Png(pictures::kSpeaker, gen::Speaker(false)) && ok;
    ok = writer.Png(pictures::kSpeakerMuted, gen::Speaker(true)) && ok;
    ok = writer.Png(pictures::kProgramIcon, gen::ProgramIcon()) && ok;
    // One square icon per size, named stem + size + ".png".
    for (int size : pictures::kDesktopIconSizes) {
        const std::string name =
            std::string(pictures::kDesktopIconStem) + std::to_string(size) + ".png";
        ok = writer.Png(name, gen::ProgramIconSquare(size)) && ok;
    }
    ok = writer.Png(pictures::kSliderLeft, gen::SliderCorner(true)) && ok;
    ok = writer.Png(pictures::kSliderRight, gen::SliderCorner(false)) && ok;
    ok = writer.Png(pictures::kSliderTrack, gen::SliderTrack(false)) && ok;
    ok = writer.Png(pictures::kSliderSelection, gen::SliderTrack(true)) && ok;
    ok = writer.Png(pictures::kSliderThumb, gen::SliderThumb()) && ok;
    // Written last, so it names every picture saved before it.
    ok = writer.ResourceList() && ok;
    return ok ? 0 : 1;
}
