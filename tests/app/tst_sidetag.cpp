#include "app/sidetag.h"

#include <QImage>
#include <QtTest>

namespace {

// A plain stand-in for the tag picture, so only the word can change pixels.
QPixmap plainTag()
{
    QImage image(60, 250, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(34, 84, 120));
    return QPixmap::fromImage(image);
}

// Rows of the picture (in the tag's own pixels) that differ from the plain tag.
QVector<int> changedRows(const QImage &shown)
{
    const QImage plain = plainTag().toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage picture = shown.convertToFormat(QImage::Format_ARGB32);
    QVector<int> rows;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            if (picture.pixel(x, y) != plain.pixel(x, y)) {
                rows << y;
                break;
            }
        }
    }
    return rows;
}

} // namespace

// The row name written up the side tag at run time.
class TestSideTag : public QObject
{
    Q_OBJECT

private slots:
    void wordIsWrittenInItsRoom_data()
    {
        QTest::addColumn<QString>("word");
        QTest::newRow("English") << "OUTDOOR";
        QTest::newRow("Slovak") << "VNÚTRI";
        QTest::newRow("a long word is made smaller") << "AUSSENTEMPERATURBEREICH";
    }

    void wordIsWrittenInItsRoom()
    {
        QFETCH(QString, word);
        const QPixmap shown = sideTag(plainTag(), word, 1.0);
        QCOMPARE(shown.size(), QSize(60, 250));
        const QVector<int> rows = changedRows(shown.toImage());
        QVERIFY(!rows.isEmpty());
        // Below the pictogram at the top (its disc ends at row 52) and above
        // the tag's lower edge.
        QVERIFY2(rows.first() > 52 && rows.last() <= 240,
                 qPrintable(QStringLiteral("rows %1 to %2").arg(rows.first()).arg(rows.last())));
    }

    void wordsDiffer()
    {
        QCOMPARE(sideTag(plainTag(), QStringLiteral("INDOOR"), 1.0).toImage(),
                 sideTag(plainTag(), QStringLiteral("INDOOR"), 1.0).toImage());
        QVERIFY(sideTag(plainTag(), QStringLiteral("INDOOR"), 1.0).toImage()
                != sideTag(plainTag(), QStringLiteral("DNU"), 1.0).toImage());
    }

    void sharpOnDenseScreens()
    {
        const QPixmap shown = sideTag(plainTag(), QStringLiteral("OUTDOOR"), 2.0);
        QCOMPARE(shown.devicePixelRatio(), 2.0);
        QCOMPARE(shown.size(), QSize(120, 500));
    }

    void missingPictureStaysEmpty()
    {
        QVERIFY(sideTag(QPixmap(), QStringLiteral("OUTDOOR"), 1.0).isNull());
    }
};

QTEST_MAIN(TestSideTag)
#include "tst_sidetag.moc"
