/*
 * Builds the main window by hand, at fixed pixel positions inside a 629×500 client area. The
 * client holds a top bar, the phone picture with its video window, a play bar, the position
 * slider, split and start buttons, and a three-panel status line; menus and file dialogs follow.
 * Buttons and menu items are wired to the same handlers. The preview side is wired to the filter
 * graph and its timers. The run side goes to m_run, which converts parts through the two lambdas
 * it was given. The constructor then loads the saved choices and applies them to the controls.
 */
#include "app/gui/main_form.h"

#include "app/gui/file_dialogs.h"
#include "controls/image_button.h"
#include "conversion/pipelines/convert_part.h"
#include "conversion/planner/plan.h"
#include "conversion/planner/temp_avi.h"
#include "playback/graph/filter_graph.h"
#include "playback/trackbar/zelk_track_bar.h"
#include "playback/video_window/video_window.h"
#include "program_pictures.h"
#include "settings/store/settings.h"
#include "slider_dressing.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>

namespace {

// The client area's size; the menu bar's height is added on top of it. Every Build step places its
// widgets within these 629×500 pixels.
constexpr QSize kClientSize{629, 500};

using pictures::Caption;
using pictures::Tool;

// A caption or hint of the window in the user's language; the English texts are marked where
// they stand with QT_TRANSLATE_NOOP for the translation tools.
QString Tr(const char* text) {
    // The context "TMainForm" matches the context of every QT_TRANSLATE_NOOP marking in this file,
    // so the lookup finds the marked texts.
    return QCoreApplication::translate("TMainForm", text);
}

QWidget* MakeArea(QWidget* client, const QRect& bounds) {
    auto* area = new QWidget(client);
    area->setGeometry(bounds);
    return area;
}

TImageButton* MakeButton(QWidget* parent, const pictures::ButtonFace& face, QPoint at,
                         const char* hint) {
    auto* button = new TImageButton(parent);
    // The button is exactly as large as its normal face picture.
    button->setGeometry(QRect(at, face.normal.size()));
    button->SetFaces(face.normal, face.down, face.disabled);
    // A null hint leaves the button without a tooltip, as for Set Start and Set End, whose caption
    // is in the picture.
    if (hint != nullptr) {
        button->setToolTip(Tr(hint));
    }
    return button;
}

TImageButton* MakeToolButton(QWidget* parent, Tool tool, QPoint at, const char* hint) {
    return MakeButton(parent, pictures::ToolFace(tool), at, hint);
}

QLabel* MakePicture(QWidget* parent, const QImage& picture, QPoint at) {
    auto* label = new QLabel(parent);
    label->setPixmap(QPixmap::fromImage(picture));
    label->setGeometry(QRect(at, picture.size()));
    return label;
}

// The window's sizes were made for a narrow font. Where the desktop's font is wider, a caption
// keeps the window's font (a condensed face would look smaller than its neighbours' text) and the
// control grows to the right into `neighbour`, which gives up that much of its left side.
void FitCaption(QWidget* control, QWidget* neighbour) {
    const int wanted = control->sizeHint().width();
    if (wanted <= control->width()) {
        return;
    }
    // Example: a check box 107 pixels wide whose text wants 120 grows by 13. Its neighbour's left
    // edge moves from 174 to 187, and its right edge stays where it was.
    const int grown = wanted - control->width();
    control->resize(wanted, control->height());
    neighbour->setGeometry(neighbour->geometry().adjusted(grown, 0, 0, 0));
}

QAction* AddItem(QMenu* menu, const char* caption) {
    return menu->addAction(Tr(caption));
}

} // namespace

