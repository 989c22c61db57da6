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

#include <algorithm>

namespace {

constexpr int maxRedirects = 5;

// Only a PNG, JPEG or GIF whose headers promise no more than the picture
// bounds is handed to a reader, and only to the reader of the format its
// bytes show: Qt's readers allocate whatever a header asks for. A picture
// not decoded comes with the reason, as the page tells it.
QImage decodePicture(QByteArray body, QString *reason)
{
    const QByteArray format = pictureFormatName(sniffPictureFormat(body));
    if (format.isEmpty()) {
        qCDebug(lcPanel) << "web picture is no PNG, JPEG or GIF";
        *reason = web::tr("it is no PNG, JPEG or GIF picture");
        return QImage();
    }
    if (!isDecodablePicture(body)) {
        qCDebug(lcPanel) << "web picture too large or broken:" << pictureDecodeSize(body);
        *reason = web::tr("the picture is too large or damaged");
        return QImage();
    }
    QBuffer buffer(&body);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
    // For an animation this is its first frame.
    const QImage image = reader.read();
    if (image.isNull()) {
        qCDebug(lcPanel) << "web picture not decoded:" << reader.errorString();
        *reason = web::tr("the picture could not be decoded");
    }
    return image;
}

// Why a download gave no picture, in a few words.
QString failureReason(const BoundedDownload::Result &result)
{
    switch (result.outcome) {
    case BoundedDownload::Outcome::TooLarge:
        return web::tr("the answer is too large");
    case BoundedDownload::Outcome::TimedOut:
        return web::tr("the server did not answer in time");
    case BoundedDownload::Outcome::Done:
    case BoundedDownload::Outcome::Superseded:
    case BoundedDownload::Outcome::Failed:
        break;
    }
    if (result.status != 0 && (result.status < 200 || result.status > 299))
        return web::tr("the server answered %1").arg(result.status);
    return result.errorText.isEmpty() ? web::tr("no connection") : result.errorText;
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
    retryTimer = new QTimer(this);
    retryTimer->setSingleShot(true);
    connect(retryTimer, &QTimer::timeout, this, [this] { refresh(urladr, width(), height()); });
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
        // Over the page's top left, where the window and the panel's thumbnail show it.
        notice = new QLabel(view);
        notice->setObjectName(QStringLiteral("failureNotice"));
        notice->setAlignment(Qt::AlignCenter);
        notice->setWordWrap(true);
        notice->setMargin(12);
        QPalette text = notice->palette();
        text.setColor(QPalette::WindowText, QColor(60, 60, 60));
        notice->setPalette(text);
        QFont font = notice->font();
        font.setPointSizeF(font.pointSizeF() * 1.6);
        notice->setFont(font);
        notice->hide();
    }
    urladr = address;
    refresh(urladr, 500, 280);
}

void web::refresh(QString address, int fiX, int fiY)
{
    setFixedSize(fiX, fiY);
    urladr = withScheme(address);
    retryTimer->stop();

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
                finishLoad(false, QImage(), tr("not a web address"));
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
        finishLoad(false, QImage(), failureReason(result));
        return;
    }
    QString reason;
    const QImage image = decodePicture(result.body, &reason);
    finishLoad(!image.isNull(), image, reason);
}

void web::finishLoad(bool ok, const QImage &image, const QString &reason)
{
    lastLoadOk = ok;
    if (ok) {
        view->setPixmap(QPixmap::fromImage(image));
        notice->hide();
        failuresInARow = 0;
    } else {
        // Not a blank page: it says why, and the picture is asked for again
        // later. An address that is no web address never gets any better.
        view->clear();
        notice->setText(tr("The picture could not be loaded: %1").arg(reason));
        notice->setGeometry(0, 0, width(), height());
        notice->show();
        if (parseWebAddress(urladr).isValid()) {
            const int shift = std::min(failuresInARow, 20);
            const qint64 wait = std::min<qint64>(qint64(firstRetryMs) << shift, longestRetryMs);
            ++failuresInARow;
            retryTimer->start(int(wait));
        }
    }
    hotovo();
}

QString web::failureText() const
{
    return lastLoadOk || !notice ? QString() : notice->text();
}

void web::setRetryDelays(int firstMs, int longestMs)
{
    firstRetryMs = std::max(1, firstMs);
    longestRetryMs = std::max(firstRetryMs, longestMs);
}

int web::pendingRetryMs() const
{
    return retryTimer->isActive() ? retryTimer->interval() : 0;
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
