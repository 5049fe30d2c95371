// The window with a DVD: opening its folder or image shows the list of its titles with the main
// film chosen, the chosen title opens as one source with its chapters, a VOB file of a title set
// offers its whole title, and an encrypted disc is refused in a box. Every dialog is answered
// here; the window runs offscreen.

#include "app/gui/application.h"
#include "app/gui/main_form.h"
#include "controls/image_button.h"
#include "controls/modal.h"
#include "platform/dvd/dvd_source.h"
#include "platform/player/player.h"
#include "playback/graph/filter_graph.h"
#include "settings/store/settings.h"

#include "dvd_maker.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QTest>

#include <filesystem>
#include <functional>

namespace fs = std::filesystem;
using namespace pvtest;

namespace {

// One authored disc serves the whole suite. Each test gets a fresh program folder and a fresh
// window, shown offscreen.
class DvdWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_disc = new TempDir;
        ::setenv("XDG_CONFIG_HOME", s_disc->path().c_str(), 1);
        static int argc = 1;
        static char name[] = "dvd-window-tests";
        static char* argv[] = {name, nullptr};
        // Created once and never deleted, so there is one application for the whole process.
        static auto* app = new PortavidApplication(argc, argv);
        (void)app;
        player::SetAudioOutputs("null");
        // Authored once for all tests; when authoring fails, SetUp skips each test instead of
        // failing it.
        s_made = MakeDvd(s_disc->file("disc"), true);
    }
    static void TearDownTestSuite() {
        delete s_disc;
        s_disc = nullptr;
    }
    void SetUp() override {
        if (!s_made) {
            GTEST_SKIP() << "the test disc could not be authored";
        }
        fs::create_directory(dir.path() / "app");
        // The program file lies in a fresh per-test folder, so the folders derived from it belong
        // to this test alone.
        SetProgramFilePath((dir.path() / "app" / "portavid").string());
        form = std::make_unique<TMainForm>();
        form->show();
        // Waits until the window is really shown before a test drives it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }
    void TearDown() override {
        form.reset();
        SetProgramFilePath("");
    }
    // MakeDvd lays the disc out as a DVD folder and an ISO image side by side.
    static std::string Folder() { return s_disc->file("disc") + "/DVD"; }
    static std::string Iso() { return s_disc->file("disc") + "/dvd.iso"; }

    TempDir dir;
    std::unique_ptr<TMainForm> form;
    static inline TempDir* s_disc = nullptr;
    static inline bool s_made = false;
};

// The title list as shown, with the row that is chosen when it appears.
struct TitleList {
    QStringList rows;
    // Stays -1 unless the dialog with the list was actually seen.
    int chosen = -1;
};

TEST_F(DvdWindowTest, AFolderOrImageShowsItsTitlesWithTheMainFilmChosen) {
    // The folder, the IFO file inside it and the image must all lead to the same title list.
    for (const std::string& path : {Folder(), Folder() + "/VIDEO_TS/VIDEO_TS.IFO", Iso()}) {
        TitleList shown;
        // The answerer reads pick by reference, so setting it later changes how the next list is
        // answered.
        int pick = -1; // keep the chosen row
        ScopedModalAnswerer answer([&](QDialog& dialog) {
            auto* list = dialog.findChild<QListWidget*>(QStringLiteral("DvdTitleList"));
            EXPECT_NE(list, nullptr);
            // A missing list is rejected, so the test goes on to fail on its checks instead of
            // stopping at a null pointer.
            if (list == nullptr) {
                return int(QDialog::Rejected);
            }
            for (int i = 0; i < list->count(); ++i) {
                shown.rows.append(list->item(i)->text());
            }
            shown.chosen = list->currentRow();
            if (pick >= 0) {
                list->setCurrentRow(pick);
            }
            return int(QDialog::Accepted);
        });
        form->OpenSource(path, true);
        EXPECT_EQ(shown.rows, (QStringList{"Title 1: 0:00:03, 2 chapters, 16:9, English, French",
                                           "Title 2: 0:00:12, 4 chapters, 16:9, English, French"}))
            << path;
        // Row 1 is title 2, the 12-second one, taken as the main film over the 3-second title 1.
        EXPECT_EQ(shown.chosen, 1);
        const auto title = dvd::ParseTitleSourceName(form->State.SourceFileName);
        ASSERT_TRUE(title) << form->State.SourceFileName;
        EXPECT_EQ(title->title, 2);
        EXPECT_NEAR(form->State.ClipDuration, kDvdMainSeconds, 0.3);
        EXPECT_EQ(form->State.ChapterStarts.size(), 4u);
        EXPECT_TRUE(form->ConvertVideoBtn->isEnabled());
        EXPECT_TRUE(form->MenuSplitByChapters->isEnabled());
        // The preview plays the title.
        EXPECT_NEAR(form->FilterGraphPlay->GetDuration() / 1000.0, kDvdMainSeconds, 0.5);

        // Choosing title 1 in the list opens it instead.
        pick = 0;
        form->OpenSource(path, true);
        // TitleSourceName of the disc root and title number is the name the window keeps for a
        // title it opened.
        EXPECT_EQ(form->State.SourceFileName, dvd::TitleSourceName({*dvd::FindDvdRoot(path), 1}));
        EXPECT_NEAR(form->State.ClipDuration, kDvdShortSeconds, 0.3);
    }
}

