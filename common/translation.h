#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

class QCoreApplication;

// The directories searched for the program's translation catalogues, in order:
// $ORVANTA_DATA_DIR/translations (or the installed data directory's), then the
// build tree's translations/ beside the directory of the executable.
QStringList translationDirs(const QString &applicationDir);

// Loads and installs the catalogue for the locale (the program's own and, when
// the system has it, Qt's own for its standard dialogs), and makes the locale
// the default for what is shown (QLocale()). Returns the path of the
// program's catalogue that was installed, empty when none fits; English, the
// source language, needs none.
QString installTranslations(QCoreApplication *app, const QLocale &locale = QLocale::system());
