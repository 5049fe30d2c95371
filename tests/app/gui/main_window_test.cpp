// The program's main window as a user drives it: every click goes through the application's event
// dispatch (so an error it raises reaches the error display), every dialog is answered here, and
// every file the window writes is read back by ffprobe.

#include "app/gui/application.h"
#include "app/gui/main_form.h"
#include "clip_maker.h"
#include "controls/image_button.h"
#include "controls/modal.h"
#include "output_checks.h"
#include "platform/encoders/video_compressor.h"
#include "platform/player/player.h"
#include "platform/user_texts/tell_user.h"
#include "playback/graph/filter_graph.h"
#include "playback/trackbar/zelk_track_bar.h"
#include "playback/video_window/video_window.h"
#include "playback_test_support.h"
#include "program_pictures.h"
#include "settings/store/settings.h"
#include "test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <regex>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace pvtest;

namespace {

struct ShownBox {
    QString title;
    QString text;
    QMessageBox::Icon icon;
};

// Answers every dialog: message boxes are recorded and confirmed, file dialogs get the next
// prepared file (or are cancelled when none is left).
class DialogAnswers {
public:
    std::vector<ShownBox> boxes;
    std::deque<std::string> files;
    bool sayYes = true; // the answer to a question
    int fileDialogs = 0;
    QString lastFolder; // where the last file dialog started

private:
    int Answer(QDialog& dialog) {
        if (auto* box = qobject_cast<QMessageBox*>(&dialog)) {
            boxes.push_back({box->windowTitle(), box->text(), box->icon()});
            if (box->standardButtons().testFlag(QMessageBox::Yes)) {
                return sayYes ? QMessageBox::Yes : QMessageBox::No;
            }
            return QMessageBox::Ok;
        }
        if (auto* fileDialog = qobject_cast<QFileDialog*>(&dialog)) {
            ++fileDialogs;
            lastFolder = fileDialog->directory().absolutePath();
            if (this->files.empty()) {
                return QDialog::Rejected;
            }
            fileDialog->selectFile(QString::fromStdString(this->files.front()));
            this->files.pop_front();
            return QDialog::Accepted;
        }
        ADD_FAILURE() << "unexpected dialog " << dialog.metaObject()->className();
        return QDialog::Rejected;
    }
    ScopedModalAnswerer m_scope{[this](QDialog& dialog) { return Answer(dialog); }};
};

// Takes the place of the desktop's "open" for file addresses.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    void Open(const QUrl& url) { urls.append(url); }
};

// Files dropped on the window as the desktop delivers them: the drag enters, then it drops.
void DropOn(QWidget* window, const std::vector<std::string>& files) {
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& file : files) {
        urls.append(QUrl::fromLocalFile(QString::fromStdString(file)));
    }
    data.setUrls(urls);
    QDragEnterEvent enter(QPoint(300, 200), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(window, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent event(QPointF(300, 200), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(window, &event);
}

void Click(QWidget* widget) {
    ASSERT_TRUE(widget->isVisible());
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
}

// A click from inside the run's event processing, once the condition holds.
void ClickWhen(QWidget* widget, std::function<bool()> condition) {
    auto* poll = new QTimer(widget);
    QObject::connect(poll, &QTimer::timeout, widget, [=] {
        if (condition()) {
            poll->stop();
            poll->deleteLater();
            Click(widget);
        }
    });
    poll->start(20);
}

class MainWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_config = new TempDir;
        // Per-user files (the dialogs' folders, the encoders' registry) go to a scratch folder;
        // set before the application exists, which reads it once.
        ::setenv("XDG_CONFIG_HOME", s_config->path().c_str(), 1);
        static int argc = 1;
        static char name[] = "main-window-tests";
        static char* argv[] = {name, nullptr};
        static auto* app = new PortavidApplication(argc, argv);
        (void)app;
        player::SetAudioOutputs("null");
    }

    MainWindowTest() {
        // The program folder: its settings file, and the MP3 encoder module beside it.
        fs::create_directory(dir.path() / "app");
        fs::create_symlink(BinDir() / "lame_enc.so", dir.path() / "app" / "lame_enc.so");
        SetProgramFilePath((dir.path() / "app" / "portavid").string());
    }
    ~MainWindowTest() override {
        form.reset();
        SetProgramFilePath("");
    }

    std::string IniFile() const { return (dir.path() / "app" / "PortavidConverter.ini").string(); }

    TMainForm& Start() {
        MainFormHooks hooks;
        hooks.terminate = [this] { ++terminations; };
        hooks.showPreferences = [this] { return preferences ? preferences() : false; };
        hooks.showCodecNotFound = [this] { ++codecDialogs; };
        form = std::make_unique<TMainForm>(hooks);
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        return *form;
    }

    std::string Clip(const std::string& name,
                     ClipSpec shape = {.seconds = 2, .width = 160, .height = 120}) {
        const std::string path = dir.file(name);
        EXPECT_TRUE(MakeClip(path, shape));
        return path;
    }
    std::string SoundClip(const std::string& name, double seconds = 2) {
        return Clip(name, {.seconds = seconds, .video = false, .extension = "mp3"});
    }

    void OpenWith(TImageButton* button, const std::string& path) {
        answers.files.push_back(path);
        Click(button);
    }

    std::string Panel(int i) const {
        return form->StatusPanels[static_cast<std::size_t>(i)]->text().toStdString();
    }
    // The Play face (pictures 0..2, hint "Play"), else the Pause face (3..5, "Pause").
    bool ShowsPlayFace() const {
        const bool play = form->PlayPauseBtn->NoneBitmap() == form->ImageListPlay[0];
        EXPECT_EQ(form->PlayPauseBtn->NoneBitmap(), form->ImageListPlay[play ? 0 : 3]);
        EXPECT_EQ(form->PlayPauseBtn->toolTip(), play ? "Play" : "Pause");
        return play;
    }

    TempDir dir;
    DialogAnswers answers;
    std::function<bool()> preferences;
    int terminations = 0;
    int codecDialogs = 0;
    std::unique_ptr<TMainForm> form;
    static inline TempDir* s_config = nullptr;
};