TMainForm::TMainForm(MainFormHooks hooks, QWidget* parent)
    : QMainWindow(parent), m_hooks(std::move(hooks)), m_selection(*this), m_runHost(*this),
      m_run(
          State, m_runHost,
          [this](const std::string& source, const std::string& output) {
              // m_run gets one callback for video parts and one for audio parts. Each converts one
              // source into one output using the form's State and m_runHost.
              ConvertVideoPart(State, m_runHost, source, output);
          },
          [this](const std::string& source, const std::string& output) {
              ConvertAudioPart(State, m_runHost, source, output);
          }) {
    // Starts the clock that NowMs reads.
    m_sinceStart.start();

    // 1. The window and its components.
    setWindowTitle(kCaption);
    // CustomizeWindowHint without a maximize hint leaves the maximize button out. The size is
    // fixed further down.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    QPalette windowPalette = palette();
    windowPalette.setColor(QPalette::Window, QColor(pictures::kWindowColor));
    setPalette(windowPalette);
    // The fixed geometry below is laid out for an 8-point font. FitCaption makes room where the
    // desktop's face is still wider.
    QFont small = font();
    small.setPointSize(8);
    setFont(small);

    auto* client = new QWidget(this);
    client->setFixedSize(kClientSize);
    // The client paints its own background, so it shows the window colour set on the palette
    // above.
    client->setAutoFillBackground(true);
    setCentralWidget(client);
    // The order matters. BuildPositionBar hands the track bar the FilterGraphPlay that
    // BuildPictureArea creates, and the Connect steps use widgets that every Build step has
    // already made.
    BuildTopBar(client);
    BuildPictureArea(client);
    BuildToolBar(client);
    BuildPositionBar(client);
    BuildBottomRow(client);
    BuildStatusBar(client);
    BuildMenus();
    BuildDialogs();
    ConnectPreview();
    ConnectRun();
    // These lists can only be filled after the Build steps, which set the pointers they hold.
    m_lockedWidgets = {
        SetStartBtn,     SetEndBtn,        DSTrackBar,        PlayPauseBtn,
        tbStop,          OpenVideoFileBtn, OpenAudioFileBtn,  KeepAspectRatioCheckBox,
        ConvertVideoBtn, ConvertAudioBtn,  StartConversionBtn};
    // Whole menus appear here through their menu actions; the File menu appears through its two
    // open items only.
    m_lockedActions = {MenuOpenVideo, MenuOpenAudio, PlayMenu->menuAction(),
                       OptionsMenu->menuAction(), ToolsMenu->menuAction()};
    // The window is fixed to the client plus the menu bar's hinted height, so it cannot be
    // resized.
    setFixedSize(kClientSize.width(), kClientSize.height() + menuBar()->sizeHint().height());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Centres the window on the primary screen's available area. Without a primary screen, the
        // window stays where Qt placed it.
        move(screen->availableGeometry().center() - rect().center());
    }

    // 2. The state starts empty (MainState's own starting values), not muted.
    // 3. The intermediate file's name: this process's own, since another window or a command
    // line may be converting at the same time and would otherwise render into the same file.
    MakeTempAviFileNameOfThisProcess(State);
    // 4. The remembered choices.
    LoadSettings();
    // 5. The phone.
    SetPhoneSkin(ScreenSize);
    // 6. The maximum file size.
    FileSizeCombo->setEditText(QString::number(MaxFileSize));
    // 7. The volume.
    SoundVolumeTracker->SetValue(Volume);
    // The selection end is set to the thumb's position that was just taken from the saved Volume.
    SoundVolumeTracker->SetSelEnd(SoundVolumeTracker->Position());
    // 8. The saved interface level, without saving it again.
    AdvancedInterface = !AdvancedInterface;
    MenuAdvancedInterfaceClick(false);
    ShowPictureSteps();
    // 9. Files dropped on the window open.
    setAcceptDrops(true);
}

TMainForm::~TMainForm() {
    // The graph's followers go before it.
    VideoWindowEx->SetFilterGraph(nullptr);
    DSTrackBar->SetFilterGraph(nullptr);
}

