// The Options menu's "Sound track" and "Subtitles" submenus: filled with the tracks of each
// source when it opens, the source's default sound and no subtitles checked. A choice goes into
// the working state, which the conversion reads, and into the preview, so that what plays is
// what the conversion will use.

#include "app/gui/main_form.h"

#include "app/gui/file_dialogs.h"
#include "conversion/planner/track_choice.h"
#include "platform/probe/source_tracks.h"
#include "platform/user_texts/format_text.h"
#include "platform/user_texts/tell_user.h"
#include "playback/graph/filter_graph.h"

#include <QAction>
#include <QActionGroup>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>

namespace {

QAction* AddChoice(QMenu* menu, QActionGroup* group, const QString& caption, bool checked) {
    QAction* action = menu->addAction(caption);
    action->setCheckable(true);
    action->setChecked(checked);
    group->addAction(action);
    return action;
}

} // namespace

void TMainForm::BuildTrackMenus() {
    SoundTrackMenu = OptionsMenu->addMenu(QStringLiteral("Sound track"));
    SubtitlesMenu = OptionsMenu->addMenu(QStringLiteral("Subtitles"));
    OpenSubtitlesDialog =
        MakeOpenDialog(this, QStringLiteral("Subtitles (*.srt *.ass *.ssa *.vtt);;All Files (*)"));
    // One subtitle file at a time: only sources are converted several at once.
    OpenSubtitlesDialog->setFileMode(QFileDialog::ExistingFile);
    FillTrackMenus();
}

void TMainForm::TakeTracksOf(const std::string& path) {
    SourceTracks tracks;
    ListSourceTracks(path, tracks); // a file libav cannot read has none
    TakeSourceTracks(State, tracks);
    FillTrackMenus();
}

void TMainForm::FillTrackMenus() {
    SoundTrackMenu->clear();
    SubtitlesMenu->clear();

    auto* sounds = new QActionGroup(SoundTrackMenu);
    for (const SourceTrack* track : State.Tracks.OfKind(TrackKind::Sound)) {
        QAction* action =
            AddChoice(SoundTrackMenu, sounds, QString::fromStdString(TrackLabel(*track)),
                      track->stream == State.SoundStream);
        const SourceTrack chosen = *track;
        connect(action, &QAction::triggered, this, [this, chosen] {
            UseSoundTrack(State, chosen);
            ShowTrackChoice();
        });
    }
    SoundTrackMenu->setEnabled(!SoundTrackMenu->isEmpty());

    auto* subtitles = new QActionGroup(SubtitlesMenu);
    QAction* off = AddChoice(SubtitlesMenu, subtitles, QStringLiteral("Off"), true);
    connect(off, &QAction::triggered, this, [this] {
        UseNoSubtitles(State);
        ShowTrackChoice();
    });
    // A subtitle file named as the film, beside it, is offered first.
    if (const std::string beside = SubtitleFileBeside(State.SourceFileName); !beside.empty()) {
        QAction* action = AddChoice(SubtitlesMenu, subtitles,
                                    QFileInfo(QString::fromStdString(beside)).fileName(), false);
        connect(action, &QAction::triggered, this, [this, beside] {
            UseSubtitleFile(State, beside);
            ShowTrackChoice();
        });
    }
    for (const SourceTrack* track : State.Tracks.OfKind(TrackKind::Subtitle)) {
        QAction* action =
            AddChoice(SubtitlesMenu, subtitles, QString::fromStdString(TrackLabel(*track)), false);
        const SourceTrack chosen = *track;
        connect(action, &QAction::triggered, this, [this, chosen] {
            UseSubtitleTrack(State, chosen);
            ShowTrackChoice();
        });
    }
    // A file chosen through the dialog shows here, checked, until another source opens.
    SubtitleFileAction = AddChoice(SubtitlesMenu, subtitles, QString(), false);
    SubtitleFileAction->setVisible(false);
    connect(SubtitleFileAction, &QAction::triggered, this, [this] {
        UseSubtitleFile(State, SubtitleFileAction->data().toString().toStdString());
        ShowTrackChoice();
    });
    SubtitlesMenu->addSeparator();
    QAction* other = SubtitlesMenu->addAction(QStringLiteral("Subtitle file..."));
    connect(other, &QAction::triggered, this, [this] { MenuSubtitleFileClick(); });
    SubtitlesMenu->setEnabled(!State.SourceFileName.empty() &&
                              State.SourceKind != source_kind::AudioOnly);
}

void TMainForm::MenuSubtitleFileClick() {
    const QStringList chosen = RunOpenDialog(*OpenSubtitlesDialog);
    if (chosen.isEmpty()) {
        return;
    }
    const QString file = chosen.front();
    const std::string path = file.toStdString();
    if (const std::string problem = SubtitleFileProblem(path); !problem.empty()) {
        ShowErrorBox(problem);
        return;
    }
    SubtitleFileAction->setText(QFileInfo(file).fileName());
    SubtitleFileAction->setData(file);
    SubtitleFileAction->setVisible(true);
    SubtitleFileAction->setChecked(true);
    UseSubtitleFile(State, path);
    ShowTrackChoice();
}

void TMainForm::ShowTrackChoice() {
    FilterGraphPlay->SelectTracks(PreviewTracks(State));
}