TEST_F(MainWindowTest, StartsWithTheSavedSkinAndLevelWithoutRewritingTheSettings) {
    const struct {
        int screenSize;
        bool advanced;
        QRect video;
    } cases[] = {{0, false, {248, 86, 208, 176}},
                 {1, true, {155, 9, 416, 352}},
                 {2, false, {221, 59, 320, 240}},
                 {3, true, {291, 63, 208, 208}},
                 {7, false, {248, 86, 208, 176}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screenSize);
        const std::string ini = "[Main]\nScreenSize=" + std::to_string(c.screenSize) +
                                "\nAdvancedInterface=" + (c.advanced ? "1" : "0") + "\n";
        WriteFileBytes(IniFile(), ini);
        Start();
        EXPECT_EQ(form->centralWidget()->size(), QSize(629, 500));
        EXPECT_EQ(form->VideoWindowEx->geometry(), c.video);
        EXPECT_EQ(form->State.OutputWidth, c.video.width());
        EXPECT_EQ(form->State.OutputHeight, c.video.height());
        EXPECT_EQ(form->PhoneImage->pixmap().toImage().convertToFormat(QImage::Format_RGB32),
                  pictures::PhoneSkin(c.screenSize).convertToFormat(QImage::Format_RGB32));
        for (TImageButton* split :
             {form->SelectAllBtn, form->SplitTo2Btn, form->SplitTo3Btn, form->SplitTo4Btn}) {
            EXPECT_EQ(split->isVisible(), c.advanced);
        }
        EXPECT_EQ(ReadFileBytes(IniFile()), ini);
    }
    // Switching the level by the button saves at once; the menu item switches back.
    Click(form->AdvancedInterfaceBtn);
    EXPECT_TRUE(form->SplitTo4Btn->isVisible());
    EXPECT_NE(ReadFileBytes(IniFile()).find("AdvancedInterface=1"), std::string::npos);
    form->MenuAdvancedInterface->trigger();
    EXPECT_FALSE(form->SplitTo4Btn->isVisible());
    EXPECT_NE(ReadFileBytes(IniFile()).find("AdvancedInterface=0"), std::string::npos);
}

// Deinterlacing starts checked (when needed) and crop unchecked; each click is remembered at
// once and the preview follows the deinterlacing choice.
TEST_F(MainWindowTest, PictureStepItemsAreRememberedAndReachThePreview) {
    Start();
    ASSERT_TRUE(form->MenuDeinterlace->isCheckable() && form->MenuCropBlackBars->isCheckable());
    EXPECT_TRUE(form->MenuDeinterlace->isChecked());
    EXPECT_FALSE(form->MenuCropBlackBars->isChecked());
    EXPECT_TRUE(form->FilterGraphPlay->Deinterlacing());
    form->MenuDeinterlace->trigger();
    form->MenuCropBlackBars->trigger();
    EXPECT_FALSE(form->FilterGraphPlay->Deinterlacing());
    const std::string ini = ReadFileBytes(IniFile());
    EXPECT_NE(ini.find("Deinterlace=2"), std::string::npos) << ini;
    EXPECT_NE(ini.find("CropBlackBars=1"), std::string::npos) << ini;
    EXPECT_EQ(Deinterlace, 2);
    EXPECT_TRUE(CropBlackBars);
    form->MenuDeinterlace->trigger();
    EXPECT_EQ(Deinterlace, 0);
    EXPECT_TRUE(form->FilterGraphPlay->Deinterlacing());
}

TEST_F(MainWindowTest, MenusCarryExactlyTheirCaptionsAndNothingCanBeConvertedAtStart) {
    Start();
    std::vector<std::string> captions;
    for (QAction* menu : form->menuBar()->actions()) {
        std::string line = menu->text().toStdString() + ":";
        for (QAction* item : menu->menu()->actions()) {
            line += " " + (item->isSeparator() ? std::string("-") : item->text().toStdString());
        }
        captions.push_back(line);
    }
    EXPECT_EQ(captions, (std::vector<std::string>{
                            "&File: Open Video ... Open Audio ... - E&xit",
                            "&View: Simple / Advanced Interface",
                            "&Play: Play / Pause Stop",
                            "&Options: Switch to video convertion (avi) Switch to audio "
                            "convertion (mp3) Sound track Subtitles - Deinterlace Crop black bars - "
                            "Preferences",
                            "&Tools: Set Start Set End Split by Chapters - Start Conversion",
                            "&Help: Help - &About...",
                        }));
    EXPECT_EQ(form->windowTitle(), "Portavid Converter");
    EXPECT_EQ(form->ApplicationTitle(), "PortavidConverter");
    EXPECT_FALSE(form->ConvertVideoBtn->isEnabled());
    EXPECT_FALSE(form->ConvertAudioBtn->isEnabled());
    EXPECT_TRUE(form->ConvertVideoBtn->Down());
    EXPECT_FALSE(form->CancelConversionBtn->isEnabled());
    // Nothing to choose before a source is open.
    EXPECT_FALSE(form->SoundTrackMenu->isEnabled());
    EXPECT_FALSE(form->SubtitlesMenu->isEnabled());
    EXPECT_EQ(form->StatusPanels[0]->width(), 390);
    EXPECT_EQ(form->StatusPanels[1]->width(), 120);

    // The audio item with no sound to convert only moves the check marks.
    form->MenuConvertToAudio->trigger();
    EXPECT_TRUE(form->MenuConvertToAudio->isChecked());
    EXPECT_FALSE(form->MenuConvertToVideo->isChecked());
    EXPECT_TRUE(form->ConvertVideoBtn->Down());

    Click(form->StartConversionBtn);
    ASSERT_EQ(answers.boxes.size(), 1u);
    EXPECT_EQ(answers.boxes[0].title, "Portavid Converter");
    EXPECT_EQ(answers.boxes[0].text, "You have to open video or audio file first");
    EXPECT_EQ(answers.fileDialogs, 0);

    // Help opens the page in the program folder.
    UrlCatcher catcher;
    QDesktopServices::setUrlHandler("file", &catcher, "Open");
    form->Help2->trigger();
    QDesktopServices::unsetUrlHandler("file");
    EXPECT_EQ(catcher.urls, QList<QUrl>{QUrl::fromLocalFile(
                                QString::fromStdString(AppDir + "Help_Converter.htm"))});
}

