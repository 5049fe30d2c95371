#include "app/gui/translations_loader.h"

#include "platform/user_texts/translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// The context under which the build hands the table's texts to the translation tools.
constexpr char kTableContext[] = "user_text";

} // namespace

QStringList TranslationFolders() {
    const QDir programFolder(QCoreApplication::applicationDirPath());
    return {
        programFolder.filePath(QStringLiteral("translations")),
        QDir::cleanPath(programFolder.filePath(QStringLiteral("../share/portavid/translations")))};
}

bool LoadTranslations(const QLocale& locale, const QStringList& folders) {
    // The buttons and captions of Qt's own dialogs (Yes, No, Cancel, the file dialogs).
    auto* qt = new QTranslator(QCoreApplication::instance());
    if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(qt);
    } else {
        delete qt;
    }
    SetTextTranslator([](const char* text) {
        return QCoreApplication::translate(kTableContext, text).toStdString();
    });
    for (const QString& folder : folders) {
        auto* own = new QTranslator(QCoreApplication::instance());
        if (own->load(locale, QStringLiteral("portavid"), QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(own);
            return true;
        }
        delete own;
    }
    return false;
}
