#include "app/gui/file_dialogs.h"

#include "controls/modal.h"
#include "platform/registry/registry_store.h"
#include "platform/user_texts/format_text.h"
#include "platform/user_texts/user_texts.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>

namespace {

// "folders.ini" in the program's per-user folder: the program's own folder may not be writable,
// and the choice belongs to the user.
QSettings FolderSettings() {
    return QSettings(QString::fromStdString(registry::UserConfigFolder() + "folders.ini"),
                     QSettings::IniFormat);
}

QString FolderKey(const QFileDialog& dialog) {
    return dialog.acceptMode() == QFileDialog::AcceptSave ? QStringLiteral("Folders/Save")
                                                          : QStringLiteral("Folders/Open");
}

void StartInLastFolder(QFileDialog& dialog) {
    const QString folder = FolderSettings().value(FolderKey(dialog)).toString();
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
        dialog.setDirectory(folder);
    }
}

std::optional<QString> RunOnce(QFileDialog& dialog) {
    StartInLastFolder(dialog);
    const int answer = ExecModal(dialog);
    // Not every window manager gives the focus back to the window under a closed dialog.
    if (QWidget* owner = dialog.parentWidget()) {
        owner->activateWindow();
    }
    if (answer != QDialog::Accepted) {
        return std::nullopt;
    }
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty() || files.first().isEmpty()) {
        return std::nullopt;
    }
    const QString file = QDir::toNativeSeparators(QFileInfo(files.first()).absoluteFilePath());
    FolderSettings().setValue(FolderKey(dialog), QFileInfo(file).absolutePath());
    return file;
}

} // namespace

QFileDialog* MakeOpenDialog(QWidget* parent, const QString& filter) {
    auto* dialog = new QFileDialog(parent);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(filter);
    return dialog;
}

QFileDialog* MakeSaveDialog(QWidget* parent, const QString& defaultSuffix, const QString& filter) {
    auto* dialog = new QFileDialog(parent);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDefaultSuffix(defaultSuffix);
    dialog->setNameFilter(filter);
    dialog->setSizeGripEnabled(true);
    return dialog;
}

std::optional<QString> RunOpenDialog(QFileDialog& dialog) {
    return RunOnce(dialog);
}

std::optional<QString> RunSaveDialog(QFileDialog& dialog) {
    for (;;) {
        std::optional<QString> file = RunOnce(dialog);
        if (!file) {
            return std::nullopt;
        }
        const QFileInfo info(*file);
        if (!info.exists() || info.isWritable()) {
            return file;
        }
        const std::string text =
            FormatText(user_text::OutputReadOnly, info.fileName().toStdString().c_str());
        QMessageBox box(QMessageBox::Warning, dialog.windowTitle(), QString::fromStdString(text),
                        QMessageBox::Ok, dialog.parentWidget());
        ExecModal(box);
        dialog.selectFile(info.fileName());
    }
}
