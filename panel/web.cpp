#include "panel/web.h"

#include "common/picturecheck.h"
#include "common/textrules.h"
#include "panel/panellog.h"
#include "settings/defaults.h"

#include <QBuffer>
#include <QImageReader>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPainter>
#include <QTimer>
#include <QUrl>

namespace {

constexpr int maxRedirects = 5;

// Only a PNG, JPEG or GIF whose headers promise no more than the picture
// bounds is handed to a reader, and only to the reader of the format its
// bytes show: Qt's readers allocate whatever a header asks for.
QImage decodePicture(QByteArray body)
{
    const QByteArray format = pictureFormatName(sniffPictureFormat(body));
    if (format.isEmpty()) {
        qCDebug(lcPanel) << "web picture is no PNG, JPEG or GIF";
        return QImage();
    }
    if (!isDecodablePicture(body)) {
        qCDebug(lcPanel) << "web picture too large or broken:" << pictureDecodeSize(body);
        return QImage();
    }
    QBuffer buffer(&body);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    // For an animation this is its first frame.
    const QImage image = reader.read();
    if (image.isNull())
        qCDebug(lcPanel) << "web picture not decoded:" << reader.errorString();
    return image;
}

} // namespace

web::web(QWidget *parent, const QString &address, QNetworkAccessManager *networkManager)
    : QWidget(parent)
    , manager(networkManager)
{
    if (!manager) {
        manager = new QNetworkAccessManager(this);
    }
    setWindowTitle(tr("Web Image:"));
    setFixedSize(500, 280);
    urladr = address.isEmpty() ? QString::fromLatin1(Defaults::webPictureUrl) : address;
    webpage(urladr);
}

web::~web()
{
    if (load)
        disconnect(load, nullptr, this, nullptr);
}

QString web::withScheme(const QString &address)
{
    return withHttpScheme(address);
}

void web::webpage(QString address)
{
    if (!view) {
        view = new QLabel(this);
        view->setGeometry(0, 0, 1280, 1024);
        view->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        // A blank white page, as a browser shows before and after a failed load.
        QPalette pal = view->palette();
        pal.setColor(QPalette::Window, Qt::white);
        view->setPalette(pal);
        view->setAutoFillBackground(true);
    }
    urladr = address;
    refresh(urladr, 500, 280);
}

void web::refresh(QString address, int fiX, int fiY)
{
    setFixedSize(fiX, fiY);
    urladr = withScheme(address);

    // A newer load supersedes one still running and ends it at once, so a
    // slow or trickling server never holds more than one connection; only
    // the newest reports.
    if (load) {
        disconnect(load, nullptr, this, nullptr);
        load->supersede();
        load = nullptr;
    }
    const quint64 number = ++loadNumber;

    const QUrl url = parseWebAddress(urladr);
    if (!url.isValid()) {
        // Only web pictures are fetched; anything else (ftp, file, ...) fails
        // without touching the network, reported from the event loop like any load.
        qCDebug(lcPanel) << "web picture address not fetched:" << urladr;
        QTimer::singleShot(0, this, [this, number] {
            if (number == loadNumber)
                finishLoad(false, QImage());
        });
        return;
    }

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(maxRedirects);
    BoundedDownload::Limits limits;
    limits.maxBytes = maxDownloadBytes;
    limits.readBufferBytes = readChunkBytes;
    limits.transferTimeoutMs = transferTimeoutMs;
    limits.deadlineMs = loadDeadlineMs;
    load = BoundedDownload::get(manager, request, limits, this);
    connect(load, &BoundedDownload::finished, this, &web::loadFinished);
}

void web::loadFinished(const BoundedDownload::Result &result)
{
    load = nullptr;
    if (!result.ok()) {
        qCDebug(lcPanel) << "web picture load failed:" << BoundedDownload::outcomeName(result.outcome)
                         << result.status << result.errorText;
        finishLoad(false, QImage());
        return;
    }
    const QImage image = decodePicture(result.body);
    finishLoad(!image.isNull(), image);
}

void web::finishLoad(bool ok, const QImage &image)
{
    lastLoadOk = ok;
    if (ok)
        view->setPixmap(QPixmap::fromImage(image));
    else
        view->clear();
    hotovo();
}

void web::hotovo()
{
    emit nacitane();
}

void web::obrazok(int x, int y)
{
    if (x <= 0 || y <= 0) {
        picture = QPixmap();
        return;
    }
    QPixmap snapshot(x, y);
    snapshot.fill(Qt::transparent);
    view->render(&snapshot, QPoint(0, 0), QRegion(),
                 QWidget::DrawWindowBackground | QWidget::DrawChildren);
    picture = snapshot;
}
