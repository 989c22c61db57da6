#pragma once

#include "history/plotoptions.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

// What the command line asks for. Qt's own options (-style, -platform, ...)
// are taken by QApplication before these are parsed.
struct AppOptions
{
    enum class Action { Run, Help, Version, Error, Plot, PlotAll, ExportCsv };
    Action action = Action::Run;
    bool demo = false;
    bool demoSolar = false;    // --demo=solar: the station with a light and UV sensor
    QString stationImagePath;
    QString message;           // the help text, the version line or the one-line error
    PlotOptions plot;          // Action::Plot: the chart to draw
    QString plotAllDir;        // Action::PlotAll: the folder the charts and index.html go to
    QString exportPath;        // ExportCsv: the file, "-" for standard output
    QDate exportFrom;          // ExportCsv: the first and last day (UTC); invalid: open
    QDate exportTo;
    // --units: what --plot, --plot-all and --export-csv write in, instead of
    // the settings' units (charts) or the stored ones (the export).
    std::optional<Units> units;
};

// Parses the arguments after the program name.
AppOptions parseAppOptions(const QStringList &arguments);

// The arguments that are not Qt's own (-platform X, -style X, -reverse, ...),
// so that the program's options can be checked before a display is opened.
QStringList withoutQtOptions(const QStringList &arguments);
