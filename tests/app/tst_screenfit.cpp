/*
 * Checks keptOnScreen and fittingScale from app/screenfit.h. keptOnScreen gets a window frame and
 * the screens' available rectangles and returns a new top-left point. Each result is fed back in
 * and must come out unchanged. fittingScale always gets a 1000×715 window with a (0, 30) extra
 * against various rooms.
 */
#include "app/screenfit.h"

#include <QtTest>

// Windows kept on the screens there are, and a window scaled to fit.
class TestScreenFit : public QObject
{
    Q_OBJECT

private slots:
    void keptOnScreen_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QVector<QRect>>("areas");
        QTest::addColumn<QPoint>("expected");

        const QVector<QRect> one{QRect(0, 0, 800, 600)};
        // A left screen and a taller right one, with a panel of 30 pixels on top.
        const QVector<QRect> two{QRect(0, 30, 1280, 994), QRect(1280, 0, 1920, 1200)};

        QTest::newRow("inside stays") << QRect(10, 10, 150, 320) << one << QPoint(10, 10);
        // 1150+150 passes 800, so x becomes 800−150 = 650. 760+320 passes 600, so y becomes
        // 600−320 = 280.
        QTest::newRow("off to the right and below, as at 2x")
            << QRect(1150, 760, 150, 320) << one << QPoint(650, 280);
        QTest::newRow("partly off the left") << QRect(-40, 100, 150, 320) << one << QPoint(0, 100);
        QTest::newRow("above the top") << QRect(300, -500, 150, 320) << one << QPoint(300, 0);
        // The frame is larger than the 800×600 screen, so its top-left corner is pinned at the
        // screen's origin.
        QTest::newRow("larger than the screen keeps its corner on it")
            << QRect(-20, -20, 1000, 715) << one << QPoint(0, 0);
        QTest::newRow("on the second screen stays")
            << QRect(2000, 1000, 150, 180) << two << QPoint(2000, 1000);
        // The frame spans 1220–1370: 60 px lie on the left screen and 90 on the right, so it moves
        // to the right screen at x = 1280.
        QTest::newRow("across both goes where most of it is")
            << QRect(1220, 100, 150, 320) << two << QPoint(1280, 100);
        QTest::newRow("under the first screen's top panel")
            << QRect(100, 0, 150, 320) << two << QPoint(100, 30);
        // The first screen ends at 30+994 = 1024, so y = 1024−320 = 704.
        QTest::newRow("below the shorter screen moves up on it")
            << QRect(100, 1100, 150, 320) << two << QPoint(100, 704);
        // The right screen ends at 3200, so x = 3200−150 = 3050.
        QTest::newRow("screen gone: onto the nearest")
            << QRect(3500, 400, 150, 320) << two << QPoint(3050, 400);
        // With no rectangles, the frame's own top-left comes back unchanged.
        QTest::newRow("no screen") << QRect(5, 6, 7, 8) << QVector<QRect>() << QPoint(5, 6);
    }

    void keptOnScreen()
    {
        QFETCH(QRect, frame);
        QFETCH(QVector<QRect>, areas);
        QFETCH(QPoint, expected);
        const QPoint placed = ::keptOnScreen(frame, areas);
        QCOMPARE(placed, expected);
        // And once there, it stays.
        QCOMPARE(::keptOnScreen(QRect(placed, frame.size()), areas), placed);
    }

    void fittingScale_data()
    {
        QTest::addColumn<QSize>("room");
        QTest::addColumn<qreal>("scale");
        QTest::newRow("large screen: as it is") << QSize(1600, 1200) << 1.0;
        // 715+30 = 745 in height and 1000 in width fit exactly.
        QTest::newRow("exactly enough") << QSize(1000, 745) << 1.0;
        // (600−30)/715 ≈ 0.797 is below 800/1000 = 0.8, so the height decides.
        QTest::newRow("800 x 600, as at 2x on 1600 x 1200") << QSize(800, 600) << 570.0 / 715.0;
        QTest::newRow("narrow") << QSize(500, 1000) << 0.5;
        // 100/1000 would give 0.1, but the expected scale stays at 0.3.
        QTest::newRow("tiny keeps a readable least") << QSize(100, 100) << 0.3;
    }

    void fittingScale()
    {
        QFETCH(QSize, room);
        QFETCH(qreal, scale);
        QCOMPARE(::fittingScale(QSize(1000, 715), QSize(0, 30), room), scale);
    }
};

QTEST_GUILESS_MAIN(TestScreenFit)
#include "tst_screenfit.moc"
