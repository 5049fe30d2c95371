// The main window's own commands: interface level, conversion modes, preferences, help and
// About, the file-size box, locking during a run, the title, closing and dropped files.

#include "app/gui/desktop_bus.h"
#include "app/gui/main_form.h"
#include "conversion/planner/plan.h"
#include "platform/user_texts/user_texts.h"

#include "controls/image_button.h"
#include "playback/graph/filter_graph.h"
#include "conversion/planner/conversion_kinds.h"
#include "conversion/planner/file_size_box.h"
#include "settings/help/help_page.h"
#include "settings/store/settings.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QTimer>
#include <QUrl>

void TMainForm::MenuAdvancedInterfaceClick(bool bySender) {
    AdvancedInterface = !AdvancedInterface;
    SetAdvancedButtonsVisible(AdvancedInterface);
    if (bySender) {
        SaveSettings();
    }
}

void TMainForm::SetAdvancedButtonsVisible(bool visible) {
    for (TImageButton* button : {SelectAllBtn, SplitTo2Btn, SplitTo3Btn, SplitTo4Btn}) {
        button->setVisible(visible);
    }
}

void TMainForm::MenuPreferencesClick() {
    const int remembered = ScreenSize;
    if (!m_hooks.showPreferences || !m_hooks.showPreferences()) {
        return;
    }
    SaveSettings();
    if (ScreenSize != remembered) {
        SetPhoneSkin(ScreenSize);
    }
}

// Deinterlacing is on when needed ("auto") or never; a setting of "always" (from the settings
// file) shows checked and is kept until the item is clicked.
void TMainForm::MenuDeinterlaceClick() {
    Deinterlace = MenuDeinterlace->isChecked() ? (Deinterlace == 2 ? 0 : Deinterlace) : 2;
    ShowPictureSteps();
    SaveSettings();
}

void TMainForm::MenuCropBlackBarsClick() {
    CropBlackBars = MenuCropBlackBars->isChecked();
    ShowPictureSteps();
    SaveSettings();
}

void TMainForm::ShowPictureSteps() {
    MenuDeinterlace->setChecked(Deinterlace != 2);
    MenuCropBlackBars->setChecked(CropBlackBars);
    FilterGraphPlay->SetDeinterlace(Deinterlace != 2);
}

void TMainForm::MenuConvertToVideoClick() {
    if (ConvertVideoBtn->isEnabled()) {
        ConvertVideoBtn->SetDown(true);
    }
    MenuConvertToAudio->setChecked(false);
}

void TMainForm::MenuConvertToAudioClick() {
    if (ConvertAudioBtn->isEnabled()) {
        ConvertAudioBtn->SetDown(true);
    }
    MenuConvertToVideo->setChecked(false);
}

void TMainForm::ConvertVideoBtnClick() {
    MenuConvertToVideo->setChecked(true);
    MenuConvertToAudio->setChecked(false);
}

void TMainForm::ConvertAudioBtnClick() {
    MenuConvertToVideo->setChecked(false);
    MenuConvertToAudio->setChecked(true);
}

void TMainForm::ApplyConversionKinds() {
    ConversionKinds kinds;
    EnableConversionKinds(State.SourceKind, kinds);
    ConvertVideoBtn->SetEnabled(kinds.ConvertVideoBtn);
    ConvertAudioBtn->SetEnabled(kinds.ConvertAudioBtn);
    MenuConvertToVideo->setEnabled(kinds.MenuConvertToVideo);
    MenuConvertToAudio->setEnabled(kinds.MenuConvertToAudio);
    // What the source offers besides its kinds: chapters to split by.
    MenuSplitByChapters->setEnabled(State.SourceKind != source_kind::None &&
                                    ChapterPartStarts(State).size() >= 2);
}

void TMainForm::Help2Click() {
    OpenHelpPage();
}

void TMainForm::ABout1Click() {
    if (m_hooks.showAbout) {
        m_hooks.showAbout();
    }
}

void TMainForm::FileSizeComboExit() {
    ShowFileSize(::FileSizeComboExit(FileSizeCombo->currentText().toStdString()));
}

void TMainForm::MendFileSizeBox() {
    const std::string text = FileSizeCombo->currentText().toStdString();
    if (MendedFileSize(text) != MaxFileSize) {
        FileSizeComboExit();
    } else {
        ShowFileSize(MaxFileSize);
    }
}

