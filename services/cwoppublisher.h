#pragma once

#include "services/servicepublisher.h"

#include <QByteArray>
#include <QPointer>

class QTcpSocket;
class QTimer;

// CWOP, the Citizen Weather Observer Program: an APRS-IS connection per
// report (log in, read the server's answer, send one weather packet, close).
// Reports go at fixed slots two minutes past each five-minute mark (hh:02,
// hh:07, ...), so never more often than every five minutes and not on the
// marks, where every station would send; each slot sends the latest fresh
// reading when it is at most ten minutes old and was not sent before.
class CwopPublisher : public ServicePublisher
{
    Q_OBJECT
public:
    static constexpr qint64 LongestAgeMs = 10 * 60 * 1000;
    static constexpr qint64 MaxAnswerBytes = 4 * 1024;
    static constexpr int DefaultPort = 14580;

    CwopPublisher(const Clock &clock, QObject *parent = nullptr);

    void setPlace(double latitude, double longitude) override;
    void offer(const Reading &reading) override;

    // When the next slot comes (invalid while off).
    QDateTime nextSlot() const { return m_nextSlot; }

public slots:
    // A slot came: the latest reading goes out when it may.
    void slotReached();

protected:
    void send(const ServiceObservation &observation, const ServiceAccount &account) override;
    void abandon() override;
    void accountChanged() override;

private:
    void armSlot();
    void readAnswer();
    void end(bool accepted, const QString &text);

    double m_latitude = 0.0;
    double m_longitude = 0.0;
    Reading m_latest;
    bool m_latestSent = true;
    QDateTime m_nextSlot;
    QTimer *m_slotTimer = nullptr;

    // The try under way.
    QPointer<QTcpSocket> m_socket;
    QTimer *m_deadline = nullptr;
    QByteArray m_packet;
    QByteArray m_answer;
    qint64 m_answerBytes = 0;
    bool m_loggedIn = false;   // the login line went out
    bool m_packetSent = false;
    bool m_withPasscode = false;
    QString m_host;
};
