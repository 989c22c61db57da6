#include "server/uploadbacklog.h"

#include <QList>

#include <algorithm>

namespace {

QByteArray timeToken(const std::optional<qint64> &time)
{
    return time ? QByteArray::number(*time) : QByteArrayLiteral("-");
}

bool readTime(const QByteArray &token, std::optional<qint64> *time)
{
    if (token == "-") {
        time->reset();
        return true;
    }
    bool ok = false;
    const qint64 value = token.toLongLong(&ok, 10);
    if (!ok || value < 0)
        return false;
    *time = value;
    return true;
}

} // namespace

UploadBacklog::Answer UploadBacklog::answerOf(int httpStatus)
{
    if (httpStatus == 200)
        return Answer::Accepted;
    if (httpStatus == 429)
        return Answer::TooSoon;
    // 408 says the request came too slowly: the reading itself was fine.
    if (httpStatus >= 400 && httpStatus < 500 && httpStatus != 408)
        return Answer::Refused;
    // No answer, a redirect, 5xx: the server could not take it now.
    return Answer::NoAnswer;
}

void UploadBacklog::liveAnswered(qint64 time, Answer answer, qint64 spacingSeconds)
{
    if (answer == Answer::Accepted) {
        m_newest = m_newest ? std::max(*m_newest, time) : time;
        if (m_missed) {
            m_holeEnd = time;
            m_missed = false;
        } else if (!m_holeEnd) {
            m_last = m_last ? std::max(*m_last, time) : time;
        }
        return;
    }
    // The first reading the server ever missed is the first to send again.
    if (!m_last)
        m_last = time - spacingSeconds;
    m_missed = true;
    // Sending again stops until the server takes a reading again; the hole
    // then reaches up to that reading.
    m_holeEnd.reset();
}

std::optional<UploadBacklog::Window> UploadBacklog::window(qint64 spacingSeconds) const
{
    if (!m_holeEnd || !m_last)
        return std::nullopt;
    Window w;
    w.from = std::max(*m_last + spacingSeconds, *m_holeEnd - LongestResendSeconds);
    // A reading just before the one that closed the hole went up with it.
    w.until = *m_holeEnd - spacingSeconds / 2;
    return w;
}

void UploadBacklog::windowEmpty()
{
    if (!m_holeEnd)
        return;
    const qint64 filled = std::max(*m_holeEnd, m_newest.value_or(*m_holeEnd));
    m_last = m_last ? std::max(*m_last, filled) : filled;
    m_holeEnd.reset();
}

void UploadBacklog::resendAnswered(qint64 time, Answer answer)
{
    switch (answer) {
    case Answer::Accepted:
    case Answer::Refused:
        if (!m_last || time > *m_last)
            m_last = time;
        return;
    case Answer::TooSoon:
        return;
    case Answer::NoAnswer:
        m_missed = true;
        m_holeEnd.reset();
        return;
    }
}

QByteArray UploadBacklog::toText() const
{
    return m_tag.toUtf8() + '\n' + timeToken(m_last) + ' ' + (m_missed ? "1" : "0") + ' ' + timeToken(m_holeEnd)
        + ' ' + timeToken(m_newest) + '\n';
}

UploadBacklog UploadBacklog::fromText(const QByteArray &text, const QString &tag)
{
    UploadBacklog backlog(tag);
    const QList<QByteArray> lines = text.split('\n');
    if (lines.size() < 2 || QString::fromUtf8(lines.at(0)) != tag)
        return backlog;
    const QList<QByteArray> tokens = lines.at(1).simplified().split(' ');
    if (tokens.size() != 4 || (tokens.at(1) != "0" && tokens.at(1) != "1"))
        return backlog;
    UploadBacklog read(tag);
    read.m_missed = tokens.at(1) == "1";
    if (!readTime(tokens.at(0), &read.m_last) || !readTime(tokens.at(2), &read.m_holeEnd)
        || !readTime(tokens.at(3), &read.m_newest))
        return backlog;
    return read;
}

bool UploadBacklog::operator==(const UploadBacklog &other) const
{
    return m_tag == other.m_tag && m_last == other.m_last && m_missed == other.m_missed
        && m_holeEnd == other.m_holeEnd && m_newest == other.m_newest;
}