void TMainForm::ShowFileSize(std::int32_t size) {
    const QString text = QString::number(size);
    if (FileSizeCombo->currentText() != text) {
        FileSizeCombo->setEditText(text);
    }
}

void TMainForm::StartConversionBtnClick() {
    // The run reads MaxFileSize: what the box shows is what the run uses.
    MendFileSizeBox();
    m_run.StartConversionBtnClick();
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == FileSizeCombo || watched == FileSizeCombo->lineEdit()) &&
        event->type() == QEvent::KeyPress) {
        // Typed characters other than digits are dropped; keys without a printable character
        // (arrows, Tab, Enter, Backspace, Delete) pass and edit as in any box.
        const QString text = static_cast<QKeyEvent*>(event)->text();
        if (text.size() == 1 && text.at(0).isPrint()) {
            const char16_t typed = text.at(0).unicode();
            char key = typed < 0x80 ? static_cast<char>(typed) : '\x7f';
            return !FileSizeComboKeyPress(key);
        }
    }
    if (watched == FileSizeCombo && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Leaving the box, not the window switching away or the list opening.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            FileSizeComboExit();
        }
    }
    if ((watched == SoundMuteImage || watched == SoundImage || watched == MuteImage) &&
        event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        SoundMuteImageClick();
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainForm::LockControls() {
    SetStatusText(m_selection, "");
    StatusPanels[0]->setToolTip({});
    TimeLabel->clear();
    ProgressBar->setValue(0);
    for (QWidget* widget : m_lockedWidgets) {
        widget->setEnabled(false);
    }
    for (QAction* action : m_lockedActions) {
        action->setEnabled(false);
    }
    CancelConversionBtn->SetEnabled(true);
}

void TMainForm::UnlockControls() {
    TimeLabel->clear();
    ProgressBar->setValue(0);
    for (QWidget* widget : m_lockedWidgets) {
        if (widget != ConvertVideoBtn && widget != ConvertAudioBtn &&
            widget != StartConversionBtn) {
            widget->setEnabled(true);
        }
    }
    for (QAction* action : m_lockedActions) {
        action->setEnabled(true);
    }
    ApplyConversionKinds();
    StartConversionBtn->SetEnabled(true);
    CancelConversionBtn->SetEnabled(false);
    SetApplicationTitle(user_text::IdleTitle);
    // A run that ends while the user works elsewhere: the task-bar entry asks for attention.
    desktop_bus::ShowLauncherProgress(std::nullopt, !isActiveWindow());
    if (!isActiveWindow()) {
        QApplication::alert(this);
    }
}

void TMainForm::ShowTaskbarProgress(double share) {
    desktop_bus::ShowLauncherProgress(share);
}

void TMainForm::SetApplicationTitle(const std::string& title) {
    // The task bar shows the window's title, so the title carries the application's title after
    // the caption. (Qt's application display name would do the same but lands on every dialog
    // and message box as well.)
    m_applicationTitle = title;
    if (title == user_text::IdleTitle) {
        setWindowTitle(kCaption);
    } else {
        setWindowTitle(kCaption + QStringLiteral(" \u2014 ") + QString::fromStdString(title));
    }
}

bool TMainForm::FormCloseQuery() {
    EncTimer->stop();
    if (!m_run.CloseQuery()) {
        return false;
    }
    StopPreviewGraph();
    return true;
}

void TMainForm::FormClose() {
    // The last remembered choice, the file size, is kept when it can be (a box that does not hold
    // a size keeps the last valid one); a settings file that cannot be written is not worth a
    // message at the end.
    try {
        FileSizeComboExit();
    } catch (...) {
    }
}

void TMainForm::closeEvent(QCloseEvent* event) {
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
}

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
    const QList<QUrl> urls = event->mimeData()->urls();
    if (!urls.isEmpty() && urls.first().isLocalFile()) {
        event->acceptProposedAction();
    }
}

void TMainForm::dropEvent(QDropEvent* event) {
    QStringList files;
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) {
            files.append(url.toLocalFile());
        }
    }
    event->acceptProposedAction();
    DropFiles(files);
}
