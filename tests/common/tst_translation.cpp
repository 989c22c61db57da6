/*
 * Checks that installTranslations loads the Slovak catalogue for a Slovak system locale, and that
 * the language then shows in menu texts, compass points and the decimal comma of readings.
 * initTestCase points the data directory at the build tree. Each test installs translators under
 * the application object, and cleanup removes and deletes them, so every test starts untranslated.
 * Further slots check that English and uncatalogued locales load nothing and that a missing data
 * directory loads nothing. The last slots check that the catalogue source, also after lupdate
 * refreshes a copy of it from the sources, holds no unfinished entry.
 */
#include "common/shownnumbers.h"
#include "common/translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtTest>

// The program speaks the user's language when a catalogue for it is installed.
// CTest runs this with LANG=sk_SK.UTF-8.
class tst_Translation : public QObject
{
    Q_OBJECT

    static QString tr2(const char *context, const char *text)
    {
        // Looks up a text under a context given at run time, since tr() would use only this
        // class's own context.
        return QCoreApplication::translate(context, text);
    }

    static void removeTranslators()
    {
        // Finds only translators that are children of the application object, which is why each
        // test passes that object to installTranslations.
        const auto translators = QCoreApplication::instance()->findChildren<QTranslator *>();
        for (QTranslator *t : translators) {
            QCoreApplication::removeTranslator(t);
            delete t;
        }
    }

private slots:
    void initTestCase()
    {
        // The compiled catalogue sits in the build's translations/, as it will
        // under the installed data directory.
        qputenv("ORVANTA_DATA_DIR", ORVANTA_BUILD_DIR);
        // Fails early when the compiled catalogue was not built, instead of letting every
        // translation row fail for that reason.
        QVERIFY(QFile::exists(QStringLiteral(ORVANTA_BUILD_DIR "/translations/orvanta_sk.qm")));
    }

    // QtTest calls cleanup after each test function and each data row, so no translator outlives
    // the row that installed it.
    void cleanup() { removeTranslators(); }

    void systemLocaleIsSlovak()
    {
        // Without a Slovak system locale, the later checks would fail for the wrong reason.
        QCOMPARE(QLocale::system().language(), QLocale::Slovak);
    }

    void slovakTexts_data()
    {
        QTest::addColumn<QByteArray>("context");
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QString>("slovak");
        QTest::newRow("menu") << QByteArray("MainWindow") << QByteArray("&Settings") << QStringLiteral("&Nastavenia");
        QTest::newRow("tray") << QByteArray("MainWindow") << QByteArray("USB is not connected.")
                              << QStringLiteral("USB nie je pripojené.");
        QTest::newRow("dialog button") << QByteArray("settings") << QByteArray("&Cancel") << QStringLiteral("&Zrušiť");
        QTest::newRow("panel") << QByteArray("Panel") << QByteArray("Pressure:") << QStringLiteral("Tlak:");
        QTest::newRow("panel's window") << QByteArray("Panel") << QByteArray("Orvanta panel")
                                        << QStringLiteral("Panel Orvanta");
    }

    void slovakTexts()
    {
        QFETCH(QByteArray, context);
        QFETCH(QByteArray, source);
        QFETCH(QString, slovak);
        // The returned string is the path of the catalogue that was loaded, empty when none was;
        // the failure message prints it.
        const QString loaded = installTranslations(QCoreApplication::instance());
        QVERIFY2(loaded.endsWith(QLatin1String("orvanta_sk.qm")), qPrintable(loaded));
        QCOMPARE(tr2(context.constData(), source.constData()), slovak);
    }

    // Where a person reads them, the compass points and the readings are
    // written the Slovak way: S, J, V, Z for north, south, east and west.
    void slovakCompassAndReadings_data()
    {
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("slovak");
        QTest::newRow("north") << "N" << "S";
        QTest::newRow("south") << "S" << "J";
        QTest::newRow("east") << "E" << "V";
        QTest::newRow("west") << "W" << "Z";
        QTest::newRow("NNE") << "NNE" << "SSV";
        QTest::newRow("WSW") << "WSW" << "ZJZ";
        QTest::newRow("NW") << "NW" << "SZ";
        QTest::newRow("SSE") << "SSE" << "JJV";
        QTest::newRow("not a compass point") << "--" << "--";
    }

    void slovakCompassAndReadings()
    {
        QFETCH(QString, english);
        QFETCH(QString, slovak);
        installTranslations(QCoreApplication::instance());
        QCOMPARE(shownCompassPoint(english), slovak);
        // With the catalogue installed, readings take a decimal comma: 1011.73 hPa is written
        // "1011,7 hPa".
        QCOMPARE(shownValue(1011.73, ShownKind::Pressure), QStringLiteral("1011,7 hPa"));
        QCOMPARE(shownValue(-6.44, ShownKind::Temperature), QStringLiteral("-6,4 °C"));
        // Without the catalogue the files' English names stand.
        removeTranslators();
        QCOMPARE(shownCompassPoint(english), english);
    }

