/*
 * Checks UploadBacklog, which keeps, for each station-and-server tag, the last reading the server
 * accepted. After a live upload goes unanswered and a later one is accepted, it also keeps a
 * window of archive readings to send again. liveAnswered reports live uploads, resendAnswered
 * reports resent ones, window gives the current range, and windowEmpty ends a resend once the
 * range is empty. answerOf maps HTTP status codes onto the Answer kinds these calls take, and
 * toText and fromText store the account under its tag.
 */
#include "server/uploadbacklog.h"

#include <QtTest>

namespace {

using Answer = UploadBacklog::Answer;
constexpr qint64 spacing = 1740;   // 29 minutes: uploads half an hour apart
constexpr qint64 t0 = 1700000000;

// Readings half an hour apart, so at(3) is t0 + 5400.
qint64 at(int halfHours)
{
    return t0 + halfHours * 1800;
}

} // namespace

// The account of what the server has, and which of the archive's readings
// go up again after it missed some.
class tst_UploadBacklog : public QObject
{
    Q_OBJECT
private slots:
    void answers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("answer");
        // Only 200 counts as accepted. 429 asks for the same reading later, and 403 and 422 refuse
        // it for good. Every other status, including none at all, counts as no answer.
        QTest::newRow("200") << 200 << int(Answer::Accepted);
        QTest::newRow("none") << 0 << int(Answer::NoAnswer);
        QTest::newRow("201 is not the server's yes") << 201 << int(Answer::NoAnswer);
        QTest::newRow("302") << 302 << int(Answer::NoAnswer);
        QTest::newRow("429 too soon") << 429 << int(Answer::TooSoon);
        QTest::newRow("403 wrong key") << 403 << int(Answer::Refused);
        QTest::newRow("422 implausible") << 422 << int(Answer::Refused);
        QTest::newRow("408 came too slowly") << 408 << int(Answer::NoAnswer);
        QTest::newRow("503 database down") << 503 << int(Answer::NoAnswer);
    }

    void answers()
    {
        QFETCH(int, status);
        QFETCH(int, answer);
        QCOMPARE(int(UploadBacklog::answerOf(status)), answer);
    }

    // Uploads that all go through leave nothing to send again.
    void noOutageNoResend()
    {
        UploadBacklog b(QStringLiteral("club1@127.0.0.1:8080"));
        for (int i = 0; i < 4; ++i) {
            b.liveAnswered(at(i), Answer::Accepted, spacing);
            QVERIFY(!b.resending());
            QVERIFY(!b.window(spacing));
        }
        // last() follows the newest accepted reading.
        QCOMPARE(b.last(), std::optional<qint64>(at(3)));
    }

    // Missed readings are looked for between the last one the server has and
    // the one that came through again; each resent one moves the account on.
    void outageIsFilledOldestFirst()
    {
        UploadBacklog b;
        b.liveAnswered(at(0), Answer::Accepted, spacing);
        b.liveAnswered(at(1), Answer::NoAnswer, spacing);
        b.liveAnswered(at(2), Answer::NoAnswer, spacing);
        // Unanswered uploads alone open no window; it opens only once the server answers again.
        QVERIFY(!b.resending());
        QVERIFY(!b.window(spacing));
        b.liveAnswered(at(3), Answer::Accepted, spacing);
        QVERIFY(b.resending());
        std::optional<UploadBacklog::Window> w = b.window(spacing);
        QVERIFY(w);
        // With spacing 1740, the window runs from t0 + 1740 to t0 + 5400 - 870 = t0 + 4530. It
        // holds at(1) and at(2), but not the accepted readings on either edge.
        QCOMPARE(w->from, at(0) + spacing);
        QCOMPARE(w->until, at(3) - spacing / 2);
        // Meanwhile the live uploads go on.
        b.liveAnswered(at(4), Answer::Accepted, spacing);
        // Each accepted resend moves the start to that reading plus spacing: at(1) gives t0 +
        // 3540, still below at(2) = t0 + 3600.
        b.resendAnswered(at(1), Answer::Accepted);
        QCOMPARE(b.window(spacing)->from, at(1) + spacing);
        b.resendAnswered(at(2), Answer::Accepted);
        // After at(2), the start t0 + 5340 passes the end t0 + 4530, which is how an emptied
        // window shows.
        QVERIFY(b.window(spacing)->from > b.window(spacing)->until);
        // The caller ends the resend itself once the window is empty.
        b.windowEmpty();
        QVERIFY(!b.resending());
        // Up to the newest reading the server took.
        QCOMPARE(b.last(), std::optional<qint64>(at(4)));
    }

    void tooSoonKeepsTheReadingAndRefusedPassesIt()
    {
        UploadBacklog b;
        b.liveAnswered(at(0), Answer::Accepted, spacing);
        b.liveAnswered(at(1), Answer::NoAnswer, spacing);
        b.liveAnswered(at(3), Answer::Accepted, spacing);
        b.resendAnswered(at(1), Answer::TooSoon);
        // TooSoon leaves the start where it was, so at(1) is tried again.
        QCOMPARE(b.window(spacing)->from, at(0) + spacing);
        b.resendAnswered(at(1), Answer::Refused);
        // Refused moves the start past at(1) just as acceptance would.
        QCOMPARE(b.window(spacing)->from, at(1) + spacing);
    }

    // The server gone again while readings are resent: nothing more goes up
    // until it answers, and then the hole reaches to that answer.
    void outageDuringResend()
    {
        UploadBacklog b;
        b.liveAnswered(at(0), Answer::Accepted, spacing);
        b.liveAnswered(at(1), Answer::NoAnswer, spacing);
        b.liveAnswered(at(2), Answer::Accepted, spacing);
        b.resendAnswered(at(1), Answer::NoAnswer);
        // An unanswered resend ends resending at once.
        QVERIFY(!b.resending());
        b.liveAnswered(at(3), Answer::NoAnswer, spacing);
        b.liveAnswered(at(4), Answer::Accepted, spacing);
        const std::optional<UploadBacklog::Window> w = b.window(spacing);
        QVERIFY(w);
        QCOMPARE(w->from, at(0) + spacing);
        // The start is unchanged from before the second outage, while the end now follows at(4).
        QCOMPARE(w->until, at(4) - spacing / 2);
    }

    void atMostADayBack()
    {
        UploadBacklog b;
        b.liveAnswered(at(0), Answer::Accepted, spacing);
        b.liveAnswered(at(1), Answer::NoAnswer, spacing);
        b.liveAnswered(at(200), Answer::Accepted, spacing);
        // at(200) is 100 hours after at(0), so the start is clipped to LongestResendSeconds before
        // the newest accepted reading.
        QCOMPARE(b.window(spacing)->from, at(200) - UploadBacklog::LongestResendSeconds);
    }

    // The server missed the very first reading: that one is the first sent again.
    void firstReadingMissed()
    {
        UploadBacklog b;
        b.liveAnswered(at(0), Answer::NoAnswer, spacing);
        b.liveAnswered(at(1), Answer::Accepted, spacing);
        // With nothing accepted before, the start is the missed reading's own time, with no
        // spacing added.
        QCOMPARE(b.window(spacing)->from, at(0));
    }

    void textRoundTrip()
    {
        const QString tag = QStringLiteral("club1@127.0.0.1:8080");
        UploadBacklog b(tag);
        // A fresh backlog survives a round trip through text.
        QCOMPARE(UploadBacklog::fromText(b.toText(), tag), b);
        b.liveAnswered(at(0), Answer::Accepted, spacing);
        b.liveAnswered(at(1), Answer::NoAnswer, spacing);
        // The tag is the first line; an open outage adds one line of four space-separated fields.
        QCOMPARE(b.toText(), QByteArray("club1@127.0.0.1:8080\n") + QByteArray::number(at(0)) + " 1 - "
                                 + QByteArray::number(at(0)) + "\n");
        QCOMPARE(UploadBacklog::fromText(b.toText(), tag), b);
        b.liveAnswered(at(2), Answer::Accepted, spacing);
        const UploadBacklog back = UploadBacklog::fromText(b.toText(), tag);
        QCOMPARE(back, b);
        // The resending state comes back from text too.
        QVERIFY(back.resending());
    }

    void textOfAnotherStationOrDamaged_data()
    {
        QTest::addColumn<QByteArray>("text");
        // Text under another tag, short or non-numeric fields, a flag of 2, or no text at all each
        // give a fresh backlog for the asked tag.
        QTest::newRow("other station") << QByteArray("club2@127.0.0.1:8080\n1700000000 1 - 1700000000\n");
        QTest::newRow("other server") << QByteArray("club1@127.0.0.1:8081\n1700000000 1 - 1700000000\n");
        QTest::newRow("short") << QByteArray("club1@127.0.0.1:8080\n1700000000 1\n");
        QTest::newRow("word") << QByteArray("club1@127.0.0.1:8080\nyesterday 1 - -\n");
        QTest::newRow("flag") << QByteArray("club1@127.0.0.1:8080\n1700000000 2 - -\n");
        QTest::newRow("empty") << QByteArray();
    }

    void textOfAnotherStationOrDamaged()
    {
        QFETCH(QByteArray, text);
        const QString tag = QStringLiteral("club1@127.0.0.1:8080");
        const UploadBacklog read = UploadBacklog::fromText(text, tag);
        QCOMPARE(read, UploadBacklog(tag));
        QVERIFY(!read.last());
    }
};

QTEST_APPLESS_MAIN(tst_UploadBacklog)
#include "tst_uploadbacklog.moc"
