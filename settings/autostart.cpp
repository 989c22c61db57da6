/*
 * Writes, checks and removes the desktop's autostart entry for the program. entryPath places a
 * fixed file name in the autostart folder under the generic config location, and the other
 * functions all work on that path. isEnabled reads the entry and looks for a line switching it
 * off. entryText builds the entry, escaping the executable first by the Exec quoting rules and
 * then by the general string escapes. enable refuses an entry that could not be built, creates the
 * folder and writes the file; disable deletes it.
 */
#include "settings/autostart.h"

#include "common/safefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const char entryName[] = "org.orvanta.Orvanta.desktop";

// A string value of a desktop entry: backslash and the control characters
// written as escapes.
QString escapedValue(const QString &text)
{
    QString out;
    // Only backslash and tab need escaping here; line breaks never arrive, since entryText refuses
    // paths holding them. For example a\b becomes a\\b.
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\\\");
        else if (c == QLatin1Char('\t'))
            out += QLatin1String("\\t");
        else
            out += c;
    }
    return out;
}

// One argument of the Exec key: quoted when it holds a reserved character,
// with '"', '`', '$' and '\' escaped inside the quotes; '%' doubled.
QString execArgument(const QString &argument)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // An empty argument is quoted too, so that it stays one argument, written as "".
    bool quote = argument.isEmpty();
    for (const QChar c : argument)
        quote |= reserved.contains(c);
    QString out;
    for (const QChar c : argument) {
        if (quote && (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$')
                      || c == QLatin1Char('\\')))
            out += QLatin1Char('\\');
        // Doubled whether quoted or not: 50% becomes 50%%, and /opt/my app/run becomes "/opt/my
        // app/run".
        if (c == QLatin1Char('%'))
            out += QLatin1Char('%');
        out += c;
    }
    return quote ? QLatin1Char('"') + out + QLatin1Char('"') : out;
}

} // namespace

namespace Autostart {

QString entryPath()
{
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return QDir(config).filePath(QStringLiteral("autostart/") + QLatin1String(entryName));
}

bool isEnabled()
{
    QFile file(entryPath());
    if (!QFileInfo(file).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    // An entry a desktop switched off stays, with Hidden=true.
    const QList<QByteArray> lines = file.read(64 * 1024).split('\n');
    for (const QByteArray &line : lines) {
        // Spaces are dropped, so "Hidden = true" matches too; the match is exact and lowercase, so
        // Hidden=True does not.
        if (line.trimmed().replace(' ', "") == "Hidden=true")
            return false;
    }
    return true;
}

QByteArray entryText(const QString &executable, const QString &workingDirectory)
{
    // A line break would end the key's value early and add stray lines, so either path holding one
    // gives an empty text, which enable reports as an error.
    for (const QString &path : {executable, workingDirectory}) {
        if (path.contains(QLatin1Char('\n')) || path.contains(QLatin1Char('\r')))
            return QByteArray();
    }
    // The Exec rules apply to the value after the general escapes.
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=Orvanta\n"
                                        "Comment=Weather station monitor\n"
                                        "Icon=orvanta\n"
                                        "Exec=%1\n"
                                        "Path=%2\n"
                                        "Terminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(escapedValue(execArgument(executable)), escapedValue(workingDirectory));
    return text.toUtf8();
}

bool enable(const QString &executable, const QString &workingDirectory, QString *error)
{
    const QByteArray text = entryText(executable, workingDirectory);
    if (text.isEmpty()) {
        if (error)
            *error = QStringLiteral("the program's path cannot be written into an autostart entry");
        return false;
    }
    const QString path = entryPath();
    // mkpath succeeds as well when the folder is already there.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        if (error)
            *error = QStringLiteral("cannot create %1").arg(QFileInfo(path).absolutePath());
        return false;
    }
    return SafeFile::write(path, text, error);
}

bool disable(QString *error)
{
    const QString path = entryPath();
    // A dangling symbolic link is not reported by exists, yet it is still an entry to delete. No
    // entry at all already counts as disabled.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return true;
    if (QFile::remove(path))
        return true;
    if (error)
        *error = QStringLiteral("cannot remove %1").arg(path);
    return false;
}

} // namespace Autostart
