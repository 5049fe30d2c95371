#include "app/gui/window_run_host.h"

#include "app/gui/application.h"
#include "app/gui/desktop_bus.h"
#include "app/gui/file_dialogs.h"
#include "app/gui/main_form.h"
#include "controls/image_button.h"
#include "controls/modal.h"
#include "conversion/planner/main_state.h"
#include "conversion/planner/plan.h"
#include "platform/user_texts/format_text.h"
#include "platform/user_texts/translation.h"
#include "platform/user_texts/user_texts.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QTimer>

#include <algorithm>
#include <cmath>

// A failed part's status says why, where the user reads it; the panel's hint keeps the whole
// reason with its paths, since a long one does not fit the panel.
void WindowRunHost::SetStatusText(const std::string& text) {
    QLabel* panel = m_form.StatusPanels[0];
    if (m_form.State.ConversionState == conversion_state::Failed && !m_partReason.empty() &&
        text == StatusTextOf(conversion_state::Failed)) {
        const QString full = QString::fromStdString(
            FormatText(user_text::StatusErrorWithReason, ShortReason(m_partReason).c_str()));
        const int room = panel->contentsRect().width() - 2 * panel->indent();
        ::SetStatusText(m_form.Selection(),
                        panel->fontMetrics().elidedText(full, Qt::ElideRight, room).toStdString());
        return;
    }
    if (text == user_text::Processing) {
        m_partReason.clear();
    }
    m_statusText = text;
    ::SetStatusText(m_form.Selection(), TranslatedText(text.c_str()));
}

void WindowRunHost::ShowFailureReason(const std::string& reason) {
    m_partReason = reason;
    m_lastReason = reason;
    QLabel* panel = m_form.StatusPanels[0];
    const QString earlier = panel->toolTip();
    const QString text = QString::fromStdString(reason);
    panel->setToolTip(earlier.isEmpty() ? text : earlier + "\n" + text);
}

// Seconds as the window shows every time: "0:01:05", rounded up so that the last seconds of a
// part never read 0:00:00.
std::string WindowRunHost::ClockText(double seconds) {
    return FormatHms(static_cast<std::int32_t>(std::ceil(std::max(0.0, seconds))) * 1000);
}

std::string WindowRunHost::ShortReason(const std::string& reason) const {
    if (m_outputFolder.empty()) {
        return reason;
    }
    // The output's files by their names, and the folder itself (named when it is the trouble)
    // by its own name.
    const std::string folder = m_outputFolder.substr(0, m_outputFolder.size() - 1);
    const std::string folderName = folder.substr(folder.find_last_of('/') + 1);
    std::string shorter = reason;
    for (const auto& [path, shown] :
         {std::pair(m_outputFolder, std::string()), std::pair(folder, folderName)}) {
        if (path.empty()) {
            continue;
        }
        for (std::size_t at = shorter.find(path); at != std::string::npos;
             at = shorter.find(path, at + shown.size())) {
            shorter.replace(at, path.size(), shown);
        }
    }
    return shorter;
}

// A run that ends while the user works in another window is told by the desktop, with the file
// and the outcome, as the status panel shows it.
void WindowRunHost::TellDesktopIfAway() {
    if (m_form.isActiveWindow() || m_partsEnded == 0) {
        return;
    }
    const std::uint8_t last = m_form.State.ConversionState;
    const char* summary = last == conversion_state::Cancelled ? user_text::NotifyRunAborted
                          : m_partsFailed > 0                 ? user_text::NotifyRunFailed
                                                              : user_text::NotifyRunComplete;
    const std::string file =
        QFileInfo(QString::fromStdString(m_outputName)).fileName().toStdString();
    const std::string body = FormatText(user_text::NotifyRunBody, file.c_str(),
                                        m_form.StatusPanels[0]->text().toStdString().c_str());
    desktop_bus::Notify(QString::fromLatin1(summary), QString::fromStdString(body));
}

void WindowRunHost::PartEnded(int /*part*/, std::uint8_t state) {
    ++m_partsEnded;
    if (state == conversion_state::Failed) {
        ++m_partsFailed;
    }
}

// A run of which no part could be made says so in a box, with the reason and what to do; a part
// that failed with a message of its own (a missing encoder has shown its dialog) has no reason
// here, and a run where some part was made shows its outcome in the status panel.
void WindowRunHost::ExpectBatch(std::vector<std::string> outputs) {
    m_batchOutputs = std::move(outputs);
    m_batchLines.clear();
    m_outputName = m_batchOutputs.empty() ? std::string() : m_batchOutputs.front();
    m_outputFolder =
        QFileInfo(QString::fromStdString(m_outputName)).absolutePath().toStdString() + "/";
}

