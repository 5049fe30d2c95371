// Opening sources and the preview: the Open commands, dropped files and the command line's file,
// loading into the preview graph, play, pause and stop with their button faces, the time label,
// the position bar's throttled seek, volume and mute, letterbox or stretch.

#include "app/gui/main_form.h"
#include "platform/user_texts/format_text.h"
#include "platform/user_texts/user_texts.h"

#include "app/gui/dvd_choice.h"
#include "app/gui/file_dialogs.h"
#include "controls/image_button.h"
#include "conversion/planner/plan.h"
#include "conversion/planner/source_probe.h"
#include "conversion/planner/track_choice.h"
#include "platform/dvd/dvd_source.h"
#include "platform/probe/media_detector.h"
#include "playback/graph/filter_graph.h"
#include "playback/trackbar/zelk_track_bar.h"
#include "playback/video_window/video_window.h"
#include "settings/store/settings.h"

#include <QAction>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QTimer>

#include <stdexcept>

namespace {

// Seconds become whole milliseconds for FormatHms, with the fraction of a millisecond dropped:
// 65.7 s is passed as 65700.
std::string ClockTextOf(double seconds) {
    return FormatHms(static_cast<std::int32_t>(seconds * 1000));
}

} // namespace

// Several chosen files are first offered as a batch; if OfferBatch returns false, only the first
// file is opened, as a single source.
void TMainForm::MenuOpenClick(bool video) {
    const QStringList files = RunOpenDialog(video ? *OpenVideoDialog : *OpenAudioDialog);
    if (files.isEmpty()) {
        return;
    }
    if (files.size() > 1 && OfferBatch(files, video)) {
        return;
    }
    OpenSource(files.first().toStdString(), video);
}

// Resets the selection, the parts and the time shown, sets the conversion kind from `video`,
// probes the source and loads it into the preview. If ChooseSource yields nothing, the current
// source and preview stay as they were.
void TMainForm::OpenSource(const std::string& path, bool video) {
    const auto chosen = ChooseSource(this, path);
    if (!chosen) {
        return; // the title list was cancelled, or the disc cannot be read
    }
    // The old graph is stopped before any state changes, so nothing of the previous source keeps
    // playing under the new state.
    StopPreviewGraph();
    State.SelectionStart = 0;
    State.SelectionEnd = 0;
    ClearTimePanels(m_selection);
    m_selection.SetTrackSelection(0, 0);
    State.ClipDurationText.clear();
    TimeLabel->clear();
    ReleaseSplitButtons(m_selection);
    State.PartCount = 0;
    State.SplitByChapters = false;
    State.SourceFileName = chosen->name;
    State.ChapterStarts = chosen->chapterStarts;
    (video ? ConvertVideoBtn : ConvertAudioBtn)->SetDown(true);
    MenuConvertToVideo->setChecked(video);
    MenuConvertToAudio->setChecked(!video);
    // The probe fills State, so it must come before everything below it. TakeTracksOf reads the
    // kind and fills the track menus, the clock text needs ClipDuration, and OpenPreview needs the
    // kind and the chosen tracks.
    ProbeSource(State, *CreateMediaDetector(), State.SourceFileName);
    TakeTracksOf(State.SourceFileName);
    ApplyConversionKinds();
    State.ClipDurationText = ClockTextOf(State.ClipDuration);
    OpenPreview(State.SourceFileName);
    // The bar's maximum is the duration in whole seconds, for example 125 for 125.9 s, while the
    // selection end keeps the fraction.
    DSTrackBar->SetMaximum(static_cast<int>(State.ClipDuration));
    DSTrackBar->SetSelEnd(State.ClipDuration);
    DSTrackBar->SetValue(0);
    if (AutoPlay) {
        FilterGraphPlay->Play();
        ShowPlayButton(false);
    }
}

// The probe here fills a throwaway MainState, so State is untouched until OpenSource probes the
// file again.
void TMainForm::OpenFromCommandLine(const std::string& path) {
    if (dvd::FindDvdRoot(path)) {
        OpenSource(path, true); // a DVD is a film
        return;
    }
    // Opened as the Open command that suits it: a file with pictures as a video.
    MainState probed;
    ProbeSource(probed, *CreateMediaDetector(), path);
    OpenSource(path, probed.SourceKind == source_kind::VideoOnly ||
                         probed.SourceKind == source_kind::VideoAndAudio);
}

