#pragma once

// The main window's open and save dialogs. Each starts in the folder the user chose last for
// its kind (open or save), kept per user in the user's configuration folder, so that it survives
// the program. Every dialog runs through ExecModal.

#include <QString>
#include <QStringList>

#include <optional>

class QFileDialog;
class QWidget;

// filter: "Name (*.a *.b)" entries separated by ";;".
QFileDialog* MakeOpenDialog(QWidget* parent, const QString& filter);
// Save dialogs ask before overwriting an existing file and add the default suffix.
QFileDialog* MakeSaveDialog(QWidget* parent, const QString& defaultSuffix, const QString& filter);

// Runs an open dialog; the chosen files (several may be chosen at once), or none when the user
// cancelled.
QStringList RunOpenDialog(QFileDialog& dialog);
// Asks for a folder, starting in the folder chosen last for saving; nothing when cancelled.
std::optional<QString> RunFolderDialog(QWidget* parent, const QString& caption);
// Runs a save dialog; a read-only file is refused with a message and the dialog comes again.
std::optional<QString> RunSaveDialog(QFileDialog& dialog);