TEST_F(MainWindowTest, OpensAClipAsVideoAndASoundAsAudioByButtonOrArgument) {
    const std::string clip = Clip("clip.avi", {.seconds = 3.5, .width = 160, .height = 120});
    const std::string sound = SoundClip("tone.mp3", 2.5);
    Start();
    const struct {
        std::string path;
        TImageButton* button; // none: the program's argument
        std::uint8_t kind;
        bool videoDown;
        bool videoEnabled;
        bool audioEnabled;
        int maximum;
    } cases[] = {{clip, form->OpenVideoFileBtn, 3, true, true, true, 3},
                 {sound, form->OpenAudioFileBtn, 1, false, false, true, 2},
                 {clip, nullptr, 3, true, true, true, 3},
                 {sound, nullptr, 1, false, false, true, 2},
                 // Opened as the other kind: the mode follows the command, the buttons the file.
                 {sound, form->OpenVideoFileBtn, 1, true, false, true, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + (c.button ? " by button" : " as argument"));
        if (c.button != nullptr) {
            OpenWith(c.button, c.path);
        } else {
            form->OpenFromCommandLine(c.path);
        }
        EXPECT_EQ(form->State.SourceFileName, c.path);
        EXPECT_EQ(form->State.SourceKind, c.kind);
        EXPECT_EQ(form->ConvertVideoBtn->Down(), c.videoDown);
        EXPECT_EQ(form->ConvertAudioBtn->Down(), !c.videoDown);
        EXPECT_EQ(form->MenuConvertToVideo->isChecked(), c.videoDown);
        EXPECT_EQ(form->MenuConvertToAudio->isChecked(), !c.videoDown);
        EXPECT_EQ(form->ConvertVideoBtn->isEnabled(), c.videoEnabled);
        EXPECT_EQ(form->MenuConvertToVideo->isEnabled(), c.videoEnabled);
        EXPECT_EQ(form->ConvertAudioBtn->isEnabled(), c.audioEnabled);
        EXPECT_EQ(form->DSTrackBar->Max(), c.maximum);
        EXPECT_EQ(form->DSTrackBar->Position(), 0);
        EXPECT_EQ(form->VideoWindowEx->FilterGraph(),
                  c.kind == 3 ? form->FilterGraphPlay : nullptr);
        EXPECT_EQ(form->FilterGraphPlay->GetState(), gsStopped);
        EXPECT_TRUE(ShowsPlayFace());
    }
    // A cancelled dialog leaves everything as it was; it started in the folder used last, which
    // is remembered for the user, not in the program folder.
    Click(form->OpenAudioFileBtn);
    EXPECT_EQ(form->State.SourceFileName, sound);
    EXPECT_TRUE(form->FilterGraphPlay->Active());
    EXPECT_EQ(answers.lastFolder.toStdString(), dir.path().string());
    EXPECT_TRUE(fs::exists(s_config->path() / "PortavidConverter" / "folders.ini"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "app"), {}), 1); // lame_enc.so
    EXPECT_TRUE(answers.boxes.empty());
}

// The Open dialog run for real: a name typed with the completion list showing and confirmed with
// Enter opens the file, and nothing of the dialog stays over the window.
TEST_F(MainWindowTest, ATypedNameConfirmedWithEnterLeavesNoPopupStanding) {
    const std::string clip = Clip("clip.avi");
    Clip("clipper.avi");
    Start();
    bool listShown = false;
    ScopedModalAnswerer person([&](QDialog& dialog) {
        QTimer::singleShot(0, &dialog, [&] {
            auto* edit = dialog.findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(edit, nullptr);
            edit->setFocus();
            QTest::keyClicks(edit, QString::fromStdString(dir.path().string() + "/cli"));
            listShown = WaitUntil([] { return QApplication::activePopupWidget() != nullptr; });
            QTest::keyClicks(edit, "p.avi");
            // Keys go where the desktop sends them: to the open list, else to the box.
            QWidget* target = QApplication::activePopupWidget();
            QTest::keyClick(target != nullptr ? target : edit, Qt::Key_Return);
            if (dialog.isVisible()) {
                QTest::keyClick(edit, Qt::Key_Return);
            }
        });
        return dialog.exec();
    });
    Click(form->OpenVideoFileBtn);
    EXPECT_EQ(form->State.SourceFileName, clip);
    EXPECT_TRUE(listShown) << "the completion list never showed; the check proves little";
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    for (QWidget* top : QApplication::topLevelWidgets()) {
        EXPECT_FALSE(top->isVisible() && top->windowType() == Qt::Popup)
            << top->metaObject()->className();
    }
}

TEST_F(MainWindowTest, PlaysToTheEndAndAFailedOpenLeavesAPlayableFace) {
    const std::string clip = Clip("short.avi", {.seconds = 3, .width = 160, .height = 120});
    Start();
    OpenWith(form->OpenVideoFileBtn, clip);
    Click(form->PlayPauseBtn);
    EXPECT_EQ(form->FilterGraphPlay->GetState(), gsPlaying);
    EXPECT_FALSE(ShowsPlayFace());
    // While it plays, the time label follows the position bar's clock (a busy machine may skip
    // a tick, so the label is awaited rather than read at the end).
    EXPECT_TRUE(WaitUntil([&] { return form->TimeLabel->text().contains(" / 0:00:03"); }));
    ASSERT_TRUE(WaitUntil([&] { return ShowsPlayFace(); }));
    EXPECT_EQ(form->FilterGraphPlay->GetState(), gsStopped);
    EXPECT_EQ(form->FilterGraphPlay->GetPosition(), 0);
    EXPECT_EQ(form->DSTrackBar->Position(), 0);

    // A file the player cannot open: one error box, then Play ends where it began.
    const std::string notes = dir.file("notes.avi");
    WriteFileBytes(notes, "Plain notes, not a movie.\n");
    OpenWith(form->OpenVideoFileBtn, notes);
    ASSERT_EQ(answers.boxes.size(), 1u);
    EXPECT_EQ(answers.boxes[0].title, "Portavid Converter");
    EXPECT_EQ(answers.boxes[0].icon, QMessageBox::Critical);
    EXPECT_TRUE(answers.boxes[0].text.endsWith(")."));
    Click(form->PlayPauseBtn);
    EXPECT_TRUE(WaitUntil([&] { return ShowsPlayFace(); }));
    SpinEventLoop(200);
    EXPECT_TRUE(ShowsPlayFace());
    EXPECT_NE(form->FilterGraphPlay->GetState(), gsPlaying);
    EXPECT_EQ(answers.boxes.size(), 1u);
}

