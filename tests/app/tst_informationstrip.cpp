#include "app/informationstrip.h"
#include "sky/sun.h"

#include <QtTest>
#include <cstring>

class TestInformationStrip : public QObject
{
    Q_OBJECT
private slots:
    void textsAndPlaces();
    void afterARealSunComputation();
};

void TestInformationStrip::textsAndPlaces()
{
    SunResult sun{};
    std::strcpy(sun.dayLengthText, "16:06");
    std::strcpy(sun.noonText, "11:45");
    sun.latitude = 48.612016;
    sun.longitude = -19.5;
    sun.azimuth = 187.93888;
    sun.altitude = -4.0;
    sun.timeZone = -5.0;
    sun.dayNumber = 3825.458333;

    const QVector<StripText> texts = informationStripTexts(QStringLiteral("12:00:00"), QStringLiteral("NNE"), 2.1, sun);
    const QVector<QPair<QPoint, QString>> expected = {
        {{130, 20}, "Loading time: 12:00:00"},
        {{130, 40}, "Wind direct:   NNE"},
        {{130, 60}, "Rain:              2.1  [mm/month]"},
        {{370, 20}, "Latitude:    48.612016"},
        {{370, 40}, "Longitude: -19.500000"},
        {{370, 60}, "Time Zone: -5"},
        {{540, 20}, "Sun Position at this Moment:"},
        {{560, 40}, "Azimut:  187.939 [degree]"},
        {{560, 60}, "Altitude: -4.000 [degree]"},
        {{780, 20}, "Day Length: 16:06"},
        {{780, 40}, "Noontime:    11:45"},
        {{780, 60}, "Y2K:             3825.46"},
    };
    QCOMPARE(texts.size(), expected.size());
    for (int i = 0; i < texts.size(); ++i) {
        QCOMPARE(texts.at(i).at, expected.at(i).first);
        QCOMPARE(texts.at(i).text, expected.at(i).second);
    }
}

void TestInformationStrip::afterARealSunComputation()
{
    SunRiseSunSet(48.612016, 19.131768, 1.0, QDateTime(QDate(2010, 6, 21), QTime(12, 0)));
    const QVector<StripText> texts = informationStripTexts(QString(), QString(), 0.0, Out);
    QCOMPARE(texts.at(9).text, QStringLiteral("Day Length: 16:06"));
    QCOMPARE(texts.at(10).text, QStringLiteral("Noontime:    11:45"));
    QCOMPARE(texts.at(2).text, QStringLiteral("Rain:              0.0  [mm/month]"));
    QVERIFY(texts.at(7).text.startsWith(QStringLiteral("Azimut:  187.9")));
}

QTEST_GUILESS_MAIN(TestInformationStrip)
#include "tst_informationstrip.moc"
