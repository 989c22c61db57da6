#include "panel/web.h"

#include "panel/panellog.h"
#include "settings/defaults.h"

#include <QBuffer>
#include <QImageReader>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace {
// A picture larger than this is not decoded, however small its file is.
constexpr int maxPictureSide = 8192;
constexpr qint64 maxPicturePixels = 32LL * 1024 * 1024;
constexpr int maxRedirects = 5;
}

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
    if (reply) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

QString web::withScheme(const QString &address)
{
    // Only a lower-case scheme counts: "HTTP://x" gets a second scheme in front.
    static const QRegularExpression scheme(QStringLiteral("^[a-z]+://"));
    if (scheme.match(address).hasMatch())
        return address;
    return QStringLiteral("http://") + address;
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

    // A newer load supersedes one still running; only the newest reports.
    // The older one is left to end on its own rather than aborted: aborting a
    // reply whose failure is already on its way from the network thread makes
    // Qt warn "QNetworkReplyImplPrivate::error: Internal problem", which
    // happened at every start without a server, the panel refreshing right
    // after the window's own first load. Nothing reads it any more, so it
    // holds at most one read buffer until its time-out ends it.
    if (reply) {
        QNetworkReply *superseded = reply;
        disconnect(superseded, nullptr, this, nullptr);
        if (superseded->isFinished())
            superseded->deleteLater();
        else
            connect(superseded, &QNetworkReply::finished, superseded, &QObject::deleteLater);
        reply = nullptr;
    }
    const quint64 number = ++loadNumber;

    const QUrl url(urladr, QUrl::TolerantMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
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
    request.setTransferTimeout(transferTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(maxRedirects);
    QNetworkReply *current = manager->get(request);
    reply = current;
    // Qt's network thread reads no further while this much waits unread, and
    // each arrival is moved into the body at once, so even an answer that
    // never ends holds no more than the bound.
    current->setReadBufferSize(readChunkBytes);
    auto body = std::make_shared<QByteArray>();

    // A body larger than the bound is never kept: refused on its announced
    // length, or as soon as more than that has arrived.
    connect(current, &QNetworkReply::metaDataChanged, this, [current] {
        const QVariant length = current->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxDownloadBytes) {
            qCDebug(lcPanel) << "web picture too large, aborted";
            current->abort();
        }
    });
    connect(current, &QNetworkReply::readyRead, this, [current, body] {
        if (body->size() + current->bytesAvailable() > maxDownloadBytes) {
            qCDebug(lcPanel) << "web picture too large, aborted";
            *body = QByteArray();
            current->abort();
            return;
        }
        body->append(current->readAll());
    });
    connect(current, &QNetworkReply::finished, this, [this, current, body] {
        QByteArray taken;
        taken.swap(*body);
        replyFinished(current, taken);
    });
}

void web::replyFinished(QNetworkReply *finished, QByteArray body)
{
    finished->deleteLater();
    if (finished != reply)
        return;
    reply = nullptr;

    QImage image;
    const int status = finished->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (finished->error() != QNetworkReply::NoError || status < 200 || status > 299) {
        qCDebug(lcPanel) << "web picture load failed:" << status << finished->errorString();
    } else {
        // What is still unread is checked before it is read: read(limit)
        // would reserve the whole limit for every picture, however small.
        const bool fits = body.size() + finished->bytesAvailable() <= maxDownloadBytes;
        if (fits)
            body += finished->readAll();
        if (!fits) {
            qCDebug(lcPanel) << "web picture too large";
        } else {
            QBuffer buffer(&body);
            buffer.open(QIODevice::ReadOnly);
            QImageReader reader(&buffer);
            reader.setDecideFormatFromContent(true);
            const QSize size = reader.size();
            if (size.isValid()
                && (size.width() > maxPictureSide || size.height() > maxPictureSide
                    || qint64(size.width()) * size.height() > maxPicturePixels)) {
                qCDebug(lcPanel) << "web picture dimensions too large:" << size;
            } else {
                // For an animation this is its first frame.
                image = reader.read();
                if (image.isNull())
                    qCDebug(lcPanel) << "web picture not decoded:" << reader.errorString();
            }
        }
    }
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