TEST_F(MainWindowTest, DraggingThePausedPreviewSeeksOnceTheThumbRests) {
    const std::string clip = Clip("ten.avi", {.seconds = 10, .width = 160, .height = 120});
    Start();
    OpenWith(form->OpenVideoFileBtn, clip);
    Click(form->PlayPauseBtn);
    Click(form->PlayPauseBtn);
    ASSERT_EQ(form->FilterGraphPlay->GetState(), gsPaused);
    TZelkTrackBar* bar = form->DSTrackBar;
    // Pressed and dragged, never released: the bar itself seeks only on release.
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(20, 12));
    for (int x = 40; x <= 280; x += 20) {
        QTest::mouseMove(bar, QPoint(x, 12));
    }
    EXPECT_EQ(form->TrackChanges.TrackChangeCount, 14);
    EXPECT_EQ(form->TrackChanges.TrackChangeHandled, 14);
    EXPECT_TRUE(form->TrackBarChgTimer->isActive());
    // Moved away behind the bar's back: the timer's own seek must bring the picture back.
    form->FilterGraphPlay->SetPosition(0);
    ASSERT_TRUE(WaitUntil([&] { return !form->TrackBarChgTimer->isActive(); }, 3000));
    std::shared_ptr<IMediaSeeking> seeking;
    ASSERT_EQ(form->FilterGraphPlay->QueryInterface(seeking), result::Ok);
    std::int64_t stop = 0;
    std::int64_t current = 0;
    seeking->GetStopPosition(stop);
    seeking->GetCurrentPosition(current);
    EXPECT_GT(bar->Position(), 3);
    // Once the player has carried the seek out, it reports the time of the frame it landed on,
    // which may lie up to a frame before the bar's time.
    const auto target =
        static_cast<std::int64_t>(static_cast<double>(stop) * bar->Position() / bar->Max());
    EXPECT_NEAR(static_cast<double>(current), static_cast<double>(target), 0.05 * 1e7);
    EXPECT_EQ(form->FilterGraphPlay->GetState(), gsPaused);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(280, 12));
}

TEST_F(MainWindowTest, MuteHoldsAcrossOpeningAndTheSliderWhileMutedChangesNothing) {
    const std::string clip = Clip("clip.avi");
    Start();
    OpenWith(form->OpenVideoFileBtn, clip);
    const double full = form->FilterGraphPlay->OutputVolume();
    EXPECT_GT(full, 0);
    Click(form->SoundMuteImage);
    EXPECT_TRUE(form->Muted);
    EXPECT_EQ(form->FilterGraphPlay->OutputVolume(), 0);
    OpenWith(form->OpenAudioFileBtn, clip);
    EXPECT_EQ(form->FilterGraphPlay->OutputVolume(), 0);
    QTest::keyClick(form->SoundVolumeTracker, Qt::Key_Home);
    EXPECT_EQ(form->SoundVolumeTracker->Position(), 0);
    EXPECT_EQ(Volume, 100);
    EXPECT_EQ(form->FilterGraphPlay->OutputVolume(), 0);
    QTest::keyClick(form->SoundVolumeTracker, Qt::Key_End);
    Click(form->SoundMuteImage);
    EXPECT_FALSE(form->Muted);
    EXPECT_DOUBLE_EQ(form->FilterGraphPlay->OutputVolume(), full);
}

TEST_F(MainWindowTest, SetStartSetEndAndSplitShowInTheStatusBar) {
    const std::string clip = Clip("ten.avi", {.seconds = 10, .width = 160, .height = 120});
    WriteFileBytes(IniFile(), "[Main]\nAdvancedInterface=1\n");
    Start();
    OpenWith(form->OpenVideoFileBtn, clip);
    form->DSTrackBar->SetValue(6);
    Click(form->SetEndBtn);
    form->DSTrackBar->SetValue(2);
    form->MenuSetStart->trigger();
    EXPECT_EQ(Panel(1), "Start time   0:00:02");
    EXPECT_EQ(Panel(2), "End time   0:00:06");
    EXPECT_EQ(form->DSTrackBar->SelStart(), 2);
    EXPECT_EQ(form->DSTrackBar->SelEnd(), 6);

    Click(form->SplitTo3Btn);
    EXPECT_TRUE(form->SplitTo3Btn->Down());
    EXPECT_EQ(form->State.PartCount, 3);
    EXPECT_EQ(Panel(0), "Split entire clip for conversion to 3 equal parts, 0:00:03 each");
    EXPECT_EQ(Panel(1), "Start time   0:00:00");
    Click(form->SelectAllBtn);
    EXPECT_FALSE(form->SplitTo3Btn->Down());
    EXPECT_EQ(Panel(0), "Select entire clip for conversion as single piece, 0:00:10");
    Click(form->SelectAllBtn);
    EXPECT_EQ(form->State.PartCount, 0);
    EXPECT_EQ(Panel(0), "");
}