void TMainForm::BuildTopBar(QWidget* client) {
    QWidget* bar = MakeArea(client, QRect(0, 0, 629, 30));
    OpenVideoFileBtn = MakeToolButton(bar, Tool::OpenVideo, {5, 4},
                                      QT_TRANSLATE_NOOP("TMainForm", "Open video file"));
    OpenAudioFileBtn = MakeToolButton(bar, Tool::OpenAudio, {30, 4},
                                      QT_TRANSLATE_NOOP("TMainForm", "Open audio file"));
    ConvertVideoBtn =
        MakeToolButton(bar, Tool::VideoMode, {61, 4},
                       QT_TRANSLATE_NOOP("TMainForm", "Switch to video convertion (avi)"));
    ConvertAudioBtn =
        MakeToolButton(bar, Tool::AudioMode, {86, 4},
                       QT_TRANSLATE_NOOP("TMainForm", "Switch to audio convertion (mp3)"));
    for (TImageButton* mode : {ConvertVideoBtn, ConvertAudioBtn}) {
        // The two mode buttons start disabled.
        mode->SetGI(2);
        mode->SetEnabled(false);
    }
    // Video mode starts pressed, matching MenuConvertToVideo, which starts checked in BuildMenus.
    ConvertVideoBtn->SetDown(true);
    AdvancedInterfaceBtn =
        MakeToolButton(bar, Tool::AdvancedInterface, {117, 4},
                       QT_TRANSLATE_NOOP("TMainForm", "Advanced Interface On / Off"));

    FileSizeCombo = new QComboBox(bar);
    FileSizeCombo->setEditable(true);
    FileSizeCombo->addItems({QStringLiteral("60"), QStringLiteral("120"), QStringLiteral("250"),
                             QStringLiteral("500")});
    // At most four characters, so the largest number that can be typed is 9999.
    FileSizeCombo->lineEdit()->setMaxLength(4);
    FileSizeCombo->setInsertPolicy(QComboBox::NoInsert);
    // A number is typed whole: completing a typed "1" to "120" would change what the user meant.
    FileSizeCombo->setCompleter(nullptr);
    FileSizeCombo->setGeometry(172, 4, 48, 22);
    // Both the combo and its line edit report to this window's eventFilter. The line edit is
    // included because typed keys and focus go to it rather than to the combo.
    FileSizeCombo->lineEdit()->installEventFilter(this);
    FileSizeCombo->installEventFilter(this);

    Label2 = new QLabel(Tr(QT_TRANSLATE_NOOP("TMainForm", "Max File Size in MB")), bar);
    Label2->move(223, 8);
    Label2->adjustSize();

    SoundMuteImage = MakePicture(bar, pictures::SpeakerPicture(), {386, 5});
    SoundVolumeTracker = new TbrixTracker(bar);
    SoundVolumeTracker->setGeometry(406, 4, 120, 23);
    pictures::DressSlider(*SoundVolumeTracker);
    SoundVolumeTracker->SetTrackColor(Qt::gray);
    SoundVolumeTracker->SetMinimum(0);
    SoundVolumeTracker->SetMaximum(100);
    SoundVolumeTracker->SetValue(100);
    SoundVolumeTracker->setToolTip(Tr(QT_TRANSLATE_NOOP("TMainForm", "Sound Volume")));
    // Of the three speaker pictures, only the one before the slider shows at the start. All three
    // show the pointing-hand cursor and are filtered by this window.
    SoundImage = MakePicture(bar, pictures::SpeakerPicture(), {594, 5});
    MuteImage = MakePicture(bar, pictures::MutedSpeakerPicture(), {610, 5});
    SoundImage->hide();
    MuteImage->hide();
    for (QLabel* speaker : {SoundMuteImage, SoundImage, MuteImage}) {
        speaker->setCursor(Qt::PointingHandCursor);
        speaker->installEventFilter(this);
    }
}

void TMainForm::BuildPictureArea(QWidget* client) {
    QWidget* area = MakeArea(client, QRect(0, 30, 629, 369));
    for (int i = 0; i < 4; ++i) {
        // Four skins, indexes 0 to 3, which is exactly the range SetPhoneSkin accepts.
        m_skins[static_cast<std::size_t>(i)] = pictures::PhoneSkin(i);
    }
    PhoneImage = MakePicture(area, m_skins[0], {1, 1});
    // The video window is created after PhoneImage in the same parent, so it stacks above the skin
    // picture.
    VideoWindowEx = new TDSVideoWindowEx2(area);
    VideoWindowEx->SetColor(Qt::black);
    VideoWindowEx->SetAspectMode(rmLetterBox);
    // The graph is parented to the window rather than to the area.
    FilterGraphPlay = new TFilterGraph(this);
    FilterGraphPlay->SetMode(gmDVD);
}

