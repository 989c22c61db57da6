/*
 * Sends the latest fresh reading to a CWOP server over a plain TCP connection, at slots that
 * ServicePacer provides. offer stores the reading and arms a precise single-shot timer.
 * slotReached re-arms for the next slot and starts a send only if the reading is unsent, young
 * enough and due. send connects, writes the login once connected, waits for the logresp line, then
 * writes the packet and closes. A disconnect after the packet has been written counts as accepted.
 * Every outcome goes through end(), which stops the deadline, detaches and aborts the socket, and
 * reports through finish(). Each socket lambda compares its socket with m_socket, so late signals
 * from an abandoned socket are ignored.
 */
#include "services/cwoppublisher.h"

#include "common/clock.h"
#include "common/textrules.h"
#include "services/serviceobservation.h"
#include "services/servicerequests.h"
#include "services/serviceslog.h"

#include <QTcpSocket>
#include <QTimer>

CwopPublisher::CwopPublisher(const Clock &clock, QObject *parent) : ServicePublisher(ServiceId::Cwop, clock, parent)
{
    m_slotTimer = new QTimer(this);
    m_slotTimer->setSingleShot(true);
    m_slotTimer->setTimerType(Qt::PreciseTimer);
    connect(m_slotTimer, &QTimer::timeout, this, &CwopPublisher::slotReached);
    m_deadline = new QTimer(this);
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, [this] {
        // m_loggedIn is set on connection, so the message separates a failed connection from a
        // missing login answer. Seconds are rounded up: 15500 ms reads "16 s".
        end(false, m_loggedIn ? tr("no login answer from %1 within %2 s").arg(m_host).arg((deadlineMs() + 999) / 1000)
                              : tr("no connection to %1 within %2 s").arg(m_host).arg((deadlineMs() + 999) / 1000));
    });
}

void CwopPublisher::setPlace(double latitude, double longitude)
{
    m_latitude = latitude;
    m_longitude = longitude;
}

void CwopPublisher::accountChanged()
{
    // The reading held now is never sent; only a reading offered after this call can be.
    m_latestSent = true;
    armSlot();
}

void CwopPublisher::armSlot()
{
    if (!isActive()) {
        m_slotTimer->stop();
        m_nextSlot = QDateTime();
        return;
    }
    const QDateTime now = m_clock.now();
    const qint64 nowMs = now.toMSecsSinceEpoch();
    const qint64 slot = ServicePacer::nextSlot(nowMs + 1);
    m_nextSlot = now.addMSecs(slot - nowMs);
    // The timer waits at least 1 ms, even when the slot is now or already past.
    m_slotTimer->start(int(qMax<qint64>(1, slot - nowMs)));
}

void CwopPublisher::offer(const Reading &reading)
{
    if (!isActive() || !reading.fresh)
        return;
    m_latest = reading;
    m_latestSent = false;
    // A timer that is already armed is left alone, so new readings do not push the slot back.
    if (!m_slotTimer->isActive())
        armSlot();
}

void CwopPublisher::slotReached()
{
    // The next slot is armed first, so the schedule keeps running even when nothing is sent this
    // time.
    armSlot();
    if (!isActive() || m_latestSent || isBusy())
        return;
    const qint64 now = m_clock.now().toMSecsSinceEpoch();
    const qint64 readingMs = m_latest.time.toMSecsSinceEpoch();
    // A report is of this moment: an older reading is not sent at all.
    if (now - readingMs > LongestAgeMs || !m_pacer.isDue(readingMs, now))
        return;
    // The reading is marked sent and the pacer told before the send starts, so a failed send is
    // not retried with this reading.
    m_latestSent = true;
    m_pacer.sent(readingMs);
    start(m_latest, account(), false);
}

void CwopPublisher::send(const ServiceObservation &observation, const ServiceAccount &account)
{
    const HostPort server = parseHostPort(account.address);
    m_host = server.host;
    m_packet = ServiceRequests::cwopPacket(observation, account.id, m_latitude, m_longitude);
    m_answer.clear();
    m_answerBytes = 0;
    m_loggedIn = false;
    m_packetSent = false;
    // A key of "-1" means no passcode; an unverified login is then accepted.
    m_withPasscode = account.key.trimmed() != QLatin1String("-1");
    if (!server.isValid()) {
        // Queued, so finish runs after send has returned rather than inside it.
        QMetaObject::invokeMethod(this, [this] { end(false, tr("the server address is not usable")); }, Qt::QueuedConnection);
        return;
    }
    const QByteArray login = ServiceRequests::cwopLogin(account.id, account.key);
    m_socket = new QTcpSocket(this);
    QTcpSocket *socket = m_socket;
    connect(socket, &QTcpSocket::connected, this, [this, socket, login] {
        if (socket != m_socket)
            return;
        m_loggedIn = true;
        socket->write(login);
    });
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
        if (socket == m_socket)
            readAnswer();
    });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        if (socket != m_socket)
            return;
        // The send succeeds only if the packet was queued and nothing is left unwritten.
        if (m_packetSent && socket->bytesToWrite() == 0)
            end(true, QString());
        else
            end(false, tr("%1 closed the connection before the report was sent").arg(m_host));
    });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket](QAbstractSocket::SocketError error) {
        if (socket != m_socket)
            return;
        // The server closing after the report is how a report ends.
        if (error == QAbstractSocket::RemoteHostClosedError && m_packetSent)
            return;
        end(false, socket->errorString());
    });
    m_deadline->start(deadlineMs());
    qCDebug(lcServices).noquote() << title() << "connecting to" << m_host;
    // A port of 0 in the address means the default port.
    socket->connectToHost(server.host, quint16(server.port > 0 ? server.port : DefaultPort));
}

void CwopPublisher::readAnswer()
{
    while (m_socket && m_socket->bytesAvailable() > 0) {
        // Bytes are counted over the whole connection, including those that arrive after the
        // packet; more than MaxAnswerBytes in total ends the send.
        const QByteArray chunk = m_socket->read(qMin<qint64>(m_socket->bytesAvailable(), MaxAnswerBytes));
        m_answerBytes += chunk.size();
        if (m_answerBytes > MaxAnswerBytes) {
            end(false, tr("%1 said more than a login answer").arg(m_host));
            return;
        }
        // Once the packet is out, further answer bytes are only counted.
        if (m_packetSent)
            continue;
        m_answer += chunk;
        int newline;
        while ((newline = m_answer.indexOf('\n')) >= 0) {
            const QByteArray line = m_answer.left(newline).trimmed();
            m_answer.remove(0, newline + 1);
            // "# logresp CALL verified, server NAME" answers the login; the
            // server's greeting comes before it.
            if (!m_loggedIn || !line.startsWith("# logresp"))
                continue;
            if (m_withPasscode && line.contains(" unverified")) {
                // mid(2) drops the leading "# " from the server's line.
                end(false, QString::fromLatin1(line.mid(2)));
                return;
            }
            m_packetSent = true;
            m_socket->write(m_packet);
            // Closed once everything is written; disconnected() tells.
            m_socket->disconnectFromHost();
            return;
        }
    }
}

void CwopPublisher::end(bool accepted, const QString &text)
{
    abandon();
    finish(accepted, text);
}

void CwopPublisher::abandon()
{
    m_deadline->stop();
    if (m_socket) {
        QTcpSocket *socket = m_socket;
        m_socket = nullptr;
        // Signals are disconnected before abort(), so abort's own signals cannot call end() a
        // second time.
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}
