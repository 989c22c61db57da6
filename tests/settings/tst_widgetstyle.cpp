#include "settings/widgetstyle.h"

#include <QApplication>
#include <QPointer>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>
#include <QtTest>

#include <memory>

// Widget styles by the names the settings offer.
class TestWidgetStyle : public QObject
{
    Q_OBJECT

private:
    // What a factory key turns into here: the key itself when its plugin is
    // installed, Fusion otherwise.
    static QString expectedKey(const QString &key)
    {
        return QStyleFactory::keys().contains(key, Qt::CaseInsensitive) ? key.toLower()
                                                                          : QStringLiteral("fusion");
    }

private slots:
    void initTestCase()
    {
        // CTest starts this test with QT_STYLE_OVERRIDE=windows: the style
        // "the desktop" gave it, told apart from Fusion below.
        QCOMPARE(desktopStyleKey(), QStringLiteral("windows"));
    }

    void init()
    {
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        QCOMPARE(desktopStyleKey(), QStringLiteral("windows"));
    }

    void namedStyles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::newRow("windows") << "Windows Style" << "Windows";
        QTest::newRow("motif") << "Motif Style" << "Motif";
        QTest::newRow("plastique") << "Plastique Style" << "Plastique";
    }

    void namedStyles()
    {
        QFETCH(QString, name);
        QFETCH(QString, key);
        applyNamedStyle(name);
        QCOMPARE(QApplication::style()->objectName(), expectedKey(key));
    }

    void proxyStyle()
    {
        applyNamedStyle(QStringLiteral("Proxy Style"));
        auto *proxy = qobject_cast<QProxyStyle *>(QApplication::style());
        QVERIFY(proxy);
        QVERIFY(proxy->baseStyle());
    }

    void gtkMeansTheDesktopsOwn()
    {
        // From another style back to the desktop's own.
        applyNamedStyle(QStringLiteral("Motif Style"));
        applyNamedStyle(QStringLiteral("Gtk+ Style"));
        QCOMPARE(QApplication::style()->objectName(), QStringLiteral("windows"));
        // Already in force: left as it is.
        QPointer<QStyle> before = QApplication::style();
        applyNamedStyle(QStringLiteral("Gtk+ Style"));
        QVERIFY(before);
        QCOMPARE(QApplication::style(), before.data());
    }

    void namesThatChangeNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("unknown") << "Fusion Style";
        QTest::newRow("lower case") << "windows style";
        QTest::newRow("empty") << "";
    }

    void namesThatChangeNothing()
    {
        QFETCH(QString, name);
        QPointer<QStyle> before = QApplication::style();
        applyNamedStyle(name);
        QVERIFY(before);
        QCOMPARE(QApplication::style(), before.data());
    }

    void startupStyle_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::newRow("gtk is the desktop's own") << "Gtk+ Style" << "Windows";
        QTest::newRow("windows") << "Windows Style" << "Windows";
        QTest::newRow("motif") << "Motif Style" << "Motif";
    }

    void startupStyle()
    {
        QFETCH(QString, name);
        QFETCH(QString, key);
        installStartupStyle(name);
        QCOMPARE(QApplication::style()->objectName(), expectedKey(key));
    }

    void startupKeepsTheDesktopsOwnObject_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("gtk") << "Gtk+ Style";
        QTest::newRow("unknown") << "Nice Style";
    }

    void startupKeepsTheDesktopsOwnObject()
    {
        // Nothing is replaced at start for the desktop's own style (a theme's
        // palette, dark or light, stays as the desktop set it).
        QFETCH(QString, name);
        applyNamedStyle(QStringLiteral("Gtk+ Style"));
        QPointer<QStyle> desktop = QApplication::style();
        installStartupStyle(name);
        QVERIFY(desktop);
        QCOMPARE(QApplication::style(), desktop.data());
    }

    void startupProxyStyle()
    {
        installStartupStyle(QStringLiteral("Proxy Style"));
        QVERIFY(qobject_cast<QProxyStyle *>(QApplication::style()));
    }

    void missingOrRefusedKeysGiveFusion_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("missing") << "NoSuchStyle";
        QTest::newRow("empty") << "";
        // Creating gtk2 without a display would end this process here.
        QTest::newRow("gtk2") << "gtk2";
        QTest::newRow("gtk2 upper case") << "GTK2";
    }

    void missingOrRefusedKeysGiveFusion()
    {
        QFETCH(QString, key);
        std::unique_ptr<QStyle> style(createStyle(key));
        QVERIFY(style);
        QCOMPARE(style->objectName(), QStringLiteral("fusion"));
    }
};

QTEST_MAIN(TestWidgetStyle)
#include "tst_widgetstyle.moc"
