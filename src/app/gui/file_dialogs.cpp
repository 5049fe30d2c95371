#include "app/gui/file_dialogs.h"

#include "controls/modal.h"
#include "platform/registry/registry_store.h"
#include "platform/user_texts/format_text.h"
#include "platform/user_texts/user_texts.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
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

// A folder for outputs is remembered with the save dialogs' folder: both are where the program
// writes.
QString FolderKey(const QFileDialog& dialog) {
    return dialog.acceptMode() == QFileDialog::AcceptSave ||
                   dialog.fileMode() == QFileDialog::Directory
               ? QStringLiteral("Folders/Save")
               : QStringLiteral("Folders/Open");
}

void StartInLastFolder(QFileDialog& dialog) {
    const QString folder = FolderSettings().value(FolderKey(dialog)).toString();
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
        dialog.setDirectory(folder);
    }
}

// A name typed and confirmed with Enter while the completion list shows closes the dialog but not
// the list, which would then stand over the main window, and while a popup is open the
// application shows no hints. Nothing of a closed dialog may stay open.
void CloseLeftoverPopups(QFileDialog& dialog) {
    for (QCompleter* completer : dialog.findChildren<QCompleter*>()) {
        if (QAbstractItemView* list = completer->popup(); list != nullptr && list->isVisible()) {
            list->hide();
        }
    }
    // The menu that led to the dialog closed before it opened: any popup still open is left over.
    for (int bound = 0; bound < 8; ++bound) {
        QWidget* popup = QApplication::activePopupWidget();
        if (popup == nullptr) {
            break;
        }
        popup->close();
    }
}

QStringList RunOnce(QFileDialog& dialog) {
    StartInLastFolder(dialog);
    const int answer = ExecModal(dialog);
    CloseLeftoverPopups(dialog);
    // Not every window manager gives the focus back to the window under a closed dialog.
    if (QWidget* owner = dialog.parentWidget()) {
        owner->activateWindow();
    }
    if (answer != QDialog::Accepted) {
        return {};
    }
    QStringList files;
    for (const QString& chosen : dialog.selectedFiles()) {
        if (!chosen.isEmpty()) {
            files.append(QDir::toNativeSeparators(QFileInfo(chosen).absoluteFilePath()));
        }
    }
    if (!files.isEmpty()) {
        const QFileInfo first(files.first());
        FolderSettings().setValue(FolderKey(dialog),
                                  first.isDir() ? first.absoluteFilePath() : first.absolutePath());
    }
    return files;
}

} // namespace

QFileDialog* MakeOpenDialog(QWidget* parent, const QString& filter) {
    auto* dialog = new QFileDialog(parent);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFiles);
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

QStringList RunOpenDialog(QFileDialog& dialog) {
    return RunOnce(dialog);
}

std::optional<QString> RunFolderDialog(QWidget* parent, const QString& caption) {
    QFileDialog dialog(parent, caption);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    const QStringList chosen = RunOnce(dialog);
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    return chosen.first();
}

std::optional<QString> RunSaveDialog(QFileDialog& dialog) {
    for (;;) {
        const QStringList chosen = RunOnce(dialog);
        if (chosen.isEmpty()) {
            return std::nullopt;
        }
        const QFileInfo info(chosen.first());
        if (!info.exists() || info.isWritable()) {
            return chosen.first();
        }
        const std::string text =
            FormatText(user_text::OutputReadOnly, info.fileName().toStdString().c_str());
        QMessageBox box(QMessageBox::Warning, dialog.windowTitle(), QString::fromStdString(text),
                        QMessageBox::Ok, dialog.parentWidget());
        ExecModal(box);
        dialog.selectFile(info.fileName());
    }
}
