// Several files in one go: the offer, the output folder, the outputs' names, and the batch run
// of the conversion run control.

#include "app/gui/main_form.h"

#include "app/gui/file_dialogs.h"
#include "controls/image_button.h"
#include "controls/modal.h"
#include "conversion/planner/plan.h"
#include "conversion/planner/source_probe.h"
#include "platform/probe/media_detector.h"
#include "platform/user_texts/format_text.h"
#include "platform/user_texts/user_texts.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

#include <set>

namespace {

// At most this many names are listed in a question; the rest are counted.
constexpr int kListedNames = 12;

QString NameList(const QStringList& paths) {
    QStringList names;
    for (const QString& path : paths) {
        if (names.size() == kListedNames) {
            names.append(QStringLiteral("..."));
            break;
        }
        names.append(QFileInfo(path).fileName());
    }
    return names.join('\n');
}

bool AskYesNo(QWidget* parent, const std::string& text) {
    QMessageBox box(QMessageBox::Question, QString::fromLatin1(kMessageCaption),
                    QString::fromStdString(text), QMessageBox::Yes | QMessageBox::No, parent);
    box.setDefaultButton(QMessageBox::Yes);
    return ExecModal(box) == QMessageBox::Yes;
}

// The output of each source: its name with the mode's extension, in the folder. Two sources of
// the same name (from different folders, or "a.mpg" and "a.avi") get " (2)", " (3)" ... so that
// no file of the batch replaces another.
std::vector<BatchFile> OutputsInFolder(const QStringList& sources, const QString& folder,
                                       const QString& extension) {
    std::vector<BatchFile> files;
    std::set<QString> taken;
    for (const QString& source : sources) {
        const QString base = QFileInfo(source).completeBaseName();
        QString name = base + extension;
        for (int n = 2; taken.count(name.toLower()) != 0; ++n) {
            name = QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(extension);
        }
        taken.insert(name.toLower());
        files.push_back({source.toStdString(), QDir(folder).filePath(name).toStdString()});
    }
    return files;
}

} // namespace

bool TMainForm::OfferBatch(const QStringList& files, bool video) {
    const std::string list = NameList(files).toStdString();
    if (!AskYesNo(this,
                  FormatText(user_text::BatchAsk, static_cast<int>(files.size()), list.c_str()))) {
        return false;
    }
    const auto folder = RunFolderDialog(this, QString::fromLatin1(user_text::BatchFolderCaption));
    if (!folder) {
        return true;
    }
    const std::vector<BatchFile> batch =
        OutputsInFolder(files, *folder, video ? QStringLiteral(".avi") : QStringLiteral(".mp3"));
    // Every file a run would write: each output and, for a split, its further parts.
    QStringList existing;
    for (const BatchFile& file : batch) {
        for (const std::string& name : OutputNamesOfRun(State, file.output)) {
            if (QFileInfo::exists(QString::fromStdString(name))) {
                existing.append(QString::fromStdString(name));
            }
        }
    }
    if (!existing.isEmpty()) {
        const std::string names = NameList(existing).toStdString();
        if (!AskYesNo(this, FormatText(user_text::BatchReplaceAsk, names.c_str()))) {
            return true;
        }
    }
    MendFileSizeBox();
    std::vector<std::string> outputs;
    for (const BatchFile& file : batch) {
        outputs.push_back(file.output);
    }
    m_runHost.ExpectBatch(outputs);
    m_run.RunBatch(batch, video, [](MainState& state) {
        ProbeSource(state, *CreateMediaDetector(), state.SourceFileName);
    });
    return true;
}