    void otherLanguages_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("English is the source") << "en_GB";
        QTest::newRow("no German catalogue") << "de_DE";
    }

    void otherLanguages()
    {
        QFETCH(QString, locale);
        // An explicit locale overrides the system one. English needs no catalogue because the
        // sources are English, and there is no German one, so both give an empty path and texts
        // stay as written.
        QCOMPARE(installTranslations(QCoreApplication::instance(), QLocale(locale)), QString());
        QCOMPARE(tr2("MainWindow", "&Settings"), QStringLiteral("&Settings"));
    }

    void noCatalogueNoTranslation()
    {
        // The data directory is restored before any check, so a failing comparison, which leaves
        // the slot at once, cannot leave it pointing at a missing folder for later tests.
        qputenv("ORVANTA_DATA_DIR", "/nonexistent");
        const QString loaded = installTranslations(QCoreApplication::instance(), QLocale(QStringLiteral("sk_SK")));
        qputenv("ORVANTA_DATA_DIR", ORVANTA_BUILD_DIR);
        // The test program is not beside a build's translations/ folder either.
        QCOMPARE(loaded, QString());
        QCOMPARE(tr2("MainWindow", "&Settings"), QStringLiteral("&Settings"));
    }

    // Every text of the catalogue has its Slovak form: an unfinished entry would
    // show up in English in the middle of Slovak ones.
    void catalogueComplete()
    {
        // The .ts source is XML with a source element and then a translation element for each
        // message.
        QFile file(QStringLiteral(ORVANTA_TS_FILE));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        QString source;
        int messages = 0;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            // The last source seen labels the failure message of the translation that follows it.
            if (xml.name() == QLatin1String("source")) {
                source = xml.readElementText();
            } else if (xml.name() == QLatin1String("translation")) {
                const QString type = xml.attributes().value(QLatin1String("type")).toString();
                const QString text = xml.readElementText();
                // Any type attribute, such as "unfinished", marks the entry as not finished.
                QVERIFY2(type.isEmpty(), qPrintable(QStringLiteral("%1: %2").arg(type, source)));
                QVERIFY2(!text.isEmpty(), qPrintable(source));
                ++messages;
            }
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        // Guards against a file with no messages passing without a single check.
        QVERIFY(messages > 0);
    }

    // Every text the sources mark for translation is in the catalogue: a
    // text added without its Slovak form would be English among Slovak ones.
    // lupdate brings a copy of the catalogue up to the sources; nothing in
    // it may then be unfinished.
    void everySourceTextIsInTheCatalogue()
    {
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        // The refresh works on a copy in a scratch directory, so the catalogue in the source tree
        // is never rewritten.
        const QString copy = scratch.filePath(QStringLiteral("orvanta_sk.ts"));
        QVERIFY(QFile::copy(QStringLiteral(ORVANTA_TS_FILE), copy));
        // Made writable so lupdate can rewrite the copy even if a read-only permission came along
        // from the original.
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
        // -no-obsolete drops texts the sources no longer use, so only texts in use are counted; -I
        // adds the source root as an include path.
        QStringList arguments{QStringLiteral("-silent"), QStringLiteral("-no-obsolete"), QStringLiteral("-I"),
                              QStringLiteral(ORVANTA_SOURCE_DIR)};
        // The build supplies the folders to scan as one comma-separated list, each taken relative
        // to the source root.
        for (const QString &dir : QStringLiteral(ORVANTA_TR_DIRS).split(QLatin1Char(',')))
            arguments << QStringLiteral(ORVANTA_SOURCE_DIR "/") + dir;
        arguments << QStringLiteral("-ts") << copy;
        QProcess lupdate;
        // lupdate's errors go straight to the test output, while its standard output stays with
        // the process.
        lupdate.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        lupdate.start(QStringLiteral(ORVANTA_LUPDATE), arguments);
        // Waits up to 120000 ms, two minutes, for lupdate to finish.
        QVERIFY2(lupdate.waitForFinished(120000), qPrintable(lupdate.errorString()));
        QCOMPARE(lupdate.exitCode(), 0);

        QFile file(copy);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&file);
        QString context, source;
        QStringList untranslated;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            // In a .ts file the name element gives the context of the messages after it.
            if (xml.name() == QLatin1String("name")) {
                context = xml.readElementText();
            } else if (xml.name() == QLatin1String("source")) {
                source = xml.readElementText();
            } else if (xml.name() == QLatin1String("translation")
                       && xml.attributes().value(QLatin1String("type")) == QLatin1String("unfinished")) {
                // Texts that lupdate added carry type="unfinished"; each is listed with its
                // context for the failure message.
                untranslated << context + QStringLiteral(": ") + source;
            }
        }
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
        QVERIFY2(untranslated.isEmpty(), qPrintable(untranslated.join(QStringLiteral("\n"))));
    }
};

QTEST_GUILESS_MAIN(tst_Translation)
#include "tst_translation.moc"
