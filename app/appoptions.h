#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// What the command line asks for. Qt's own options (-style, -platform, ...)
// are taken by QApplication before these are parsed.
struct AppOptions
{
    enum class Action { Run, Help, Error };
    Action action = Action::Run;
    bool demo = false;
    QString stationImagePath;
    QByteArray stationImage;   // the bytes of the image file, when one was given
    QString message;           // the help text or the one-line error
};

// Parses the arguments after the program name; reads the station image file.
AppOptions parseAppOptions(const QStringList &arguments);
