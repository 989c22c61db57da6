/*
 * Checks where dataFile looks for a relative picture path, using an installed data directory set
 * through the environment and a scratch directory made current. initTestCase must run first: every
 * expectation rests on the variable it sets, the directory it changes to and the one-byte files it
 * plants in both trees. chosenPlace then feeds one path per row and compares the result, and
 * cleanupTestCase returns to the starting directory. The last slot clears the variable for a
 * single call and restores it at once, so installedDataDir's built-in fallback can be checked.
 */
#include "common/datafile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Where a picture is read from: the working directory first, the installed data
// directory otherwise.
class tst_DataFile : public QObject
{
    Q_OBJECT

    QTemporaryDir installed;   // stands in for the installed data directory
    QTemporaryDir working;     // the program's working directory
    // Kept so cleanupTestCase can leave the scratch directory before working is removed along with
    // the test object.
    QString startDir;

    // Writes the single byte "x" after making any missing parent folders;
    // resultLoadsTheInstalledFile reads that byte back. A failing QVERIFY here returns only from
    // touch, so initTestCase carries on to the next file.
    static void touch(const QString &path)
    {
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }

private slots:
    void initTestCase()
    {
        QVERIFY(installed.isValid() && working.isValid());
        // Set before any lookup so installedDataDir resolves into the temporary tree;
        // QFile::encodeName gives the path as local 8-bit bytes for the environment.
        qputenv("ORVANTA_DATA_DIR", QFile::encodeName(installed.path()));
        // Never the directory the test was started in: it may be a checkout
        // whose obr/ and images/ are the real ones.
        startDir = QDir::currentPath();
        // From here on the relative paths given to touch and in the chosenPlace rows resolve
        // against the scratch directory.
        QVERIFY(QDir::setCurrent(working.path()));
        // Installed side: rucicka.png and the icon folder exist only here, while jasnoden.png
        // exists in both trees.
        touch(installed.filePath(QStringLiteral("obr/rucicka.png")));
        touch(installed.filePath(QStringLiteral("obr/background/desktop.jpg")));
        touch(installed.filePath(QStringLiteral("obr/icon/color16.png")));
        touch(installed.filePath(QStringLiteral("images/jasnoden.png")));
        touch(QStringLiteral("images/jasnoden.png"));                 // the user's own copy
        touch(QStringLiteral("obr/background/my-sky.png"));           // only here
    }

    void cleanupTestCase()
    {
        QDir::setCurrent(startDir);
    }

    void installedDirComesFromTheEnvironment()
    {
        // Plain string equality: the variable's value is expected back unchanged, with no slash
        // added or removed.
        QCOMPARE(installedDataDir(), installed.path());
    }

    void chosenPlace_data()
    {
        QTest::addColumn<QString>("asked");
        QTest::addColumn<QString>("expected");   // "@" stands for the installed directory

        QTest::newRow("only installed") << "obr/rucicka.png" << "@/obr/rucicka.png";
        // A folder path ending in "/" resolves like a file: obr/icon/ exists only in the installed
        // tree, so it gets the prefix, while obr/background/ also exists in the working directory
        // because my-sky.png was put there.
        QTest::newRow("installed folder") << "obr/icon/" << "@/obr/icon/";
        QTest::newRow("folder in working directory") << "obr/background/" << "obr/background/";
        QTest::newRow("working directory wins") << "images/jasnoden.png" << "images/jasnoden.png";
        QTest::newRow("only in working directory") << "obr/background/my-sky.png" << "obr/background/my-sky.png";
        // Found in neither tree, the path comes back unchanged rather than prefixed.
        QTest::newRow("nowhere stays as asked") << "images/missing.png" << "images/missing.png";
        // Absolute and ":/" resource paths pass through, even though obr/rucicka.png does exist in
        // the installed tree.
        QTest::newRow("absolute untouched") << "/nonexistent/obr/rucicka.png" << "/nonexistent/obr/rucicka.png";
        QTest::newRow("resource untouched") << ":/obr/rucicka.png" << ":/obr/rucicka.png";
        QTest::newRow("empty stays empty") << "" << "";
    }

    void chosenPlace()
    {
        QFETCH(QString, asked);
        QFETCH(QString, expected);
        // For example "@/obr/rucicka.png" becomes the temporary path followed by
        // "/obr/rucicka.png"; rows without "@" are unchanged.
        expected.replace(QLatin1Char('@'), installed.path());
        QCOMPARE(dataFile(asked), expected);
    }

    void resultLoadsTheInstalledFile()
    {
        // Goes beyond the string compare: the returned path must open and give back the byte touch
        // wrote.
        QFile f(dataFile(QStringLiteral("obr/rucicka.png")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("x"));
    }

    void withoutEnvironmentTheBuiltInDirectory()
    {
        // Restored at once, before the checks: a failing QVERIFY returns early and would otherwise
        // leave the variable unset.
        qunsetenv("ORVANTA_DATA_DIR");
        const QString dir = installedDataDir();
        qputenv("ORVANTA_DATA_DIR", QFile::encodeName(installed.path()));
        QVERIFY(QDir::isAbsolutePath(dir));
        // Only the absolute form and the tail are fixed here, not the prefix in front of them.
        QVERIFY2(dir.endsWith(QLatin1String("/share/orvanta")), qPrintable(dir));
    }
};

QTEST_GUILESS_MAIN(tst_DataFile)
#include "tst_datafile.moc"
