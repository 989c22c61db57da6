#pragma once

// Hourly log lines: "d.M.yyyy hh:mm:ss; <value with one decimal>\n", appended
// to one plain-text file per measured quantity.

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace LogFile {
constexpr char pressure[] = "pressure.txt";
constexpr char outdoorTemperature[] = "tout.txt";
constexpr char indoorTemperature[] = "tin.txt";
constexpr char windSpeed[] = "windspeed.txt";
constexpr char windGust[] = "windgust.txt";
}

enum class LogValueKind {
    Reading,  // decoded from the station in tenths: logged as that tenth
    Computed, // derived (relative pressure): tenths cut, not rounded
};

QByteArray logLine(const QDateTime &when, double value, LogValueKind kind);

// Appends line to fileName, creating the file when missing; a file whose last
// line has no line feed gets one first, so line is never glued to it. Returns
// false, writing nothing, when the file cannot be opened or is not a regular
// file (a symbolic link, a FIFO, a directory), and false when the write fails;
// error then holds the reason.
bool appendLogLine(const QString &fileName, const QByteArray &line, QString *error = nullptr);