TEST_F(DvdWindowTest, SplitByChaptersSelectsTheFirstChapterAndSaysHowManyParts) {
    ScopedModalAnswerer answer([](QDialog&) { return int(QDialog::Accepted); });
    form->OpenSource(Folder(), true);
    form->MenuSplitByChapters->trigger();
    EXPECT_TRUE(form->State.SplitByChapters);
    EXPECT_EQ(form->State.PartCount, 4);
    EXPECT_EQ(form->State.SelectionStart, 0.0);
    // The first part runs up to one second before the second chapter starts.
    EXPECT_NEAR(form->State.SelectionEnd, form->State.ChapterStarts[1] - 1.0, 1e-9);
    EXPECT_EQ(form->StatusPanels[0]->text(),
              "Split entire clip for conversion to 4 parts, one per chapter");
    // An ordinary split ends the split by chapters.
    form->SetStartBtn->OnClick();
    EXPECT_FALSE(form->State.SplitByChapters);
}

TEST_F(DvdWindowTest, CancellingTheTitleListKeepsWhatWasOpen) {
    {
        ScopedModalAnswerer answer([](QDialog&) { return int(QDialog::Accepted); });
        form->OpenSource(Iso(), true);
    }
    const std::string before = form->State.SourceFileName;
    ScopedModalAnswerer answer([](QDialog&) { return int(QDialog::Rejected); });
    form->OpenSource(Folder(), true);
    EXPECT_EQ(form->State.SourceFileName, before);
}

TEST_F(DvdWindowTest, AVobOfATitleSetOffersItsWholeTitle) {
    const std::string vob = Folder() + "/VIDEO_TS/VTS_01_1.VOB";
    // Both answers are tried on the same window, one after the other.
    for (const auto button : {QMessageBox::Yes, QMessageBox::No}) {
        QString question;
        ScopedModalAnswerer answer([&](QDialog& dialog) {
            auto* box = qobject_cast<QMessageBox*>(&dialog);
            EXPECT_NE(box, nullptr);
            question = box ? box->text() : QString();
            return int(button);
        });
        form->OpenSource(vob, true);
        EXPECT_EQ(question.toStdString(), "VTS_01_1.VOB is part of title 2 of a DVD (0:00:12). "
                                          "Open the whole title instead of this file alone?");
        if (button == QMessageBox::Yes) {
            EXPECT_EQ(form->State.SourceFileName,
                      dvd::TitleSourceName({*dvd::FindDvdRoot(Folder()), 2}));
            EXPECT_NEAR(form->State.ClipDuration, kDvdMainSeconds, 0.3);
        } else {
            EXPECT_EQ(form->State.SourceFileName, vob);
            // Opened as a plain file, it has no chapters, so splitting by chapters stays off.
            EXPECT_TRUE(form->State.ChapterStarts.empty());
            EXPECT_FALSE(form->MenuSplitByChapters->isEnabled());
        }
    }
}

TEST_F(DvdWindowTest, AnEncryptedDiscIsRefusedInABox) {
    const fs::path copy = dir.path() / "disc";
    // The folder is copied, so the suite's disc stays unchanged for the other tests.
    fs::copy(Folder(), copy, fs::copy_options::recursive);
    for (const auto& entry : fs::directory_iterator(copy / "VIDEO_TS")) {
        if (entry.path().extension() != ".VOB") {
            continue;
        }
        std::string bytes = ReadFileBytes(entry.path().string());
        // Walks whole 2048-byte sectors; a shorter tail at the end of a file is left alone.
        for (size_t at = 0; at + 2048 <= bytes.size(); at += 2048) {
            const auto b = [&](size_t i) { return static_cast<unsigned char>(bytes[at + i]); };
            // Each sector that passes this test on its header bytes gets one bit set in byte 20,
            // and the rewritten copy is what the window must refuse.
            if (b(17) != 0xBB && b(14) == 0 && b(15) == 0 && b(16) == 1 && (b(20) & 0xC0) == 0x80) {
                bytes[at + 20] = static_cast<char>(b(20) | 0x10);
            }
        }
        WriteFileBytes(entry.path().string(), bytes);
    }
    QStringList boxes;
    // Message boxes are counted and confirmed; any other dialog is accepted without being counted.
    ScopedModalAnswerer answer([&](QDialog& dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
            boxes.append(box->text());
            return int(QMessageBox::Ok);
        }
        return int(QDialog::Accepted);
    });
    form->OpenSource(copy.string(), true);
    // Exactly one box: a refusal shown twice, or not at all, fails here.
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains("is encrypted. Portavid Converter reads unencrypted DVDs"))
        << boxes[0].toStdString();
    // After the refusal nothing is open and converting stays disabled.
    EXPECT_TRUE(form->State.SourceFileName.empty());
    EXPECT_FALSE(form->ConvertVideoBtn->isEnabled());
}

} // namespace