// Unlike OpenSource, leaves the conversion buttons, the split buttons and the part count alone and
// keeps the current video or audio mode.
void TMainForm::DropFiles(const QStringList& files) {
    if (files.isEmpty()) {
        return;
    }
    // Several files, while no run goes on, may be converted one after another.
    if (files.size() > 1 && !CancelConversionBtn->isEnabled() &&
        OfferBatch(files, ConvertVideoBtn->Down())) {
        return;
    }
    const auto chosen = ChooseSource(this, files.first().toStdString());
    if (!chosen) {
        return;
    }
    State.SelectionStart = 0;
    State.SelectionEnd = 0;
    ClearTimePanels(m_selection);
    State.SplitByChapters = false;
    // A dropped file's name is cut at 255 characters, as the window always did; a DVD title's
    // name is made by the program and kept whole.
    State.SourceFileName = dvd::ParseTitleSourceName(chosen->name)
                               ? chosen->name
                               : QString::fromStdString(chosen->name).left(255).toStdString();
    State.ChapterStarts = chosen->chapterStarts;
    ProbeSource(State, *CreateMediaDetector(), State.SourceFileName);
    // Splitting by chapters needs at least two chapter starts; a source the probe cannot read
    // disables it.
    MenuSplitByChapters->setEnabled(State.SourceKind != source_kind::None &&
                                    ChapterPartStarts(State).size() >= 2);
    // An unreadable source stops here, after its name has already replaced the old one in State,
    // so the track menus and the preview are not reloaded.
    if (State.SourceKind == source_kind::None) {
        return;
    }
    TakeTracksOf(State.SourceFileName);
    State.ClipDurationText = ClockTextOf(State.ClipDuration);
    // The time shown was the last clip's; it must not stand under the new one's picture.
    TimeLabel->clear();
    OpenPreview(State.SourceFileName);
}

// Only a source with pictures gets the graph in the video window; an audio-only source gets
// nullptr.
void TMainForm::OpenPreview(const std::string& path) {
    StopPreviewGraph();
    const bool pictures = State.SourceKind == source_kind::VideoOnly ||
                          State.SourceKind == source_kind::VideoAndAudio;
    VideoWindowEx->SetFilterGraph(pictures ? FilterGraphPlay : nullptr);
    VideoWindowEx->update();
    DSTrackBar->setEnabled(true);
    // Tracks are selected before RenderFile so that the preview plays the sound and subtitles the
    // conversion will use.
    FilterGraphPlay->SelectTracks(PreviewTracks(State));
    FilterGraphPlay->SetActive(true);
    FilterGraphPlay->RenderFile(path);
}

// After this, Active() is false, which PlayPauseBtnClick and SeekToTrackBar test.
void TMainForm::StopPreviewGraph() {
    FilterGraphPlay->Stop();
    FilterGraphPlay->ClearGraph();
    FilterGraphPlay->SetActive(false);
}

// Playing pauses. An active graph that is paused or stopped plays. An inactive graph with a source
// reloads that source first, as after a run. With no source, nothing happens.
void TMainForm::PlayPauseBtnClick() {
    if (FilterGraphPlay->GetState() == gsPlaying) {
        FilterGraphPlay->Pause();
        ShowPlayButton(true);
    } else if (FilterGraphPlay->Active()) {
        FilterGraphPlay->Play();
        ShowPlayButton(false);
    } else if (!State.SourceFileName.empty()) {
        OpenPreview(State.SourceFileName);
        FilterGraphPlay->Play();
        ShowPlayButton(false);
    }
}

// Rewinds only a graph that is paused or playing; the button shows Play in every case.
void TMainForm::tbStopClick() {
    const TGraphState state = FilterGraphPlay->GetState();
    if (state == gsPaused || state == gsPlaying) {
        FilterGraphPlay->Stop();
        FilterGraphPlay->SetPosition(0);
        DSTrackBar->SetValue(0);
    }
    ShowPlayButton(true);
}

