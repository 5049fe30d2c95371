#include "app/gui/window_run_host.h"

#include "app/gui/application.h"
#include "app/gui/file_dialogs.h"
#include "app/gui/main_form.h"
#include "controls/image_button.h"
#include "controls/modal.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QTimer>

void WindowRunHost::SetStatusText(const std::string& text) {
    ::SetStatusText(m_form.Selection(), text);
}

// The status panel keeps its short "Error"; why a part failed, naming the file, is its hint.
void WindowRunHost::ShowFailureReason(const std::string& reason) {
    QLabel* panel = m_form.StatusPanels[0];
    const QString earlier = panel->toolTip();
    const QString text = QString::fromStdString(reason);
    panel->setToolTip(earlier.isEmpty() ? text : earlier + "\n" + text);
}

void WindowRunHost::SetEncTimerEnabled(bool enabled) {
    if (enabled) {
        m_form.EncTimer->start();
    } else {
        m_form.EncTimer->stop();
    }
}

void WindowRunHost::ProcessEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void WindowRunHost::ShowCodecNotFound() {
    if (m_form.Hooks().showCodecNotFound) {
        m_form.Hooks().showCodecNotFound();
    }
}

bool WindowRunHost::KeepAspectRatio() const {
    return m_form.KeepAspectRatioCheckBox->isChecked();
}

bool WindowRunHost::ConversionKindsEnabled() const {
    return m_form.ConvertVideoBtn->isEnabled() || m_form.ConvertAudioBtn->isEnabled();
}

bool WindowRunHost::VideoModeChosen() const {
    return m_form.ConvertVideoBtn->Down();
}

std::optional<std::string> WindowRunHost::AskVideoOutputName() {
    const auto file = RunSaveDialog(*m_form.SaveVideoDialog);
    return file ? std::optional(file->toStdString()) : std::nullopt;
}

std::optional<std::string> WindowRunHost::AskAudioOutputName() {
    const auto file = RunSaveDialog(*m_form.SaveAudioDialog);
    return file ? std::optional(file->toStdString()) : std::nullopt;
}

void WindowRunHost::ShowMessage(const std::string& text) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(kApplicationTitle),
                    QString::fromStdString(text), QMessageBox::Ok, &m_form);
    ExecModal(box);
}

void WindowRunHost::StopPreviewGraph() {
    m_form.StopPreviewGraph();
    // The run does not restart the preview: the button offers Play, which reloads the source.
    m_form.ShowPlayButton(true);
}

void WindowRunHost::LockControls() {
    m_form.LockControls();
}

void WindowRunHost::UnlockControls() {
    m_form.UnlockControls();
}

void WindowRunHost::ShowTrackSelection() {
    ::ShowTrackSelection(m_form.State, m_form.Selection());
}

void WindowRunHost::ClearTimePanels() {
    ::ClearTimePanels(m_form.Selection());
}

bool WindowRunHost::EncTimerEnabled() const {
    return m_form.EncTimer->isActive();
}

void WindowRunHost::ShowProgressDisplay(const ProgressDisplay& progress) {
    m_form.TimeLabel->setText(QString::fromStdString(progress.label));
    m_form.ProgressBar->setValue(progress.bar);
    m_form.SetApplicationTitle(progress.title);
}

void WindowRunHost::Terminate() {
    if (m_form.Hooks().terminate) {
        m_form.Hooks().terminate();
    } else {
        QCoreApplication::exit(0);
    }
}
