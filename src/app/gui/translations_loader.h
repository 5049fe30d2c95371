#pragma once

// Loads the program's translation for the user's locale, and Qt's own for its standard dialogs,
// and has the table's texts shown through it (platform/user_texts/translation.h).

#include <QLocale>
#include <QStringList>

// The folders where the program's translations lie: `translations/` beside the program (a build)
// and, for a program installed in PREFIX/bin, PREFIX/share/portavid/translations/.
QStringList TranslationFolders();

// Installs the translation of `locale` from the first of `folders` that has one
// ("portavid_<language>.qm"); returns whether one was found. The table's texts go through the
// application's translations from now on in any case.
bool LoadTranslations(const QLocale& locale, const QStringList& folders);