void TMainForm::BuildToolBar(QWidget* client) {
    QWidget* bar = MakeArea(client, QRect(0, 399, 629, 27));
    ImageListPlay = pictures::ImageListPlay();
    PlayPauseBtn = MakeToolButton(bar, Tool::Play, {3, 2}, QT_TRANSLATE_NOOP("TMainForm", "Play"));
    tbStop = MakeToolButton(bar, Tool::Stop, {28, 2}, QT_TRANSLATE_NOOP("TMainForm", "Stop"));
    KeepAspectRatioCheckBox =
        new QCheckBox(Tr(QT_TRANSLATE_NOOP("TMainForm", "Keep aspect ratio")), bar);
    KeepAspectRatioCheckBox->setGeometry(67, 2, 107, 23);
    KeepAspectRatioCheckBox->setChecked(true);
    TimeLabel = new QLabel(QStringLiteral("0:00:00"), bar);
    TimeLabel->setGeometry(174, 2, 220, 23);
    TimeLabel->setAlignment(Qt::AlignCenter);
    QFont timeFont = TimeLabel->font();
    timeFont.setPointSize(10);
    TimeLabel->setFont(timeFont);
    // This call must come after TimeLabel exists, because TimeLabel is the neighbour that gives up
    // width.
    FitCaption(KeepAspectRatioCheckBox, TimeLabel);
    ProgressBar = new QProgressBar(bar);
    ProgressBar->setGeometry(394, 2, 200, 23);
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);
    CancelConversionBtn = MakeToolButton(bar, Tool::CancelConversion, {602, 2},
                                         QT_TRANSLATE_NOOP("TMainForm", "Cancel conversion"));
    // The cancel button starts disabled.
    CancelConversionBtn->SetEnabled(false);
}

void TMainForm::BuildPositionBar(QWidget* client) {
    DSTrackBar = new TZelkTrackBar(client);
    DSTrackBar->setGeometry(0, 426, 629, 24);
    pictures::DressSlider(*DSTrackBar);
    DSTrackBar->SetTrackColor(Qt::white);
    DSTrackBar->SetMinimum(0);
    DSTrackBar->SetMaximum(100);
    DSTrackBar->setToolTip(Tr(QT_TRANSLATE_NOOP("TMainForm", "Movie/Sound Position")));
    DSTrackBar->SetFilterGraph(FilterGraphPlay);
    DSTrackBar->SetInterval(1000);
}

void TMainForm::BuildBottomRow(QWidget* client) {
    const struct {
        TImageButton** button;
        Tool tool;
        int left;
        int tag;
        const char* hint;
    } splits[] = {{&SelectAllBtn, Tool::SelectAll, 3, 1,
                   QT_TRANSLATE_NOOP("TMainForm", "Select entire clip")},
                  {&SplitTo2Btn, Tool::SplitTo2, 29, 2,
                   QT_TRANSLATE_NOOP("TMainForm", "Split clip to 2 parts")},
                  {&SplitTo3Btn, Tool::SplitTo3, 55, 3,
                   QT_TRANSLATE_NOOP("TMainForm", "Split clip to 3 parts")},
                  {&SplitTo4Btn, Tool::SplitTo4, 81, 4,
                   QT_TRANSLATE_NOOP("TMainForm", "Split clip to 4 parts")}};
    for (const auto& split : splits) {
        // Each entry creates one button and stores it through its member pointer. The tag is the
        // number of parts, with 1 meaning the whole clip; the click handler receives it.
        TImageButton* button = MakeToolButton(client, split.tool, {split.left, 453}, split.hint);
        button->SetGI(1);
        button->SetAAU(true);
        button->SetTag(split.tag);
        *split.button = button;
    }
    SetStartBtn = MakeButton(client, pictures::CaptionFace(Caption::SetStart), {250, 451}, nullptr);
    SetEndBtn = MakeButton(client, pictures::CaptionFace(Caption::SetEnd), {389, 451}, nullptr);
    StartConversionBtn = MakeButton(client, pictures::CaptionFace(Caption::Start), {528, 451},
                                    QT_TRANSLATE_NOOP("TMainForm", "Start conversion"));
}