TEST_F(MainWindowTest, ConvertsByTheVideoRunAndByTheAudioRun) {
    const std::string clip = Clip("clip.avi", {.seconds = 2, .width = 320, .height = 240});
    Start();
    std::vector<QString> titles;
    QObject::connect(form.get(), &QWidget::windowTitleChanged, form.get(),
                     [&](const QString& title) { titles.push_back(title); });
    const struct {
        TImageButton* open;
        std::string output;
        std::vector<std::string> codecs;
    } cases[] = {{form->OpenVideoFileBtn, dir.file("phone.avi"), {"mpeg4", "mp3"}},
                 {form->OpenAudioFileBtn, dir.file("sound.mp3"), {"mp3"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        OpenWith(c.open, clip);
        Click(form->PlayPauseBtn);
        answers.files.push_back(c.output);
        titles.clear();
        Click(form->StartConversionBtn);
        EXPECT_TRUE(answers.files.empty());
        EXPECT_EQ(form->State.ConversionState, 3);
        EXPECT_EQ(Panel(0), "Complete");
        const auto streams = ProbeStreams(c.output);
        ASSERT_EQ(streams.size(), c.codecs.size());
        for (std::size_t i = 0; i < streams.size(); ++i) {
            EXPECT_EQ(streams[i].codecName, c.codecs[i]);
        }
        EXPECT_NEAR(ProbeDuration(c.output), 2, 0.5);
        EXPECT_FALSE(fs::exists(form->State.TempAviFileName));
        // The window is back, the preview stays down, the title says the run is over.
        EXPECT_TRUE(form->StartConversionBtn->isEnabled());
        EXPECT_TRUE(form->PlayPauseBtn->isEnabled());
        EXPECT_TRUE(form->ToolsMenu->menuAction()->isEnabled());
        EXPECT_FALSE(form->CancelConversionBtn->isEnabled());
        EXPECT_EQ(form->ProgressBar->value(), 0);
        EXPECT_FALSE(form->FilterGraphPlay->Active());
        EXPECT_TRUE(ShowsPlayFace());
        EXPECT_EQ(form->ApplicationTitle(), "Quillory");
        // The run's title is given back: the window says what it said before the run.
        EXPECT_EQ(form->windowTitle(), "Portavid Converter");
        for (const QString& title : titles) {
            EXPECT_TRUE(std::regex_match(
                title.toStdString(), std::regex("Portavid Converter( \u2014 Quillory \\d+ %)?")))
                << title.toStdString();
        }
    }
    EXPECT_TRUE(answers.boxes.empty());
}

TEST_F(MainWindowTest, MissingEncoderShowsItsDialogForEveryPartOfASplit) {
    // Parts of a split must be longer than a second, so the clip is longer than the default.
    const std::string clip = Clip("clip.avi", {.seconds = 4, .width = 160, .height = 120});
    WriteFileBytes(IniFile(), "[Main]\nAdvancedInterface=1\n");
    ScopedCompressorList noEncoders({});
    Start();
    OpenWith(form->OpenVideoFileBtn, clip);
    Click(form->SplitTo2Btn);
    answers.files.push_back(dir.file("x.avi"));
    Click(form->StartConversionBtn);
    EXPECT_EQ(codecDialogs, 2);
    EXPECT_EQ(form->State.ConversionState, 4);
    EXPECT_EQ(Panel(0), "Can't found xvid codec");
    EXPECT_FALSE(fs::exists(dir.file("x.avi")));
    EXPECT_FALSE(fs::exists(dir.file("x_2.avi")));
    // Back to the split's first part, the window unlocked.
    EXPECT_EQ(form->State.SelectionStart, 0);
    EXPECT_EQ(form->State.SelectionEnd, 2);
    EXPECT_TRUE(form->StartConversionBtn->isEnabled());
}

TEST_F(MainWindowTest, AFailedRunSaysWhyInTheStatusPanelAndInABox) {
    const std::string clip = Clip("clip.avi");
    Start();
    OpenWith(form->OpenVideoFileBtn, clip);
    // A folder that is not there: the part fails before rendering.
    answers.files.push_back(dir.file("no-such-folder/out.avi"));
    Click(form->StartConversionBtn);
    EXPECT_EQ(form->State.ConversionState, 4);
    EXPECT_THAT(Panel(0), ::testing::StartsWith("Error: Cannot create a file in "));
    EXPECT_THAT(Panel(0), ::testing::HasSubstr("no-such-folder"));
    EXPECT_THAT(form->StatusPanels[0]->toolTip().toStdString(),
                ::testing::HasSubstr("no-such-folder"));
    // The whole run failed: a box tells the reason and what to do.
    ASSERT_EQ(answers.boxes.size(), 1u);
    EXPECT_EQ(answers.boxes[0].title, form->windowTitle());
    EXPECT_EQ(answers.boxes[0].icon, QMessageBox::Warning);
    EXPECT_THAT(answers.boxes[0].text.toStdString(), ::testing::HasSubstr("no-such-folder"));
    EXPECT_THAT(answers.boxes[0].text.toStdString(), ::testing::HasSubstr("then start the"));

    // The next run starts with an empty hint, and a run that worked shows no box.
    answers.files.push_back(dir.file("fine.avi"));
    Click(form->StartConversionBtn);
    EXPECT_EQ(Panel(0), "Complete");
    EXPECT_TRUE(form->StatusPanels[0]->toolTip().isEmpty());
    EXPECT_EQ(answers.boxes.size(), 1u);
}

TEST_F(MainWindowTest, CancelLeavesNoOutputAndCloseDuringARunIsRefused) {
    const std::string clip = Clip("long.avi", {.seconds = 30, .width = 640, .height = 480});
    Start();
    const std::string output = dir.file("out.avi");
    OpenWith(form->OpenVideoFileBtn, clip);
    // Another window or a command line may convert at the same time: each renders into its own.
    const std::string intermediate = fs::path(form->State.TempAviFileName).filename().string();
    EXPECT_EQ(intermediate.rfind("zelk4444-", 0), 0u) << intermediate;
    EXPECT_NE(intermediate, "zelk4444.avi");

    answers.files.push_back(output);
    ClickWhen(form->CancelConversionBtn, [&] { return form->EncTimer->isActive(); });
    Click(form->StartConversionBtn);
    EXPECT_EQ(form->State.ConversionState, 5);
    EXPECT_EQ(Panel(0), "Aborted by user");
    EXPECT_FALSE(fs::exists(output));
    EXPECT_FALSE(fs::exists(form->State.TempAviFileName));
    EXPECT_TRUE(form->StartConversionBtn->isEnabled());
    EXPECT_EQ(terminations, 0);

    // Closing while a part renders: refused, the part stops, the program is asked to end and
    // the window stays as the run left it.
    answers.files.push_back(output);
    bool refused = false;
    auto* poll = new QTimer(form.get());
    QObject::connect(poll, &QTimer::timeout, form.get(), [&] {
        if (form->State.ConversionState == 1) {
            poll->stop();
            refused = !form->close();
            EXPECT_EQ(form->State.ConversionState, 6);
            EXPECT_FALSE(form->EncTimer->isActive());
        }
    });
    poll->start(20);
    Click(form->StartConversionBtn);
    EXPECT_TRUE(refused);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->State.ConversionState, 6);
    EXPECT_EQ(terminations, 1);
    EXPECT_FALSE(form->StartConversionBtn->isEnabled());
    EXPECT_FALSE(fs::exists(output));
    EXPECT_FALSE(fs::exists(form->State.TempAviFileName));
    EXPECT_TRUE(answers.boxes.empty());
}

TEST_F(MainWindowTest, ErrorsOfHandlersReachTheErrorDisplayAndTheWindowCarriesOn) {
    Start();
    // The settings file cannot be written: a folder stands in its place.
    fs::create_directory(IniFile());
    Click(form->AdvancedInterfaceBtn);
    ASSERT_EQ(answers.boxes.size(), 1u);
    EXPECT_EQ(answers.boxes[0].title, "Portavid Converter");
    EXPECT_EQ(answers.boxes[0].icon, QMessageBox::Critical);
    EXPECT_EQ(answers.boxes[0].text.toStdString(), "Unable to write to " + IniFile() + ".");
    EXPECT_TRUE(form->SplitTo2Btn->isVisible());

    // Errors of graph notifications and timers come the same way; the codec configuration's own
    // error box has its caption "Error" and no icon.
    try {
        throw std::runtime_error("Graph gone");
    } catch (...) {
        HandleApplicationException();
    }
    ShowErrorBox("Cannot configure the encoder");
    ASSERT_EQ(answers.boxes.size(), 3u);
    EXPECT_EQ(answers.boxes[1].text, "Graph gone.");
    EXPECT_EQ(answers.boxes[1].icon, QMessageBox::Critical);
    EXPECT_EQ(answers.boxes[2].title, "Error");
    EXPECT_EQ(answers.boxes[2].text, "Cannot configure the encoder");
    EXPECT_EQ(answers.boxes[2].icon, QMessageBox::NoIcon);
    answers.boxes.erase(answers.boxes.begin() + 1, answers.boxes.end());

    // After a failing save the preferences do not change the skin.
    preferences = [] {
        ScreenSize = 3;
        return true;
    };
    // A menu command, dispatched as the menu does it.
    QTimer::singleShot(0, form->MenuPreferences, &QAction::trigger);
    SpinEventLoop(50);
    ASSERT_EQ(answers.boxes.size(), 2u);
    EXPECT_EQ(form->State.OutputWidth, 208);
    EXPECT_EQ(form->State.OutputHeight, 176);
    fs::remove(IniFile());
    ScreenSize = 0;

    // With a writable file they do, and they are saved.
    form->MenuPreferencesClick();
    EXPECT_EQ(form->VideoWindowEx->geometry(), QRect(291, 63, 208, 208));
    EXPECT_NE(ReadFileBytes(IniFile()).find("ScreenSize=3"), std::string::npos);
    preferences = [] { return false; };
    ScreenSize = 0;
    form->MenuPreferencesClick();
    EXPECT_EQ(form->State.OutputWidth, 208);
    EXPECT_EQ(form->State.OutputHeight, 208);

    EXPECT_EQ(answers.boxes.size(), 2u);
}

TEST_F(MainWindowTest, TheSizeBoxEditsAsAnyBoxAndAnEmptiedOneBlocksNothing) {
    WriteFileBytes(IniFile(), "[Main]\nMaxFileSize=250\n");
    Start();
    QComboBox* box = form->FileSizeCombo;
    QLineEdit* edit = box->lineEdit();
    box->setFocus();
    ASSERT_TRUE(WaitUntil([&] { return edit->hasFocus(); }));
    // Delete and Backspace edit; letters are dropped; a typed "1" stays "1".
    edit->setCursorPosition(0);
    QTest::keyClick(edit, Qt::Key_Delete);
    EXPECT_EQ(box->currentText(), "50");
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(box->currentText(), "5");
    edit->selectAll();
    QTest::keyClicks(edit, "1x");
    EXPECT_EQ(box->currentText(), "1");
    EXPECT_EQ(edit->selectedText(), "");

    // Emptied, the box stands in the way of nothing: the File menu opens, and leaving the box
    // puts back the last valid size without a word.
    edit->clear();
    form->menuBar()->setActiveAction(form->FileMenu->menuAction());
    EXPECT_TRUE(WaitUntil([&] { return form->FileMenu->isVisible(); }));
    form->FileMenu->hide();
    form->SetStartBtn->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(box->currentText(), "250");
    EXPECT_EQ(MaxFileSize, 250);
    // A valid size typed and left is stored; "0" is not a size and is mended the same way.
    box->setFocus();
    box->setEditText("60");
    form->SetStartBtn->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(MaxFileSize, 60);
    EXPECT_NE(ReadFileBytes(IniFile()).find("MaxFileSize=60"), std::string::npos);
    box->setEditText("0");
    // A command that reads the size mends the box first; with nothing open it then refuses.
    Click(form->StartConversionBtn);
    EXPECT_EQ(box->currentText(), "60");
    ASSERT_EQ(answers.boxes.size(), 1u);
    EXPECT_EQ(answers.boxes[0].text, "You have to open video or audio file first");
    box->setEditText("");
    EXPECT_TRUE(form->close());
    EXPECT_NE(ReadFileBytes(IniFile()).find("MaxFileSize=60"), std::string::npos);
    EXPECT_EQ(answers.boxes.size(), 1u);
}

TEST_F(MainWindowTest, DropOpensOnlyTheFirstFileAndNeverStartsPlaying) {
    const std::string clip = Clip("clip.avi");
    const std::string other = Clip("other.avi");
    WriteFileBytes(IniFile(), "[Main]\nAutoPlay=1\n");
    Start();
    const auto drop = [&](const std::vector<std::string>& files) {
        QMimeData data;
        QList<QUrl> urls;
        for (const std::string& file : files) {
            urls.append(QUrl::fromLocalFile(QString::fromStdString(file)));
        }
        data.setUrls(urls);
        // As the desktop delivers it: the drag enters the window, then it drops there.
        QDragEnterEvent enter(QPoint(300, 200), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(form.get(), &enter);
        ASSERT_TRUE(enter.isAccepted());
        QDropEvent event(QPointF(300, 200), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(form.get(), &event);
    };
    // Declining to convert them all opens the first.
    answers.sayYes = false;
    drop({clip, other, dir.file("third.avi")});
    ASSERT_EQ(answers.boxes.size(), 1u);
    EXPECT_EQ(answers.boxes[0].icon, QMessageBox::Question);
    EXPECT_THAT(answers.boxes[0].text.toStdString(),
                ::testing::HasSubstr("clip.avi\nother.avi\nthird.avi"));
    answers.boxes.clear();
    EXPECT_EQ(answers.fileDialogs, 0);
    EXPECT_EQ(form->State.SourceFileName, clip);
    EXPECT_EQ(form->FilterGraphPlay->GetState(), gsStopped);
    EXPECT_FALSE(form->ConvertVideoBtn->isEnabled()); // a drop leaves the mode buttons alone

    const std::string notes = dir.file("notes.txt");
    WriteFileBytes(notes, "notes\n");
    drop({notes});
    EXPECT_EQ(form->State.SourceFileName, notes);
    EXPECT_EQ(form->State.SourceKind, 0);
    EXPECT_EQ(form->FilterGraphPlay->GetDuration(), 2000); // the previous clip stays loaded
    EXPECT_TRUE(answers.boxes.empty());
}

// Several files dropped at once, converted one after another into one folder: each output read
// back, a file that has no picture does not stop the others, and a summary lists every file.
TEST_F(MainWindowTest, SeveralDroppedFilesAreConvertedOneAfterAnotherWithASummary) {
    const std::string first = Clip("first.avi");
    const std::string second =
        Clip("second.mpg", {.seconds = 2, .width = 160, .height = 120, .extension = "mpg"});
    const std::string tone = SoundClip("tone.mp3");
    const std::string kept = Clip("kept.avi");
    fs::create_directory(dir.path() / "out");
    WriteFileBytes(dir.file("out/second.avi"), "an older file of that name");
    Start();
    OpenWith(form->OpenVideoFileBtn, kept);
    answers.files.push_back((dir.path() / "out").string());
    DropOn(form.get(), {first, tone, second});

    // The offer, the replacement of the existing output, the summary.
    ASSERT_EQ(answers.boxes.size(), 3u);
    EXPECT_THAT(answers.boxes[1].text.toStdString(), ::testing::HasSubstr("second.avi"));
    EXPECT_EQ(answers.boxes[2].icon, QMessageBox::Information);
    EXPECT_EQ(answers.boxes[2].text.toStdString(),
              "The conversion of 3 files has ended:\n\nfirst.avi: Complete\n"
              "tone.avi: Error: no picture to convert\nsecond.avi: Complete");
    for (const char* name : {"out/first.avi", "out/second.avi"}) {
        SCOPED_TRACE(name);
        const auto streams = ProbeStreams(dir.file(name));
        ASSERT_EQ(streams.size(), 2u);
        EXPECT_EQ(streams[0].codecName, "mpeg4");
        EXPECT_NEAR(ProbeDuration(dir.file(name)), 2, 0.5);
    }
    EXPECT_FALSE(fs::exists(dir.file("out/tone.avi")));
    // The window is back with its own source.
    EXPECT_EQ(form->State.SourceFileName, kept);
    EXPECT_TRUE(form->StartConversionBtn->isEnabled());
    EXPECT_EQ(form->windowTitle(), "Portavid Converter");
}

// A file dropped while another plays: the picture and the time are the new file's, every time
// (a drop races with the frames and ticks the old player still has under way).
TEST_F(MainWindowTest, AFileDroppedDuringPlaybackShowsItsOwnPictureAndTime) {
    const std::string red =
        Clip("red.avi", {.seconds = 20, .pictures = "color=c=red:size=160x120:rate=25"});
    const std::string blue =
        Clip("blue.avi", {.seconds = 3, .pictures = "color=c=blue:size=160x120:rate=25"});
    Start();
    const auto centre = [&] {
        return form->VideoWindowEx->grab().toImage().pixelColor(
            form->VideoWindowEx->rect().center());
    };
    const auto drop = [&](const std::string& file) { DropOn(form.get(), {file}); };
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        drop(red);
        Click(form->PlayPauseBtn);
        ASSERT_TRUE(WaitUntil([&] { return form->TimeLabel->text().contains(" / 0:00:20"); }));
        ASSERT_TRUE(WaitUntil([&] { return centre().red() > 200 && centre().blue() < 60; }));
        SpinEventLoop(100 + 37 * round);
        drop(blue);
        EXPECT_EQ(form->FilterGraphPlay->GetState(), gsStopped);
        EXPECT_TRUE(WaitUntil([&] { return centre().blue() > 200 && centre().red() < 60; }, 3000))
            << "still " << centre().name().toStdString();
        SpinEventLoop(300);
        EXPECT_TRUE(centre().blue() > 200 && centre().red() < 60)
            << "back to " << centre().name().toStdString();
        EXPECT_FALSE(form->TimeLabel->text().contains("0:00:20"))
            << form->TimeLabel->text().toStdString();
    }
}

// The captions of a menu's items, "-" for a separator, "*" before the checked one; hidden
// items left out.
std::vector<std::string> MenuItems(QMenu* menu) {
    std::vector<std::string> items;
    for (QAction* item : menu->actions()) {
        if (!item->isVisible()) {
            continue;
        }
        items.push_back(item->isSeparator() ? std::string("-")
                                            : (item->isChecked() ? "*" : "") +
                                                  item->text().toStdString());
    }
    return items;
}

QAction* MenuItem(QMenu* menu, const std::string& caption) {
    for (QAction* item : menu->actions()) {
        if (item->text().toStdString() == caption) {
            return item;
        }
    }
    ADD_FAILURE() << "no item " << caption;
    return nullptr;
}

// A film with an English and a French sound track (two tones), a German subtitle track and a
// subtitle file with its name beside it: the Options menu lists them, the preview plays the
// choice and the conversion converts it.
TEST_F(MainWindowTest, TheSoundTrackAndSubtitlesChosenInTheMenusArePlayedAndConverted) {
    const std::string inner = dir.file("inner.srt");
    WriteFileBytes(inner, "1\n00:00:00,000 --> 00:00:02,000\nInside\n\n");
    const std::string film = dir.file("film.mkv");
    ASSERT_TRUE(Ffmpeg("-f lavfi -i testsrc=size=160x120:rate=25:duration=2"
                       " -f lavfi -i sine=f=440:duration=2 -f lavfi -i sine=f=1000:duration=2 -i " +
                       Quote(inner) +
                       " -map 0 -map 1 -map 2 -map 3 -c:v mpeg4 -c:a mp2 -c:s srt"
                       " -metadata:s:a:0 language=eng -metadata:s:a:1 language=fre"
                       " -metadata:s:s:0 language=ger " +
                       Quote(film)));
    WriteFileBytes(dir.file("film.srt"), "1\n00:00:00,000 --> 00:00:02,000\nBeside\n\n");
    WriteFileBytes(dir.file("notes.txt"), "notes\n");
    Start();
    OpenWith(form->OpenVideoFileBtn, film);
    EXPECT_TRUE(form->SoundTrackMenu->isEnabled());
    EXPECT_TRUE(form->SubtitlesMenu->isEnabled());
    EXPECT_EQ(MenuItems(form->SoundTrackMenu),
              (std::vector<std::string>{"*1: English, MP2 mono", "2: French, MP2 mono"}));
    EXPECT_EQ(MenuItems(form->SubtitlesMenu),
              (std::vector<std::string>{"*Off", "film.srt", "1: German, SubRip", "-",
                                        "Subtitle file..."}));
    EXPECT_EQ(form->FilterGraphPlay->PlayerProperty("current-tracks/audio/lang"), "eng");

    MenuItem(form->SoundTrackMenu, "2: French, MP2 mono")->trigger();
    EXPECT_EQ(form->State.SoundStream, 2);
    EXPECT_EQ(form->FilterGraphPlay->PlayerProperty("current-tracks/audio/lang"), "fre");
    MenuItem(form->SubtitlesMenu, "1: German, SubRip")->trigger();
    EXPECT_EQ(form->State.SubtitleStream, 3);
    EXPECT_EQ(form->FilterGraphPlay->PlayerProperty("current-tracks/sub/lang"), "ger");
    MenuItem(form->SubtitlesMenu, "film.srt")->trigger();
    EXPECT_EQ(form->State.SubtitleFile, dir.file("film.srt"));
    EXPECT_EQ(form->FilterGraphPlay->PlayerProperty("current-tracks/sub/external"), "yes");

    // A file that is no subtitle file is refused with the reason, the choice stays.
    answers.files.push_back(dir.file("notes.txt"));
    MenuItem(form->SubtitlesMenu, "Subtitle file...")->trigger();
    ASSERT_EQ(answers.boxes.size(), 1u);
    EXPECT_EQ(answers.boxes[0].text.toStdString(),
              dir.file("notes.txt") + " is not a subtitle file (.srt, .ass, .ssa or .vtt)");
    EXPECT_EQ(form->State.SubtitleFile, dir.file("film.srt"));
    answers.boxes.clear();
    answers.files.push_back(inner);
    MenuItem(form->SubtitlesMenu, "Subtitle file...")->trigger();
    EXPECT_EQ(form->State.SubtitleFile, inner);
    EXPECT_EQ(MenuItems(form->SubtitlesMenu),
              (std::vector<std::string>{"Off", "film.srt", "1: German, SubRip", "*inner.srt", "-",
                                        "Subtitle file..."}));
    MenuItem(form->SubtitlesMenu, "Off")->trigger();
    EXPECT_EQ(form->State.SubtitleFile, "");
    EXPECT_EQ(form->FilterGraphPlay->PlayerProperty("current-tracks/sub/id"), "");

    // The sound converted is the one chosen, in a phone AVI and in an MP3.
    const struct {
        TImageButton* mode;
        std::string output;
    } runs[] = {{form->ConvertVideoBtn, dir.file("phone.avi")},
                {form->ConvertAudioBtn, dir.file("sound.mp3")}};
    for (const auto& run : runs) {
        SCOPED_TRACE(run.output);
        Click(run.mode);
        answers.files.push_back(run.output);
        Click(form->StartConversionBtn);
        EXPECT_EQ(form->State.ConversionState, 3);
        EXPECT_NEAR(TonePitch(run.output), 1000, 20);
    }
    EXPECT_TRUE(answers.boxes.empty());

    // Another source goes back to its default sound, without subtitles.
    OpenWith(form->OpenVideoFileBtn, film);
    EXPECT_EQ(form->State.SoundStream, 1);
    EXPECT_EQ(MenuItems(form->SoundTrackMenu),
              (std::vector<std::string>{"*1: English, MP2 mono", "2: French, MP2 mono"}));
}

} // namespace

#include "main_window_test.moc"
