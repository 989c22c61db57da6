#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// What the project's web server holds of this station's readings, so that
// the readings it missed while it did not answer are sent again from the
// archive once it answers: oldest first, none twice, none after an outage
// skipped. Times are the readings' own, in UTC seconds.
//
// The readings up to last() are the server's (accepted, or refused for good).
// A reading not accepted opens a hole after last(); the next reading the
// server accepts closes it (holeEnd), and the archive's readings in between
// are sent again one at a time, each accepted one moving last() on. When
// none is left the hole is filled and last() jumps to the newest reading
// accepted. A plain class: no file, clock or network; its state is one line
// of text, kept together with the station and server it belongs to.
class UploadBacklog
{
public:
    // No reading older than this before the server answered again is sent again.
    static constexpr qint64 LongestResendSeconds = 24 * 60 * 60;

    // How the server answered one upload.
    enum class Answer {
        Accepted,   // 200: stored (or stored before)
        TooSoon,    // 429: the server's pace; the same reading is tried again later
        Refused,    // another 4xx: this reading will never be taken, it is passed over
        NoAnswer,   // nothing, a time-out, or the server could not store it (5xx)
    };
    static Answer answerOf(int httpStatus);

    // The archive's readings to look at next: the oldest from `from` up to
    // `until`, inclusive.
    struct Window
    {
        qint64 from = 0;
        qint64 until = 0;
    };

    // The tag names the station and server; a state kept for another tag
    // does not apply, and a new one starts empty.
    explicit UploadBacklog(const QString &tag = QString()) : m_tag(tag) {}

    // Readings go up about spacingSeconds apart (the upload pace); the
    // readings sent again keep at least that distance.
    void liveAnswered(qint64 time, Answer answer, qint64 spacingSeconds);
    // What to look for in the archive now; none while nothing is to be sent
    // again.
    std::optional<Window> window(qint64 spacingSeconds) const;
    // The archive holds nothing more in the window: the hole is filled.
    void windowEmpty();
    // A reading sent again was answered.
    void resendAnswered(qint64 time, Answer answer);

    bool resending() const { return m_holeEnd.has_value(); }
    std::optional<qint64> last() const { return m_last; }
    QString tag() const { return m_tag; }

    // Two lines: the tag, then "last missed holeEnd newest" ("-" for none).
    QByteArray toText() const;
    // The state the text holds for this tag; an empty state for text of
    // another tag or text that is not such a state.
    static UploadBacklog fromText(const QByteArray &text, const QString &tag);

    bool operator==(const UploadBacklog &other) const;

private:
    QString m_tag;
    std::optional<qint64> m_last;     // every reading up to this one is the server's
    bool m_missed = false;            // a reading after last was not accepted
    std::optional<qint64> m_holeEnd;  // the first reading accepted after the miss
    std::optional<qint64> m_newest;   // the newest reading accepted
};
