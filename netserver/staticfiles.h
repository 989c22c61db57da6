#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

// The files the pages load, held in memory so the network thread never
// waits on the disk: the project's own stylesheet and scripts (compiled in
// from web/web.qrc) and Leaflet and Chart.js from Debian's libjs-leaflet and
// libjs-chart.js, read once at start from the JavaScript folder
// (/usr/share/javascript unless told). Only the files listed here are
// served; a path is never joined to a folder.
class StaticFiles
{
public:
    struct File
    {
        QByteArray body;
        QByteArray contentType;
        QByteArray etag;           // "\"<first 16 hex digits of its SHA-256>\""
        QByteArray lastModified;   // HTTP date
    };

    explicit StaticFiles(const QString &javascriptDir);

    // The file served at /static/<path>, or null.
    const File *find(const QString &path) const;
    // "/static/<path>?v=<version>": the version changes with the file's
    // bytes, so browsers may keep the address for long.
    QString url(const QString &path) const;
    // The Debian files that could not be read (the pages then lack a map
    // or charts); said once at start.
    QStringList missing() const { return absent; }

private:
    void add(const QString &path, const QString &source);

    QHash<QString, File> files;
    QStringList absent;
};
