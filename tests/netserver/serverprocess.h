#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// The real orvanta-server as a child process of a test: started on
// 127.0.0.1 (a free port, or the one given), and its port read from the
// line it logs when it listens. Stopped with SIGTERM when the object goes.
class ServerProcess
{
public:
    ~ServerProcess() { stop(); }

    // False (and the program's output in log()) when it did not come up.
    bool start(const QStringList &databaseAndOptions, quint16 port = 0)
    {
        m_output.clear();
        m_process.setProgram(QStringLiteral(ORVANTA_SERVER_PROGRAM));
        m_process.setArguments(QStringList{QStringLiteral("--listen"), QStringLiteral("127.0.0.1:%1").arg(port)}
                               + databaseAndOptions);
        m_process.start();
        if (!m_process.waitForStarted(10000))
            return false;
        const QRegularExpression listening(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)"));
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 20000 && m_process.state() == QProcess::Running) {
            m_process.waitForReadyRead(200);
            m_output += m_process.readAllStandardError();
            const QRegularExpressionMatch match = listening.match(QString::fromUtf8(m_output));
            if (match.hasMatch()) {
                m_port = quint16(match.captured(1).toUInt());
                return true;
            }
        }
        return false;
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(10000)) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    quint16 port() const { return m_port; }
    QString hostAndPort() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    QString log() { return QString::fromUtf8(m_output + m_process.readAllStandardError()); }

    // Runs a command of the program (add-station, ...) and gives its output.
    static QByteArray command(const QStringList &arguments, int *exitCode)
    {
        QProcess process;
        process.start(QStringLiteral(ORVANTA_SERVER_PROGRAM), arguments);
        process.waitForFinished(20000);
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return process.readAllStandardOutput();
    }

private:
    QProcess m_process;
    QByteArray m_output;
    quint16 m_port = 0;
};
