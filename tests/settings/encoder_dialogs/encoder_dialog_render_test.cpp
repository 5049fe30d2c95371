// What the XviD configuration dialog stores reaches a real render: with B-frames switched off in
// the dialog, the rendered video holds none; with the profile as it came, it does.

#include "settings/encoder_dialogs/encoder_config_dialog.h"
#include "settings/encoder_dialogs/register_encoder_dialogs.h"

#include "../../platform/engine/render_helpers.h"
#include "controls/modal.h"
#include "playback/devenum/sys_dev_enum.h"
#include <QApplication>
#include <QCheckBox>
#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace {

// Counts the decoded picture types of the file's video ("I", "P", "B").
std::map<std::string, int> PictureTypes(const std::string& file) {
    // ffprobe prints one line per decoded frame of the first video stream, holding only that
    // frame's picture type.
    const pvtest::CommandResult r = pvtest::RunCommand(
        "ffprobe -v error -select_streams v:0 -show_entries frame=pict_type -of csv=p=0 " +
        pvtest::Quote(file));
    std::map<std::string, int> counts;
    std::istringstream lines(r.output);
    for (std::string line; std::getline(lines, line);) {
        // Empty lines, such as one left by a trailing newline, are not counted.
        if (!line.empty()) {
            ++counts[line];
        }
    }
    return counts;
}

TEST(EncoderDialogRender, BFramesOffInTheDialogGivesARenderWithoutBFrames) {
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    // The configuration dialog is a QDialog, so a QApplication must exist before it opens.
    QApplication app(argc, argv);
    const std::string source = enginetest::Scratch().file("moving.mkv"); // also the registry
    ASSERT_TRUE(pvtest::Ffmpeg("-f lavfi -i testsrc=s=320x240:r=25:d=3 -f lavfi -i "
                               "sine=f=440:r=32000:d=3 -c:v ffv1 -c:a flac " +
                               pvtest::Quote(source)));
    // After registration, ShowFilterPropertyPage opens TEncoderConfigDlg for the encoder.
    RegisterEncoderDialogs();
    const auto xvid = std::make_shared<VideoCompressor>(EncoderKind::Xvid, "XviD", Guid{});
    enginetest::PartSpec part;
    part.source = source;
    part.stop = 3;
    part.threshold = 30;

    for (bool bFrames : {true, false}) {
        SCOPED_TRACE(bFrames ? "B-frames on" : "B-frames off");
        // The answerer plays the user on the modal dialog: it sets use_bvop for this pass and
        // accepts.
        ScopedModalAnswerer user([&](QDialog& dialog) {
            auto& config = dynamic_cast<TEncoderConfigDlg&>(dialog);
            qobject_cast<QCheckBox*>(config.Editor("use_bvop"))->setChecked(bFrames);
            return int(QDialog::Accepted);
        });
        // The dialog writes the profile before the render starts, so the render encodes with the
        // switch just set.
        ASSERT_EQ(ShowFilterPropertyPage(nullptr, xvid, ppVFWCompConfig), result::Ok);
        const std::string out =
            enginetest::Scratch().file(bFrames ? "with_b.avi" : "without_b.avi");
        const enginetest::RenderOutcome r = enginetest::RenderPart(part, out);
        ASSERT_TRUE(r.error.empty()) << r.error;
        std::map<std::string, int> types = PictureTypes(out);
        // Every one of the 75 source frames must come out as I, P or B, whatever the setting.
        EXPECT_EQ(types["I"] + types["P"] + types["B"], 75);
        if (bFrames) {
            EXPECT_GT(types["B"], 0);
        } else {
            EXPECT_EQ(types["B"], 0);
        }
    }
    // Clears the filter dialog handler so that tests run later start without one.
    SetFilterDialogHandler({});
}

} // namespace