void TMainForm::BuildStatusBar(QWidget* client) {
    const struct {
        int left;
        int width;
        Qt::Alignment alignment;
    } panels[] = {{0, 390, Qt::AlignLeft | Qt::AlignVCenter},
                  {390, 120, Qt::AlignCenter},
                  {510, 119, Qt::AlignCenter}};
    // Three panels side by side along the client's last 20 pixels, 480 to 500. Their widths are
    // 390 + 120 + 119 = 629. The loop reads panels[i] for each slot, so StatusPanels holds three.
    for (std::size_t i = 0; i < StatusPanels.size(); ++i) {
        auto* panel = new QLabel(client);
        panel->setGeometry(panels[i].left, 480, panels[i].width, 20);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setAlignment(panels[i].alignment);
        panel->setIndent(3);
        StatusPanels[i] = panel;
    }
}

void TMainForm::BuildMenus() {
    QMenuBar* bar = menuBar();
    FileMenu = bar->addMenu(Tr(QT_TRANSLATE_NOOP("TMainForm", "&File")));
    MenuOpenVideo = AddItem(FileMenu, QT_TRANSLATE_NOOP("TMainForm", "Open Video ..."));
    MenuOpenAudio = AddItem(FileMenu, QT_TRANSLATE_NOOP("TMainForm", "Open Audio ..."));
    FileMenu->addSeparator();
    Exit1 = AddItem(FileMenu, QT_TRANSLATE_NOOP("TMainForm", "E&xit"));

    ViewMenu = bar->addMenu(Tr(QT_TRANSLATE_NOOP("TMainForm", "&View")));
    MenuAdvancedInterface =
        AddItem(ViewMenu, QT_TRANSLATE_NOOP("TMainForm", "Simple / Advanced Interface"));

    PlayMenu = bar->addMenu(Tr(QT_TRANSLATE_NOOP("TMainForm", "&Play")));
    MenuPlayPause = AddItem(PlayMenu, QT_TRANSLATE_NOOP("TMainForm", "Play / Pause"));
    MenuStop = AddItem(PlayMenu, QT_TRANSLATE_NOOP("TMainForm", "Stop"));

    OptionsMenu = bar->addMenu(Tr(QT_TRANSLATE_NOOP("TMainForm", "&Options")));
    MenuConvertToVideo =
        AddItem(OptionsMenu, QT_TRANSLATE_NOOP("TMainForm", "Switch to video convertion (avi)"));
    MenuConvertToAudio =
        AddItem(OptionsMenu, QT_TRANSLATE_NOOP("TMainForm", "Switch to audio convertion (mp3)"));
    MenuConvertToVideo->setCheckable(true);
    MenuConvertToAudio->setCheckable(true);
    // Video mode is checked at the start, matching ConvertVideoBtn, which starts down.
    MenuConvertToVideo->setChecked(true);
    // The track menus land between the two mode items and the first separator.
    BuildTrackMenus();
    OptionsMenu->addSeparator();
    MenuDeinterlace = AddItem(OptionsMenu, QT_TRANSLATE_NOOP("TMainForm", "Deinterlace"));
    MenuDeinterlace->setCheckable(true);
    MenuCropBlackBars = AddItem(OptionsMenu, QT_TRANSLATE_NOOP("TMainForm", "Crop black bars"));
    MenuCropBlackBars->setCheckable(true);
    OptionsMenu->addSeparator();
    MenuPreferences = AddItem(OptionsMenu, QT_TRANSLATE_NOOP("TMainForm", "Preferences"));

    ToolsMenu = bar->addMenu(Tr(QT_TRANSLATE_NOOP("TMainForm", "&Tools")));
    MenuSetStart = AddItem(ToolsMenu, QT_TRANSLATE_NOOP("TMainForm", "Set Start"));
    MenuSetEnd = AddItem(ToolsMenu, QT_TRANSLATE_NOOP("TMainForm", "Set End"));
    MenuSplitByChapters = AddItem(ToolsMenu, QT_TRANSLATE_NOOP("TMainForm", "Split by Chapters"));
    // Split by Chapters starts disabled.
    MenuSplitByChapters->setEnabled(false);
    ToolsMenu->addSeparator();
    MenuStartConversion = AddItem(ToolsMenu, QT_TRANSLATE_NOOP("TMainForm", "Start Conversion"));

    HelpMenu = bar->addMenu(Tr(QT_TRANSLATE_NOOP("TMainForm", "&Help")));
    Help2 = AddItem(HelpMenu, QT_TRANSLATE_NOOP("TMainForm", "Help"));
    HelpMenu->addSeparator();
    ABout1 = AddItem(HelpMenu, QT_TRANSLATE_NOOP("TMainForm", "&About..."));

    // Menu items call the same handlers as the buttons. For example, Open Video and the open-video
    // button both run MenuOpenClick(true).
    connect(MenuOpenVideo, &QAction::triggered, this, [this] { MenuOpenClick(true); });
    connect(MenuOpenAudio, &QAction::triggered, this, [this] { MenuOpenClick(false); });
    connect(Exit1, &QAction::triggered, this, &QWidget::close);
    connect(MenuAdvancedInterface, &QAction::triggered, this,
            [this] { MenuAdvancedInterfaceClick(true); });
    connect(MenuPlayPause, &QAction::triggered, this, [this] { PlayPauseBtnClick(); });
    connect(MenuStop, &QAction::triggered, this, [this] { tbStopClick(); });
    connect(MenuConvertToVideo, &QAction::triggered, this, [this] { MenuConvertToVideoClick(); });
    connect(MenuConvertToAudio, &QAction::triggered, this, [this] { MenuConvertToAudioClick(); });
    connect(MenuPreferences, &QAction::triggered, this, [this] { MenuPreferencesClick(); });
    connect(MenuDeinterlace, &QAction::triggered, this, [this] { MenuDeinterlaceClick(); });
    connect(MenuCropBlackBars, &QAction::triggered, this, [this] { MenuCropBlackBarsClick(); });
    connect(MenuSetStart, &QAction::triggered, this,
            [this] { SetStartBtnClick(State, m_selection); });
    connect(MenuSetEnd, &QAction::triggered, this, [this] { SetEndBtnClick(State, m_selection); });
    connect(MenuSplitByChapters, &QAction::triggered, this,
            [this] { SplitByChaptersClick(State, m_selection, true); });
    connect(MenuStartConversion, &QAction::triggered, this, [this] { StartConversionBtnClick(); });
    connect(Help2, &QAction::triggered, this, [this] { Help2Click(); });
    connect(ABout1, &QAction::triggered, this, [this] { ABout1Click(); });
}

