#include "common/boundeddownload.h"

#include "common/commonlog.h"

#include <QNetworkAccessManager>
#include <QRegularExpression>
#include <QTimer>

namespace {

int statusOf(const QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

bool isSuccess(int status)
{
    return status >= 200 && status < 300;
}

} // namespace

BoundedDownload *BoundedDownload::get(QNetworkAccessManager *via, QNetworkRequest request, const Limits &limits,
                                      QObject *parent, ManagerUse use)
{
    auto *load = new BoundedDownload(via, limits, parent, use);
    load->start(std::move(request), nullptr);
    return load;
}

BoundedDownload *BoundedDownload::post(QNetworkAccessManager *via, QNetworkRequest request, const QByteArray &body,
                                       const Limits &limits, QObject *parent, ManagerUse use)
{
    auto *load = new BoundedDownload(via, limits, parent, use);
    load->start(std::move(request), &body);
    return load;
}

BoundedDownload::BoundedDownload(QNetworkAccessManager *via, const Limits &loadLimits, QObject *parent,
                                 ManagerUse use)
    : QObject(parent), manager(via), managerUse(use), limits(loadLimits)
{
    static const int registered = qRegisterMetaType<BoundedDownload::Result>();
    Q_UNUSED(registered)
    // A manager made for this load goes with it, and with it its reply.
    if (via && use == ManagerUse::OwnedByLoad)
        via->setParent(this);
}

BoundedDownload::~BoundedDownload()
{
    releaseReply();
}

void BoundedDownload::start(QNetworkRequest request, const QByteArray *body)
{
    running = true;
    if (!manager) {
        end(Outcome::Failed, QStringLiteral("no network manager"));
        return;
    }
    // Without this Qt asks for gzip or deflate and inflates the answer in its
    // network thread before a single byte can be counted here.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setTransferTimeout(limits.transferTimeoutMs);
    reply = body ? manager->post(request, *body) : manager->get(request);
    // Qt's network thread reads no further while this much waits unread.
    reply->setReadBufferSize(limits.readBufferBytes);
    connect(reply, &QNetworkReply::metaDataChanged, this, &BoundedDownload::onMetaData);
    connect(reply, &QNetworkReply::readyRead, this, &BoundedDownload::onReadyRead);
    connect(reply, &QNetworkReply::finished, this, &BoundedDownload::onReplyFinished);
    // A manager deleted under a running load takes its reply along.
    connect(reply, &QObject::destroyed, this, [this] { end(Outcome::Failed, QStringLiteral("request deleted")); });
    // The transfer time-out only fires while nothing moves; a server that
    // trickles a byte now and then is ended by this.
    if (limits.deadlineMs > 0) {
        deadline = new QTimer(this);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, this, [this] {
            end(Outcome::TimedOut, QStringLiteral("deadline passed"));
        });
        deadline->start(limits.deadlineMs);
    }
}

void BoundedDownload::onMetaData()
{
    if (!running)
        return;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid())
        result.status = status.toInt();
    // Redirects that Qt follows itself are left to it; anything from 400 on is final.
    if (limits.requireSuccess && result.status >= 400) {
        end(Outcome::Failed, QStringLiteral("HTTP status %1").arg(result.status));
        return;
    }
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    if (length.isValid() && length.toLongLong() > limits.maxBytes)
        end(Outcome::TooLarge, QStringLiteral("announced %1 bytes").arg(length.toLongLong()));
}

void BoundedDownload::onReadyRead()
{
    if (!running)
        return;
    const qint64 available = reply->bytesAvailable();
    if (result.received + available > limits.maxBytes) {
        result.received += available;
        end(Outcome::TooLarge, QStringLiteral("more than %1 bytes").arg(limits.maxBytes));
        return;
    }
    if (limits.keepBody) {
        const QByteArray chunk = reply->read(available);
        result.body += chunk;
        result.received += chunk.size();
    } else {
        result.received += reply->skip(available);
    }
}

void BoundedDownload::onReplyFinished()
{
    if (!running)
        return;
    onReadyRead();
    if (!running)
        return;
    result.status = statusOf(reply);
    const QNetworkReply::NetworkError error = reply->error();
    if (error == QNetworkReply::NoError && (!limits.requireSuccess || isSuccess(result.status)))
        end(Outcome::Done, QString());
    else if (error == QNetworkReply::OperationCanceledError)
        // Only Qt's own transfer time-out cancels a reply this object has not ended.
        end(Outcome::TimedOut, reply->errorString());
    else
        end(Outcome::Failed, error == QNetworkReply::NoError ? QStringLiteral("HTTP status %1").arg(result.status)
                                                             : reply->errorString());
}

void BoundedDownload::supersede()
{
    if (!running)
        return;
    // Called from outside the reply's own signals, so the reply can go at
    // once: its connection is closed before a newer load opens one.
    if (QNetworkReply *current = reply) {
        reply = nullptr;
        disconnect(current, nullptr, this, nullptr);
        delete current;
    }
    end(Outcome::Superseded, QStringLiteral("superseded"));
}

void BoundedDownload::end(Outcome outcome, const QString &errorText)
{
    if (!running)
        return;
    running = false;
    if (deadline)
        deadline->stop();
    result.outcome = outcome;
    result.errorText = errorText;
    if (outcome != Outcome::Done) {
        // An address may carry a password in its query (the weather
        // networks' uploads): the log names the host only, also where Qt's
        // own error text quotes the whole address.
        const QString host = reply ? reply->url().host() : QString();
        QString said = errorText;
        said.replace(QRegularExpression(QStringLiteral("\\b[a-zA-Z][a-zA-Z0-9+.-]*://\\S*")), host);
        qCDebug(lcCommon) << "download from" << host << "ended:" << outcomeName(outcome) << said;
    }
    releaseReply();
    // Always from the event loop, so a caller starting the next load inside
    // its handler, or superseding this one, never finds itself re-entered.
    QMetaObject::invokeMethod(this, [this] {
        emit finished(result);
        deleteLater();
    }, Qt::QueuedConnection);
}

void BoundedDownload::releaseReply()
{
    if (!reply)
        return;
    QNetworkReply *ended = reply;
    reply = nullptr;
    disconnect(ended, nullptr, this, nullptr);
    // Deleting a running reply ends its request and closes the connection.
    // abort() would do the same but has Qt warn "Internal problem" when the
    // reply's own failure is already queued from the network thread.
    ended->deleteLater();
}

QString BoundedDownload::outcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Done:
        return QStringLiteral("done");
    case Outcome::Failed:
        return QStringLiteral("failed");
    case Outcome::TooLarge:
        return QStringLiteral("too large");
    case Outcome::TimedOut:
        return QStringLiteral("timed out");
    case Outcome::Superseded:
        return QStringLiteral("superseded");
    }
    return QString();
}
