#include "tests/support/loopbackmanager.h"

#include <QNetworkProxy>
#include <QNetworkRequest>

QNetworkReply *LoopbackManager::createRequest(Operation op, const QNetworkRequest &request,
                                              QIODevice *outgoingData)
{
    requested.append(request.url());
    const QString host = request.url().host();
    const bool viaLocalProxy = proxy().type() == QNetworkProxy::HttpProxy
                               && proxy().hostName() == QLatin1String("127.0.0.1");
    if (host == QLatin1String("127.0.0.1") || viaLocalProxy)
        return QNetworkAccessManager::createRequest(op, request, outgoingData);
    QNetworkRequest local(request);
    local.setUrl(QUrl(QStringLiteral("http://127.0.0.1:1/blocked")));
    return QNetworkAccessManager::createRequest(op, local, outgoingData);
}
