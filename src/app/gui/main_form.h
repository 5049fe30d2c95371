#pragma once

// TMainForm: the converter's one main window. It builds the fixed 629 x 500 window with the phone
// lying in it, the top bar, tool bar, position bar, split buttons and status bar, and connects
// them to the logic below: the planner's selection handlers, the conversion run, the preview
// graph. Which code does what:
//   main_form.cpp          building the widgets, the menus and every connection; the skins
//   main_form_commands.cpp menus and buttons of the window itself: interface level, modes,
//                          preferences, help, the file-size box, closing, dropped files
//   main_form_preview.cpp  opening sources and the preview: play, pause, stop, position, volume
//   main_form_tracks.cpp   the Options menu's sound track and subtitle choices
//   window_run_host.*      what the conversion run asks of the window
//   window_selection.*     where the selection handlers show the selection
// Everything runs on the user-interface thread.

#include "app/gui/application.h"
#include "app/gui/main_form_hooks.h"
#include "app/gui/window_run_host.h"
#include "app/gui/window_selection.h"
#include "conversion/planner/main_state.h"
#include "conversion/run/conversion_run.h"
#include "playback/trackbar/track_change_throttle.h"

#include <QElapsedTimer>
#include <QImage>
#include <QMainWindow>

#include <array>
#include <string>

class QAction;
class QCheckBox;
class QComboBox;
class QFileDialog;
class QLabel;
class QMenu;
class QProgressBar;
class QTimer;
class TDSVideoWindowEx2;
class TFilterGraph;
class TImageButton;
class TZelkTrackBar;
class TbrixTracker;

class TMainForm : public QMainWindow {
public:
    explicit TMainForm(MainFormHooks hooks = {}, QWidget* parent = nullptr);
    ~TMainForm() override;

    // The working state: source, selection, parts, the run.
    MainState State;
    bool Muted = false;

    // Top bar.
    TImageButton* OpenVideoFileBtn = nullptr;
    TImageButton* OpenAudioFileBtn = nullptr;
    TImageButton* ConvertVideoBtn = nullptr;
    TImageButton* ConvertAudioBtn = nullptr;
    TImageButton* AdvancedInterfaceBtn = nullptr;
    QComboBox* FileSizeCombo = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* SoundMuteImage = nullptr;
    TbrixTracker* SoundVolumeTracker = nullptr;
    QLabel* SoundImage = nullptr;
    QLabel* MuteImage = nullptr;
    // Picture area.
    QLabel* PhoneImage = nullptr;
    TDSVideoWindowEx2* VideoWindowEx = nullptr;
    // Tool bar.
    TImageButton* PlayPauseBtn = nullptr;
    TImageButton* tbStop = nullptr;
    QCheckBox* KeepAspectRatioCheckBox = nullptr;
    QLabel* TimeLabel = nullptr;
    QProgressBar* ProgressBar = nullptr;
    TImageButton* CancelConversionBtn = nullptr;
    // Position bar and bottom row.
    TZelkTrackBar* DSTrackBar = nullptr;
    TImageButton* SelectAllBtn = nullptr;
    TImageButton* SplitTo2Btn = nullptr;
    TImageButton* SplitTo3Btn = nullptr;
    TImageButton* SplitTo4Btn = nullptr;
    TImageButton* SetStartBtn = nullptr;
    TImageButton* SetEndBtn = nullptr;
    TImageButton* StartConversionBtn = nullptr;
    std::array<QLabel*, 3> StatusPanels{};

    // Menus and their items.
    QMenu* FileMenu = nullptr;
    QMenu* ViewMenu = nullptr;
    QMenu* PlayMenu = nullptr;
    QMenu* OptionsMenu = nullptr;
    QMenu* ToolsMenu = nullptr;
    QMenu* HelpMenu = nullptr;
    QAction* MenuOpenVideo = nullptr;
    QAction* MenuOpenAudio = nullptr;
    QAction* Exit1 = nullptr;
    QAction* MenuAdvancedInterface = nullptr;
    QAction* MenuPlayPause = nullptr;
    QAction* MenuStop = nullptr;
    QAction* MenuConvertToVideo = nullptr;
    QAction* MenuConvertToAudio = nullptr;
    QAction* MenuPreferences = nullptr;
    QAction* MenuDeinterlace = nullptr;    // checked: deinterlace interlaced sources
    QAction* MenuCropBlackBars = nullptr;  // checked: cut black bars burnt into the picture
    QAction* MenuSetStart = nullptr;
    QAction* MenuSetEnd = nullptr;
    QAction* MenuSplitByChapters = nullptr; // enabled for a source with chapters (a DVD title)
    QAction* MenuStartConversion = nullptr;
    QAction* Help2 = nullptr;
    QAction* ABout1 = nullptr;
    QMenu* SoundTrackMenu = nullptr; // Options: one checkable item per sound track
    QMenu* SubtitlesMenu = nullptr;  // Options: Off, the .srt beside the film, its tracks, a file
    QAction* SubtitleFileAction = nullptr; // the subtitle file chosen through its dialog
    QFileDialog* OpenSubtitlesDialog = nullptr;