// Each file's line in the summary says what the status panel said when the file ended.
void WindowRunHost::BatchFileEnded(const BatchFileResult& result) {
    if (!result.refusal.empty()) {
        ::SetStatusText(m_form.Selection(),
                        FormatText(user_text::StatusErrorWithReason, result.refusal.c_str()));
    }
    const std::string name =
        QFileInfo(QString::fromStdString(result.output)).fileName().toStdString();
    const std::string outcome =
        !result.refusal.empty()
            ? FormatText(user_text::StatusErrorWithReason, result.refusal.c_str())
        : result.state == conversion_state::Failed && !m_partReason.empty()
            ? FormatText(user_text::StatusErrorWithReason, ShortReason(m_partReason).c_str())
            : StatusTextOf(result.state);
    m_batchLines.push_back(FormatText(user_text::BatchSummaryLine, name.c_str(), outcome.c_str()));
    m_partReason.clear();
}

void WindowRunHost::ShowBatchSummary() {
    std::string lines;
    for (std::size_t i = 0; i < m_batchOutputs.size(); ++i) {
        const std::string line =
            i < m_batchLines.size()
                ? m_batchLines[i]
                : FormatText(user_text::BatchSummaryLine,
                             QFileInfo(QString::fromStdString(m_batchOutputs[i]))
                                 .fileName()
                                 .toStdString()
                                 .c_str(),
                             user_text::BatchNotConverted);
        lines += (i == 0 ? "" : "\n") + line;
    }
    QMessageBox box(
        QMessageBox::Information, QString::fromLatin1(kMessageCaption),
        QString::fromStdString(FormatText(user_text::BatchSummary,
                                          static_cast<int>(m_batchOutputs.size()), lines.c_str())),
        QMessageBox::Ok, &m_form);
    ExecModal(box);
}

void WindowRunHost::RunEnded() {
    TellDesktopIfAway();
    if (!m_batchOutputs.empty()) {
        ShowBatchSummary();
        m_batchOutputs.clear();
        m_batchLines.clear();
        return;
    }
    if (m_partsEnded > 0 && m_partsFailed == m_partsEnded && !m_lastReason.empty()) {
        QMessageBox box(
            QMessageBox::Warning, QString::fromLatin1(kMessageCaption),
            QString::fromStdString(FormatText(user_text::RunFailed, m_lastReason.c_str())),
            QMessageBox::Ok, &m_form);
        ExecModal(box);
    }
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
    return AskOutputName(*m_form.SaveVideoDialog);
}

std::optional<std::string> WindowRunHost::AskAudioOutputName() {
    return AskOutputName(*m_form.SaveAudioDialog);
}

std::optional<std::string> WindowRunHost::AskOutputName(QFileDialog& dialog) {
    // A run of one source: no batch's summary, even after a batch that an error cut short.
    m_batchOutputs.clear();
    m_batchLines.clear();
    const auto file = RunSaveDialog(dialog);
    if (!file) {
        return std::nullopt;
    }
    m_outputFolder = QFileInfo(*file).absolutePath().toStdString() + "/";
    m_outputName = file->toStdString();
    return file->toStdString();
}

void WindowRunHost::ShowMessage(const std::string& text) {
    QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(kMessageCaption),
                    QString::fromStdString(TranslatedText(text.c_str())), QMessageBox::Ok, &m_form);
    ExecModal(box);
}

void WindowRunHost::StopPreviewGraph() {
    m_form.StopPreviewGraph();
    // The run does not restart the preview: the button offers Play, which reloads the source.
    m_form.ShowPlayButton(true);
}

void WindowRunHost::LockControls() {
    m_partReason.clear();
    m_lastReason.clear();
    m_partsEnded = 0;
    m_partsFailed = 0;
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
    m_form.ShowTaskbarProgress(progress.overallPercent / 100);
    // The time left stands beside the part's status while it is being made.
    if (m_statusText == user_text::Processing && progress.partSecondsLeft) {
        const std::string part = ClockText(*progress.partSecondsLeft);
        ::SetStatusText(m_form.Selection(),
                        progress.runSecondsLeft
                            ? FormatText(user_text::ProcessingPartAndRunLeft, part.c_str(),
                                         ClockText(*progress.runSecondsLeft).c_str())
                            : FormatText(user_text::ProcessingPartLeft, part.c_str()));
    }
}

void WindowRunHost::Terminate() {
    if (m_form.Hooks().terminate) {
        m_form.Hooks().terminate();
    } else {
        QCoreApplication::exit(0);
    }
}
