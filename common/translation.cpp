#include "common/translation.h"

#include "common/commonlog.h"
#include "common/datafile.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

QStringList translationDirs(const QString &applicationDir)
{
    QStringList dirs;
    dirs << QDir(installedDataDir()).filePath(QStringLiteral("translations"));
    // Run from the build tree: the executable is build/app/orvanta and the
    // compiled catalogues are in build/translations.
    if (!applicationDir.isEmpty())
        dirs << QDir(applicationDir).filePath(QStringLiteral("../translations"));
    return dirs;
}

QString installTranslations(QCoreApplication *app, const QLocale &locale)
{
    // Numbers and dates on the screen follow the language too (files are
    // written apart from this).
    QLocale::setDefault(locale);

    if (!app || locale.language() == QLocale::English || locale.language() == QLocale::C)
        return {};

    // Qt's own catalogue, for the buttons of the colour and file dialogs.
    auto *qtCatalogue = new QTranslator(app);
    if (qtCatalogue->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::location(QLibraryInfo::TranslationsPath)))
        app->installTranslator(qtCatalogue);
    else
        delete qtCatalogue;

    auto *own = new QTranslator(app);
    for (const QString &dir : translationDirs(QCoreApplication::applicationDirPath())) {
        if (own->load(locale, QStringLiteral("orvanta"), QStringLiteral("_"), dir)) {
            app->installTranslator(own);
            qCDebug(lcCommon) << "translation loaded:" << own->filePath();
            return own->filePath();
        }
    }
    qCDebug(lcCommon) << "no translation for" << locale.name();
    delete own;
    return {};
}