void TMainForm::BuildDialogs() {
    // The filter texts are literal and not translated. The DVD entry lists both spellings of
    // VIDEO_TS.IFO, since name patterns may match case-sensitively.
    OpenVideoDialog = MakeOpenDialog(
        this, QStringLiteral("Video Files (most formats) (*.asf *.avi *.mov *.mp4 *.mpeg *.mpg "
                             "*.qt *.wmv *.vob);;DVD folders (VIDEO_TS.IFO) and images (*.iso "
                             "*.img) (VIDEO_TS.IFO video_ts.ifo *.iso *.img);;All Files (*)"));
    OpenAudioDialog = MakeOpenDialog(
        this, QStringLiteral("Audio Files (most formats) (*.aac *.ac3 *.aif *.mid *.mp3 *.ogg "
                             "*.wav *.wma);;All Files (*)"));
    // The default suffixes "avi" and "mp3" are added to names typed without one.
    SaveVideoDialog =
        MakeSaveDialog(this, QStringLiteral("avi"), QStringLiteral("AVI files (*.avi)"));
    SaveAudioDialog =
        MakeSaveDialog(this, QStringLiteral("mp3"), QStringLiteral("Mp3 files (*.mp3)"));
}

void TMainForm::ConnectPreview() {
    connect(OpenVideoFileBtn, &TImageButton::OnClick, this, [this] { MenuOpenClick(true); });
    connect(OpenAudioFileBtn, &TImageButton::OnClick, this, [this] { MenuOpenClick(false); });
    connect(ConvertVideoBtn, &TImageButton::OnClick, this, [this] { ConvertVideoBtnClick(); });
    connect(ConvertAudioBtn, &TImageButton::OnClick, this, [this] { ConvertAudioBtnClick(); });
    connect(AdvancedInterfaceBtn, &TImageButton::OnClick, this,
            [this] { MenuAdvancedInterfaceClick(true); });
    connect(PlayPauseBtn, &TImageButton::OnClick, this, [this] { PlayPauseBtnClick(); });
    connect(tbStop, &TImageButton::OnClick, this, [this] { tbStopClick(); });
    connect(KeepAspectRatioCheckBox, &QCheckBox::toggled, this,
            [this] { KeepAspectRatioCheckBoxClick(); });
    connect(SoundVolumeTracker, &TbrixTracker::OnChange, this,
            [this] { SoundVolumeTrackerChange(); });
    connect(DSTrackBar, &TbrixTracker::OnChange, this, [this] { DSTrackBarChange(); });
    // Only the first of the timer's two values is passed on.
    DSTrackBar->SetOnTimer(
        [this](QObject*, std::uint32_t current, std::uint32_t) { DSTrackBarTimer(current); });
    // A click on the picture is a click on Play/Pause, and like it does nothing during a run.
    VideoWindowEx->OnClick = [this](QObject*) {
        if (PlayPauseBtn->isEnabled()) {
            PlayPauseBtn->Click();
        }
    };

    TrackBarChgTimer = new QTimer(this);
    // The timer is created stopped; it ticks at the throttle's interval only once started.
    TrackBarChgTimer->setInterval(TrackChangeThrottle::kTimerIntervalMs);
    connect(TrackBarChgTimer, &QTimer::timeout, this, [this] { TrackBarChgTimerTimer(); });

    FilterGraphPlay->OnActivate = [this](QObject*) { FilterGraphPlayActivate(); };
    FilterGraphPlay->OnGraphComplete = [this](QObject*, ResultCode, player::Filter*) {
        // The end of the graph is handled as a click on Stop, so finished playback and the Stop
        // button take the same path.
        tbStop->Click();
    };
    // Aborts and stream errors only put the Play face back on the button.
    FilterGraphPlay->OnGraphUserAbort = [this](QObject*) { ShowPlayButton(true); };
    FilterGraphPlay->OnGraphErrorAbort = [this](QObject*, ResultCode) { ShowPlayButton(true); };
    FilterGraphPlay->OnGraphStreamErrorStopped = [this](QObject*, int, int) {
        ShowPlayButton(true);
    };
}

