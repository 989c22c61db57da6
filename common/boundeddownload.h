#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QString>

class QNetworkAccessManager;
class QTimer;

// One HTTP request whose answer can never cost more than its limits: it asks
// for the body as sent (no gzip or deflate that Qt would inflate before
// anything could count it), counts every byte it is handed and ends the
// request past its limit, and ends it as well when nothing moves for the
// transfer time-out or the whole load outlasts its deadline. A load ends in
// exactly one finished() signal, however it ends (also when a newer load
// supersedes it); then the object deletes itself.
class BoundedDownload : public QObject
{
    Q_OBJECT
public:
    struct Limits
    {
        qint64 maxBytes = 0;             // body bytes taken before the load is cut
        qint64 readBufferBytes = 64 * 1024;   // what Qt may hold unread
        int transferTimeoutMs = 30000;   // longest time without progress
        int deadlineMs = 30000;          // longest time for the whole load; 0: none
        bool keepBody = true;            // false: the body is read away and counted only
        // true: a status other than 2xx ends the load as soon as it is known.
        bool requireSuccess = true;
    };

    enum class Outcome {
        Done,         // the whole answer came, within the limits
        Failed,       // network or HTTP error (or a status other than 2xx)
        TooLarge,     // more than maxBytes came or was announced
        TimedOut,     // no progress for the transfer time-out, or past the deadline
        Superseded    // ended by supersede() or cancel()
    };

    struct Result
    {
        Outcome outcome = Outcome::Failed;
        int status = 0;           // the HTTP status, 0 when none came
        QByteArray body;          // with keepBody, what came (all of it when Done)
        qint64 received = 0;      // body bytes counted
        QString errorText;
        bool ok() const { return outcome == Outcome::Done; }
    };

    // Who deletes the manager a load is sent through.
    enum class ManagerUse {
        Shared,   // the caller's; left alone
        OwnedByLoad   // made for this load (a proxied one): deleted with it
    };

    // Sends the request through the manager. The object is a child of parent
    // until it has finished; finished() always comes from the event loop,
    // never from inside these calls.
    static BoundedDownload *get(QNetworkAccessManager *via, QNetworkRequest request, const Limits &limits,
                                QObject *parent, ManagerUse use = ManagerUse::Shared);
    static BoundedDownload *post(QNetworkAccessManager *via, QNetworkRequest request, const QByteArray &body,
                                 const Limits &limits, QObject *parent, ManagerUse use = ManagerUse::Shared);

    ~BoundedDownload() override;

    // Ends the load now (a newer one takes its place): finished() reports
    // Superseded, and the connection is closed.
    void supersede();
    bool isRunning() const { return running; }

    static QString outcomeName(Outcome outcome);

signals:
    void finished(const BoundedDownload::Result &result);

private:
    BoundedDownload(QNetworkAccessManager *via, const Limits &limits, QObject *parent, ManagerUse use);
    void start(QNetworkRequest request, const QByteArray *body);
    void onMetaData();
    void onReadyRead();
    void onReplyFinished();
    void end(Outcome outcome, const QString &errorText);
    void releaseReply();

    QPointer<QNetworkAccessManager> manager;
    ManagerUse managerUse;
    Limits limits;
    QPointer<QNetworkReply> reply;   // its manager may go first
    QTimer *deadline = nullptr;
    Result result;
    bool running = false;
};

Q_DECLARE_METATYPE(BoundedDownload::Result)
