/*
 * Resolves a picture's relative path: first the working directory, then the installed data
 * directory, which an environment variable can replace.
 */
#include "common/datafile.h"

#include "common/commonlog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QString installedDataDir()
{
    const QByteArray fromEnvironment = qgetenv("ORVANTA_DATA_DIR");
    // A variable that is set but empty counts as unset and falls back to the built-in directory.
    if (!fromEnvironment.isEmpty())
        return QFile::decodeName(fromEnvironment);
    return QStringLiteral(ORVANTA_INSTALLED_DATA_DIR);
}

QString dataFile(const QString &relativePath)
{
    if (relativePath.isEmpty() || QDir::isAbsolutePath(relativePath) || QFileInfo::exists(relativePath))
        return relativePath;
    const QString installed = QDir(installedDataDir()).filePath(relativePath);
    if (QFileInfo::exists(installed))
        return installed;
    qCDebug(lcCommon) << "data file found nowhere:" << relativePath;
    return relativePath;
}