void TMainForm::ConnectRun() {
    for (TImageButton* split : {SelectAllBtn, SplitTo2Btn, SplitTo3Btn, SplitTo4Btn}) {
        connect(split, &TImageButton::OnClick, this, [this, split] {
            // Passes the clicked button's tag together with whether it is down at the time of the
            // click.
            SplitTo2BtnClick(State, m_selection, split->Tag(), split->Down());
        });
    }
    connect(SetStartBtn, &TImageButton::OnClick, this,
            [this] { SetStartBtnClick(State, m_selection); });
    connect(SetEndBtn, &TImageButton::OnClick, this,
            [this] { SetEndBtnClick(State, m_selection); });
    connect(StartConversionBtn, &TImageButton::OnClick, this,
            [this] { StartConversionBtnClick(); });
    connect(CancelConversionBtn, &TImageButton::OnClick, this,
            [this] { m_run.CancelConversionBtnClick(); });
    EncTimer = new QTimer(this);
    // Once started, the timer ticks every second and calls m_run.EncTimerTimer on each tick.
    EncTimer->setInterval(1000);
    connect(EncTimer, &QTimer::timeout, this, [this] { m_run.EncTimerTimer(); });
}

void TMainForm::SetPhoneSkin(int screenSize) {
    // An out-of-range size falls back to 0; for example, a saved 7 shows the first skin.
    if (screenSize < 0 || screenSize > 3) {
        screenSize = 0;
    }
    const auto index = static_cast<std::size_t>(screenSize);
    PhoneImage->setPixmap(QPixmap::fromImage(m_skins[index]));
    PhoneImage->resize(m_skins[index].size());
    // The output frame size follows the skin, so choosing a phone also sets State's output width
    // and height.
    const FrameSize frame = OutputFrameSizeOf(screenSize);
    State.OutputWidth = frame.Width;
    State.OutputHeight = frame.Height;
    // The video window is placed on the chosen skin's screen rectangle.
    VideoWindowEx->setGeometry(pictures::kSkinScreens[index]);
}

std::int32_t TMainForm::NowMs() const {
    // Milliseconds since construction, narrowed to 32 bits. Values beyond 2^31−1 ms, about 24.8
    // days, do not fit.
    return static_cast<std::int32_t>(m_sinceStart.elapsed());
}
