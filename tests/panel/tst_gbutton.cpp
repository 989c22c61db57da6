/*
 * Checks GButton's painting and click signal and Obr's click signal. Each test builds its widget
 * inside a host QWidget. Painting is checked by rendering the button into a transparent image of
 * its own size and sampling pixels. Clicks are checked with a QSignalSpy after a bare mouse press.
 * The picture's click rows reuse the button's data table, so both widgets must treat the three
 * mouse buttons alike.
 */
#include "panel/gbutton.h"
#include "panel/obr.h"

#include <QSignalSpy>
#include <QtTest>

// Lets QFETCH carry Qt::MouseButton values in the click data tables.
Q_DECLARE_METATYPE(Qt::MouseButton)

// The panel's tab button and clickable picture.
class TestGButton : public QObject
{
    Q_OBJECT
private slots:
    void trapezoidOpacity_data();
    void trapezoidOpacity();
    void labelColour();
    void buttonClicks_data();
    void buttonClicks();
    void pictureClicks_data();
    void pictureClicks();
};

// The image is exactly the button's 40 x 15 geometry and is cleared to transparent, so any pixel
// the button leaves unpainted reads alpha 0.
static QImage renderButton(GButton &button)
{
    QImage image(40, 15, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    button.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

void TestGButton::trapezoidOpacity_data()
{
    QTest::addColumn<int>("press");
    QTest::addColumn<int>("alpha");
    // 51 is 20% of 255 and 102 is 40%; only a press state of 1 gives the stronger fill, so 2 and
    // -1 fall back to the same fill as 0.
    QTest::newRow("not selected") << 0 << 51;
    QTest::newRow("selected") << 1 << 102;
    QTest::newRow("any other value") << 2 << 51;
    QTest::newRow("negative") << -1 << 51;
}

void TestGButton::trapezoidOpacity()
{
    QFETCH(int, press);
    QFETCH(int, alpha);
    QWidget host;
    GButton button(&host);
    button.setText(QStringLiteral("1"));
    button.setFPB(Qt::red);
    button.setOPS(press);
    QCOMPARE(button.geometry(), QRect(0, 0, 40, 15));

    const QImage image = renderButton(button);
    // Inside the trapezoid, clear of the label.
    const QColor inside = image.pixelColor(30, 8);
    // Allows two steps of alpha for rounding in the blend.
    QVERIFY2(qAbs(inside.alpha() - alpha) <= 2, qPrintable(QString::number(inside.alpha())));
    QCOMPARE(inside.red(), 255);
    QCOMPARE(inside.blue(), 255);
    // The narrow top leaves the upper corners transparent.
    QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
    QCOMPARE(image.pixelColor(39, 1).alpha(), 0);
    // The label is drawn opaque in its colour, starting at x 8.
    bool labelSeen = false;
    // Searches the strip where the label starts for one fully opaque pixel with red 255 and little
    // green; the loose green bound lets an antialiased edge pixel count.
    for (int x = 8; x < 16 && !labelSeen; ++x)
        for (int y = 2; y < 13 && !labelSeen; ++y) {
            const QColor c = image.pixelColor(x, y);
            labelSeen = c.alpha() == 255 && c.red() == 255 && c.green() < 40;
        }
    QVERIFY(labelSeen);
}

void TestGButton::labelColour()
{
    QWidget host;
    GButton button(&host);
    // Even before setFPB is called, the label colour must be a usable colour.
    QVERIFY(button.labelColour().isValid());
    button.setFPB(QColor(10, 200, 30));
    QCOMPARE(button.labelColour(), QColor(10, 200, 30));
}

void TestGButton::buttonClicks_data()
{
    QTest::addColumn<Qt::MouseButton>("mouseButton");
    QTest::addColumn<int>("emitted");
    QTest::newRow("left") << Qt::LeftButton << 1;
    QTest::newRow("right") << Qt::RightButton << 0;
    QTest::newRow("middle") << Qt::MiddleButton << 0;
}

void TestGButton::buttonClicks()
{
    QFETCH(Qt::MouseButton, mouseButton);
    QFETCH(int, emitted);
    QWidget host;
    GButton button(&host);
    QSignalSpy spy(&button, &GButton::kliknute);
    // Only a press is sent, with no release, so the signal has to fire on the press itself.
    QTest::mousePress(&button, mouseButton, Qt::NoModifier, QPoint(20, 8));
    QCOMPARE(spy.count(), emitted);
}

void TestGButton::pictureClicks_data()
{
    // Same rows as the button: left emits once, right and middle never.
    buttonClicks_data();
}

void TestGButton::pictureClicks()
{
    QFETCH(Qt::MouseButton, mouseButton);
    QFETCH(int, emitted);
    QWidget host;
    Obr picture(&host);
    picture.setGeometry(0, 0, 50, 50);
    QSignalSpy spy(&picture, &Obr::clicked);
    QTest::mousePress(&picture, mouseButton, Qt::NoModifier, QPoint(10, 10));
    QCOMPARE(spy.count(), emitted);
}

QTEST_MAIN(TestGButton)
#include "tst_gbutton.moc"
