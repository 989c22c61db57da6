#pragma once

#include "server/uploadbacklog.h"

#include <QMetaType>
#include <QObject>
#include <QString>

#include <memory>

class QTimer;
class ReadingArchive;

// A reading of the archive to be uploaded again, with its own time (UTC
// seconds) and the values an upload carries.
struct ResendReading
{
    qint64 time = 0;
    double temperature = 0;   // °C
    double pressure = 0;      // hPa, relative
    double humidity = 0;      // %
    double wind = 0;          // m/s
    double direction = 0;     // degrees
};

Q_DECLARE_METATYPE(ResendReading)

// Sends again, from the archive, the readings the project's web server
// missed while it did not answer (UploadBacklog keeps the account). Reading
// the archive and keeping the account in its file are disk work, so the
// object lives on a thread of its own; the server link talks to it only
// through queued calls, and it answers with resendDue(). One reading is out
// at a time, resendIntervalMs apart, so the server's pace is kept.
class UploadResender : public QObject
{
    Q_OBJECT
public:
    // The archive is read (never written) at archivePath; the account is
    // kept in markPath.
    UploadResender(const QString &archivePath, const QString &markPath, QObject *parent = nullptr);
    ~UploadResender() override;

    // Spacing between readings sent again; and the wait after the server
    // said the last one came too soon (its pace is per station).
    int resendIntervalMs = 35 * 1000;
    int tooSoonDelayMs = 60 * 1000;

public slots:
    // The station and server the account is for ("name@host"), and the
    // upload pace in seconds. The account of another tag is started afresh.
    void setStation(const QString &tag, qint64 spacingSeconds);
    // How the server answered a reading uploaded as it came (HTTP status, 0
    // for none).
    void liveAnswered(qint64 time, int httpStatus);
    // How the server answered a reading of resendDue().
    void resendAnswered(qint64 time, int httpStatus);

signals:
    void resendDue(const ResendReading &reading);
    // The account was written (tests wait for it).
    void accountSaved(const QByteArray &text);

private:
    void step();
    void save();
    void scheduleStep(int delayMs);

    QString m_archivePath;
    QString m_markPath;
    std::unique_ptr<ReadingArchive> m_archive;   // opened on this object's thread, when first needed
    UploadBacklog m_backlog;
    bool m_loaded = false;
    qint64 m_spacing = 29 * 60;
    std::optional<qint64> m_inFlight;   // the time of the reading out now
    QTimer *m_timer = nullptr;
};
