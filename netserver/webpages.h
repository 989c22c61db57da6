#pragma once

#include "netserver/storage.h"

#include <QByteArray>
#include <QString>

#include <functional>

// The network's HTML pages, put together from values: no database, file or
// clock inside, so each page is a plain function of what it shows. Every
// text that comes from a station or a request goes through htmlEscape();
// the pages hold no script of their own (the Content-Security-Policy allows
// only the server's files), so what the scripts need rides in data-
// attributes.

enum class PageLanguage { English, Slovak };

// Escapes & < > " and ' for use in element text and quoted attributes.
QString htmlEscape(const QString &text);
// "UTC+1", "UTC-3", "UTC"; an unknown zone is UTC.
QString zoneName(const std::optional<int> &hoursEast);
// The language a browser asks for in Accept-Language (q-values honoured):
// Slovak (or Czech, which reads it) when preferred over English.
PageLanguage pickLanguage(const QByteArray &acceptLanguage);
// "5 s", "12 min", "3 h 5 min", "2 d 4 h"; the age of a reading.
QString ageText(qint64 seconds);
// The link to a station's page.
QString stationPageUrl(const QString &name);

// What every page needs besides its content.
struct PageFrame
{
    // Appended to a static file's path as "?v=..." so a browser may keep it
    // for long and still fetches a new copy after an upgrade.
    std::function<QString(const QString &path)> staticUrl;
    QString tilesTemplate;      // empty: no map tiles
    QString tilesAttribution;
};

// The sort keys of the network page's table: name, place, age, temperature,
// humidity, pressure, wind; "-key" sorts downwards. Anything else is "name".
QString normalizedSort(const QString &sort);
// The stations the network page shows (heard from in the last 24 hours),
// sorted as asked; unknown values sort last either way.
QVector<StationSummary> networkStations(const QVector<StationSummary> &all, qint64 now, const QString &sort);

QByteArray networkPage(const PageFrame &frame, const QVector<StationSummary> &all, qint64 now, const QString &sort);
QByteArray stationPage(const PageFrame &frame, const StationSummary &station, const DayExtremes &today,
                       qint64 now);
QByteArray stationMissingPage(const PageFrame &frame, const QString &name);
QByteArray tutorialPage(const PageFrame &frame, PageLanguage language, const QString &serverUrl);
QByteArray notFoundPage(const PageFrame &frame);

// Midnight of the day holding `now` in a zone whole hours east of UTC.
qint64 localDayStart(qint64 now, const std::optional<int> &hoursEast);
