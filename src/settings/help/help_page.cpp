/*
 * Builds the help page's local file address, optionally with an anchor, and hands it to the
 * desktop.
 */
#include "settings/help/help_page.h"

#include "settings/store/settings.h"

#include <QDesktopServices>

QUrl HelpPageUrl(const QString& section) {
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(ProgramDataFolder()) +
                                   QStringLiteral("Help_Converter.htm"));
    // An empty section adds no fragment.
    if (!section.isEmpty()) {
        url.setFragment(section);
    }
    return url;
}

void OpenHelpPage(const QString& section) {
    QDesktopServices::openUrl(HelpPageUrl(section));
}