void TMainForm::ShowPlayButton(bool play) {
    // ImageListPlay holds the Play faces at 0 to 2 and the Pause faces at 3 to 5: play == false
    // uses 3, 4 and 5.
    const std::size_t first = play ? 0 : 3;
    PlayPauseBtn->SetFaces(ImageListPlay[first], ImageListPlay[first + 1],
                           ImageListPlay[first + 2]);
    PlayPauseBtn->setToolTip(
        QCoreApplication::translate("TMainForm", play ? QT_TRANSLATE_NOOP("TMainForm", "Play")
                                                      : QT_TRANSLATE_NOOP("TMainForm", "Pause")));
    PlayPauseBtn->update();
}

void TMainForm::FilterGraphPlayActivate() {
    // The tracker's position is scaled by 100, for example 50 becomes 5000; while muted the volume
    // is 0.
    FilterGraphPlay->SetVolume(Muted ? 0 : static_cast<int>(SoundVolumeTracker->Position() * 100));
}

void TMainForm::DSTrackBarTimer(std::uint32_t currentPos) {
    // A zero position leaves the label as it is, so a cleared label stays empty at the start.
    if (currentPos == 0) {
        return;
    }
    // currentPos is in milliseconds: 65000 shows "0:01:05 / " followed by the clip's duration
    // text.
    TimeLabel->setText(QString::fromStdString(FormatHms(static_cast<std::int32_t>(currentPos)) +
                                              " / " + State.ClipDurationText));
}

void TMainForm::DSTrackBarChange() {
    // TrackChanges decides from the time now, the timer's state and whether playback is paused
    // whether to seek at once, to start the timer, or both.
    const auto action = TrackChanges.Change(NowMs(), TrackBarChgTimer->isActive(),
                                            FilterGraphPlay->GetState() == gsPaused);
    if (action.seekNow) {
        SeekToTrackBar();
    }
    if (action.startTimer) {
        TrackBarChgTimer->start();
    }
}

void TMainForm::TrackBarChgTimerTimer() {
    // Until TrackChanges says the time is due, the timer keeps ticking; once due, it stops and
    // seeks only a paused graph.
    if (!TrackChanges.TimerDue(NowMs())) {
        return;
    }
    TrackBarChgTimer->stop();
    if (FilterGraphPlay->GetState() == gsPaused) {
        SeekToTrackBar();
    }
}

// The target is the bar's share of the stop position: stop 1,000,000,000 with the bar at 30 of 120
// gives 250,000,000. An inactive graph is left alone, and a graph without IMediaSeeking throws.
void TMainForm::SeekToTrackBar() {
    if (!FilterGraphPlay->Active()) {
        return;
    }
    std::shared_ptr<IMediaSeeking> seeking;
    if (result::Failed(FilterGraphPlay->QueryInterface(seeking)) || !seeking) {
        throw std::runtime_error(FormatText(user_text::InterfaceMissing, "IMediaSeeking"));
    }
    std::int64_t stop = 0;
    seeking->GetStopPosition(stop);
    auto target = static_cast<std::int64_t>(static_cast<double>(stop) * DSTrackBar->Position() /
                                            DSTrackBar->Max());
    seeking->SetPositions(&target, AM_SEEKING_AbsolutePositioning, nullptr,
                          AM_SEEKING_NoPositioning);
}

void TMainForm::KeepAspectRatioCheckBoxClick() {
    // Checked keeps the picture's proportions with bars; unchecked stretches it to the window.
    VideoWindowEx->SetAspectMode(KeepAspectRatioCheckBox->isChecked() ? rmLetterBox : rmStretched);
}

void TMainForm::SoundVolumeTrackerChange() {
    // The selection end follows the knob so the bar shows the chosen level. While muted, Volume is
    // not updated; unmuting reads the tracker directly.
    SoundVolumeTracker->SetSelEnd(SoundVolumeTracker->Position());
    if (!Muted) {
        Volume = static_cast<std::int32_t>(SoundVolumeTracker->Position());
        FilterGraphPlay->SetVolume(Volume * 100);
    }
}

void TMainForm::SoundMuteImageClick() {
    // Unmuting restores the tracker's current level, not the last stored Volume.
    Muted = !Muted;
    SoundMuteImage->setPixmap(Muted ? MuteImage->pixmap() : SoundImage->pixmap());
    FilterGraphPlay->SetVolume(Muted ? 0 : static_cast<int>(SoundVolumeTracker->Position() * 100));
}
