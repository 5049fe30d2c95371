#pragma once

// The program's help page, "Help_Converter.htm" in the program's data folder (beside the
// program, or PREFIX/share/portavid/ when installed), opened by the desktop's viewer for it.

#include <QString>
#include <QUrl>

// A file address of the page, at `section` (an anchor of the page) when one is given.
QUrl HelpPageUrl(const QString& section = {});

// Asks the desktop to open the page (the Help menu command). A missing page gives no message of
// ours; whatever the desktop shows is all the user sees.
void OpenHelpPage(const QString& section = {});
