#pragma once

#include "common/boundeddownload.h"

#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QNetworkAccessManager;
class QTimer;

// The "Web Image:" window: downloads one picture from the web (by default the
// world weather summary) and shows its top-left part. The panel's page 3
// thumbnail is a snapshot of it. Every load, good or bad, ends in nacitane().
// A load that fails says why on the page and is tried again later, after a
// wait that doubles with each failure in a row.
class web : public QWidget
{
    Q_OBJECT
public:
    // An empty address means the built-in world weather summary picture. The
    // manager is not owned; without one, the window makes its own.
    explicit web(QWidget *parent = nullptr, const QString &address = QString(),
                 QNetworkAccessManager *manager = nullptr);
    ~web() override;

    // The address as it will be fetched: "http://" goes in front unless the
    // text starts with a scheme (in any case) and "://".
    static QString withScheme(const QString &address);

    // Bounds on one download; a larger body is aborted and counts as a failed load.
    static constexpr qint64 maxDownloadBytes = 4 * 1024 * 1024;
    // What Qt may hold unread for a load before it stops reading the socket.
    static constexpr qint64 readChunkBytes = 256 * 1024;
    // Longest time without progress, and longest time for a whole load.
    static constexpr int defaultTransferTimeoutMs = 30000;
    static constexpr int defaultLoadDeadlineMs = 120000;
    void setTransferTimeout(int milliseconds) { transferTimeoutMs = milliseconds; }
    void setLoadDeadline(int milliseconds) { loadDeadlineMs = milliseconds; }

    // True when the last finished load gave a picture.
    bool lastLoadSucceeded() const { return lastLoadOk; }
    // What the page says after a failed load ("The picture could not be
    // loaded: ..."); empty after a good one.
    QString failureText() const;

    // The waits before a failed load is tried again: the first, doubled with
    // each failure in a row up to the longest. A new load (refresh) starts
    // from the first again once it succeeds.
    static constexpr int defaultFirstRetryMs = 60 * 1000;
    static constexpr int defaultLongestRetryMs = 30 * 60 * 1000;
    void setRetryDelays(int firstMs, int longestMs);
    // The wait before the pending retry; 0 when none is pending.
    int pendingRetryMs() const;

    QLabel *view = nullptr;   // child; shows the downloaded picture at its top left
    QPixmap picture;          // last snapshot of the view, made by obrazok()
    QString urladr;           // address last loaded

signals:
    void nacitane();

public slots:
    void webpage(QString urladr);
    void obrazok(int x, int y);
    void refresh(QString urladr, int fiX, int fiY);
    void hotovo();

private:
    void finishLoad(bool ok, const QImage &image, const QString &reason = QString());
    void loadFinished(const BoundedDownload::Result &result);

    QNetworkAccessManager *manager = nullptr;
    QPointer<BoundedDownload> load;
    quint64 loadNumber = 0;
    int transferTimeoutMs = defaultTransferTimeoutMs;
    int loadDeadlineMs = defaultLoadDeadlineMs;
    bool lastLoadOk = false;
    QLabel *notice = nullptr;       // child of the view: why the last load failed
    QTimer *retryTimer = nullptr;
    int firstRetryMs = defaultFirstRetryMs;
    int longestRetryMs = defaultLongestRetryMs;
    int failuresInARow = 0;
};
