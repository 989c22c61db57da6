#pragma once

#include <QByteArray>
#include <QString>

// "Start at login": the desktop's autostart entry for the program (the XDG
// Autostart way that GNOME, KDE, Xfce and others follow), a desktop file in
// $XDG_CONFIG_HOME/autostart (~/.config/autostart). The entry starts this very
// executable in this working directory, so the monitor comes back with the
// same files and settings.
namespace Autostart {

// Where the entry lives.
QString entryPath();

// True when the entry is there (and not switched off with Hidden=true).
bool isEnabled();

// Writes the entry for the executable and the working directory, or removes
// it. False with the reason in error when that could not be done.
bool enable(const QString &executable, const QString &workingDirectory, QString *error = nullptr);
bool disable(QString *error = nullptr);

// The entry's text. Exec quotes the path where the desktop-entry rules need
// it; a path the rules cannot carry (a line break) gives an empty text.
QByteArray entryText(const QString &executable, const QString &workingDirectory);

} // namespace Autostart
