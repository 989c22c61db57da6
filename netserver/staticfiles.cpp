/*
 * Loads every file the pages use into memory once, from the compiled-in resources and the
 * JavaScript folder. Each is kept with its content type, an ETag taken from its bytes and a
 * Last-Modified date. The constructor registers the resources before adding anything. add records
 * a source it cannot open in absent instead of failing. find and url look paths up only in the
 * table, so a request can reach nothing outside it.
 */
#include "netserver/staticfiles.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

// Outside any namespace, as Q_INIT_RESOURCE needs: the pages' own files are
// in a static library, whose resources are not registered by themselves.
static void registerWebResources()
{
    Q_INIT_RESOURCE(web);
}

namespace {

QByteArray contentTypeOf(const QString &path)
{
    if (path.endsWith(QLatin1String(".js")))
        return "text/javascript; charset=utf-8";
    if (path.endsWith(QLatin1String(".css")))
        return "text/css; charset=utf-8";
    if (path.endsWith(QLatin1String(".png")))
        return "image/png";
    if (path.endsWith(QLatin1String(".svg")))
        return "image/svg+xml";
    return "application/octet-stream";
}

QByteArray httpDate(const QDateTime &time)
{
    // The C locale keeps day and month names in English, as HTTP dates require, whatever the
    // process locale is.
    return QLocale::c().toString(time.toUTC(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss 'GMT'")).toLatin1();
}

} // namespace

StaticFiles::StaticFiles(const QString &javascriptDir)
{
    registerWebResources();
    for (const char *own : {"orvanta.css", "network.js", "station.js", "icon.svg"})
        add(QStringLiteral("orvanta/") + QLatin1String(own), QStringLiteral(":/orvanta/web/") + QLatin1String(own));
    // Served under the plain names; the minified copies are what is read.
    const QString dir = javascriptDir.endsWith(QLatin1Char('/')) ? javascriptDir : javascriptDir + QLatin1Char('/');
    add(QStringLiteral("leaflet/leaflet.js"), dir + QStringLiteral("leaflet/leaflet.min.js"));
    add(QStringLiteral("leaflet/leaflet.css"), dir + QStringLiteral("leaflet/leaflet.css"));
    for (const char *image : {"layers.png", "layers-2x.png", "marker-icon.png", "marker-icon-2x.png", "marker-shadow.png"})
        add(QStringLiteral("leaflet/images/") + QLatin1String(image), dir + QStringLiteral("leaflet/images/") + QLatin1String(image));
    add(QStringLiteral("chart.js/chart.js"), dir + QStringLiteral("chart.js/chart.min.js"));
}

void StaticFiles::add(const QString &path, const QString &source)
{
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly)) {
        absent.append(source);
        return;
    }
    File entry;
    entry.body = file.readAll();
    entry.contentType = contentTypeOf(path);
    // The ETag is the first 16 hex digits of the body's SHA-256 in double quotes, so it changes
    // whenever the bytes do.
    entry.etag = '"' + QCryptographicHash::hash(entry.body, QCryptographicHash::Sha256).toHex().left(16) + '"';
    // Compiled-in files have no date of their own: the program's is theirs.
    const QFileInfo info(source.startsWith(QLatin1Char(':')) ? QStringLiteral("/proc/self/exe") : source);
    QDateTime modified = info.lastModified();
    if (!modified.isValid())
        modified = QDateTime::currentDateTimeUtc();
    entry.lastModified = httpDate(modified);
    files.insert(path, entry);
}

const StaticFiles::File *StaticFiles::find(const QString &path) const
{
    const auto it = files.constFind(path);
    return it == files.constEnd() ? nullptr : &it.value();
}

QString StaticFiles::url(const QString &path) const
{
    const File *file = find(path);
    QString address = QStringLiteral("/static/") + path;
    if (file)
        address += QStringLiteral("?v=") + QString::fromLatin1(file->etag.mid(1, 8));
    return address;
}