    // Non-visual members.
    TFilterGraph* FilterGraphPlay = nullptr;
    QTimer* EncTimer = nullptr;
    QTimer* TrackBarChgTimer = nullptr;
    QFileDialog* OpenVideoDialog = nullptr;
    QFileDialog* OpenAudioDialog = nullptr;
    QFileDialog* SaveVideoDialog = nullptr;
    QFileDialog* SaveAudioDialog = nullptr;
    std::array<QImage, 6> ImageListPlay;
    TrackChangeThrottle TrackChanges;

    ConversionRun& Run() { return m_run; }
    WindowSelection& Selection() { return m_selection; }

    // Skins and interface level.
    void SetPhoneSkin(int screenSize);
    void MenuAdvancedInterfaceClick(bool bySender);
    void MenuPreferencesClick();
    void MenuConvertToVideoClick();
    void MenuConvertToAudioClick();
    void MenuDeinterlaceClick();
    void MenuCropBlackBarsClick();
    void ShowPictureSteps(); // the menu items and the preview follow the settings
    void ConvertVideoBtnClick();
    void ConvertAudioBtnClick();
    void Help2Click();
    void ABout1Click();
    // Leaving the size box: stores its size (mending a box that holds none) and saves.
    void FileSizeComboExit();
    // Before a command uses the size: the box shows, and MaxFileSize holds, a valid size.
    void MendFileSizeBox();
    // Start conversion, by the button or the menu.
    void StartConversionBtnClick();

    // Opening and the preview.
    void MenuOpenClick(bool video);
    void OpenSource(const std::string& path, bool video); // MenuOpenClick after its dialog
    void OpenFromCommandLine(const std::string& path);
    void DropFiles(const QStringList& files);
    // Several files chosen or dropped at once: asks whether to convert them all, one after
    // another, into a folder asked for next. False when the user declines (the caller then
    // opens the first file); true when the offer was taken, even if the folder was not given.
    bool OfferBatch(const QStringList& files, bool video);
    void OpenPreview(const std::string& path);
    void StopPreviewGraph();
    void PlayPauseBtnClick();
    void tbStopClick();
    void ShowPlayButton(bool play);
    void DSTrackBarTimer(std::uint32_t currentPos);
    void DSTrackBarChange();
    void TrackBarChgTimerTimer();
    void SeekToTrackBar();
    void KeepAspectRatioCheckBoxClick();
    void SoundVolumeTrackerChange();
    void SoundMuteImageClick();
    void FilterGraphPlayActivate();

    // Sound track and subtitles.
    void TakeTracksOf(const std::string& path); // lists a newly opened source's tracks
    void FillTrackMenus();
    void MenuSubtitleFileClick();
    void ShowTrackChoice(); // the preview plays what is chosen

    // The run's view of the window.
    void LockControls();
    void UnlockControls();
    // The application's title: "PortavidConverter" at start, "Quillory NN %" during a run and
    // "Quillory" after it. During a run it follows the caption in the window's title, which is
    // what the task bar shows: "Portavid Converter — Quillory 45 %"; once the run is over the
    // window's title is the caption alone again.
    void SetApplicationTitle(const std::string& title);
    const std::string& ApplicationTitle() const { return m_applicationTitle; }
    static inline const QString kCaption = QString::fromLatin1(kMessageCaption);
    // The run's share done (0..1) on the program's task-bar entry, where the desktop shows one.
    void ShowTaskbarProgress(double share);
    // Whether the window's close was refused because a part runs.
    bool FormCloseQuery();

    const MainFormHooks& Hooks() const { return m_hooks; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildTopBar(QWidget* client);
    void BuildPictureArea(QWidget* client);
    void BuildToolBar(QWidget* client);
    void BuildPositionBar(QWidget* client);
    void BuildBottomRow(QWidget* client);
    void BuildStatusBar(QWidget* client);
    void BuildMenus();
    void BuildTrackMenus();
    void BuildDialogs();
    void ConnectPreview();
    void ConnectRun();
    void FormClose();
    void SetAdvancedButtonsVisible(bool visible);
    void ApplyConversionKinds();
    void ShowFileSize(std::int32_t size);
    std::int32_t NowMs() const;

    MainFormHooks m_hooks;
    std::string m_applicationTitle = "PortavidConverter";
    std::array<QImage, 4> m_skins; // Image208x176, Image416x352, Image320x240, Image208x208
    QList<QAction*> m_lockedActions;
    QList<QWidget*> m_lockedWidgets;
    QElapsedTimer m_sinceStart;
    WindowSelection m_selection;
    WindowRunHost m_runHost;
    ConversionRun m_run;
};
