#pragma once

#include <QList>
#include <QNetworkAccessManager>
#include <QUrl>

// A network manager for tests that can never reach past the loopback
// interface: every request is recorded, and one for any other host is sent
// to a closed local port instead, so it fails at once without a name lookup.
class LoopbackManager : public QNetworkAccessManager
{
    Q_OBJECT
public:
    using QNetworkAccessManager::QNetworkAccessManager;

    QList<QUrl> requested;

protected:
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request,
                                 QIODevice *outgoingData) override;
};
