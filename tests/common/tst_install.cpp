#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

// cmake --install puts the program, the pictures it reads, its translations and
// the desktop integration where a desktop and udev look for them.
class tst_Install : public QObject
{
    Q_OBJECT

    QTemporaryDir prefix;

    // Turns a path relative to the prefix, such as "bin/orvanta", into its absolute location under
    // the temporary prefix.
    QString installed(const QString &path) const { return prefix.filePath(path); }

    // Lists the pictures under the source tree's obr/ and images/, with all their subfolders, as
    // paths relative to the source root, such as "obr/icon/color16.png". Files whose names start
    // with the program's own name are left out, since they go to the icon theme instead.
    static QStringList picturesTheProgramReads()
    {
        QStringList files;
        for (const char *dir : {"obr", "images"}) {
            // The macro is glued to "/" by string-literal concatenation, so it must expand to a
            // string literal.
            QDirIterator it(QStringLiteral(ORVANTA_SOURCE_DIR "/") + QLatin1String(dir),
                            {QStringLiteral("*.png"), QStringLiteral("*.jpg")}, QDir::Files,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                // Made relative so the same string can be appended to share/orvanta/ when looking
                // in the prefix.
                const QString path = QDir(QStringLiteral(ORVANTA_SOURCE_DIR)).relativeFilePath(it.next());
                if (!QFileInfo(path).fileName().startsWith(QLatin1String("orvanta")))
                    files << path;
            }
        }
        return files;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(prefix.isValid());
        QProcess cmake;
        // Merged channels let the failure message below show cmake's error output together with
        // its normal output.
        cmake.setProcessChannelMode(QProcess::MergedChannels);
        cmake.start(QStringLiteral(ORVANTA_CMAKE_COMMAND),
                    {QStringLiteral("--install"), QStringLiteral(ORVANTA_BUILD_DIR), QStringLiteral("--prefix"),
                     prefix.path()});
        // Two minutes at most; waitForFinished also returns false when cmake cannot be started at
        // all.
        QVERIFY(cmake.waitForFinished(120000));
        QVERIFY2(cmake.exitCode() == 0, cmake.readAll().constData());
    }

    void programs()
    {
        // Both must be regular files with an execute permission.
        for (const char *name : {"bin/orvanta", "bin/orvanta-launch"}) {
            const QFileInfo info(installed(QLatin1String(name)));
            QVERIFY2(info.isFile() && info.isExecutable(), name);
        }
    }

    void everyPictureBesideTheProgram()
    {
        const QStringList pictures = picturesTheProgramReads();
        // These four pin known pictures, so a walk that finds nothing cannot pass the loop below
        // by having nothing to check.
        QVERIFY(pictures.contains(QStringLiteral("obr/rucicka.png")));
        QVERIFY(pictures.contains(QStringLiteral("obr/background/desktop.jpg")));
        QVERIFY(pictures.contains(QStringLiteral("obr/icon/color16.png")));
        QVERIFY(pictures.contains(QStringLiteral("images/noconect.png")));
        for (const QString &picture : pictures)
            QVERIFY2(QFileInfo::exists(installed(QStringLiteral("share/orvanta/") + picture)), qPrintable(picture));
        // The application icons belong to the icon theme, not to the pictures.
        QVERIFY(!QFileInfo::exists(installed(QStringLiteral("share/orvanta/images/orvanta.png"))));
        QVERIFY(!QFileInfo::exists(installed(QStringLiteral("share/orvanta/obr/icon/orvanta-16.png"))));
    }

    void translations()
    {
        // QFileInfo reports size 0 for a missing file, so this checks both that the file exists
        // and that it is not empty.
        QVERIFY(QFileInfo(installed(QStringLiteral("share/orvanta/translations/orvanta_sk.qm"))).size() > 0);
    }

    void iconSizes_data()
    {
        QTest::addColumn<int>("size");
        for (int size : {16, 32, 48, 64, 128, 256})
            QTest::newRow(qPrintable(QString::number(size))) << size;
    }

    void iconSizes()
    {
        QFETCH(int, size);
        // Both %1 take the same argument, so 48 gives "48x48"; a missing or unreadable file loads
        // as a null image, whose size cannot match.
        const QImage icon(installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/orvanta.png").arg(size)));
        QCOMPARE(icon.size(), QSize(size, size));
    }

    void desktopIntegration_data()
    {
        QTest::addColumn<QString>("path");
        // A byte string that must appear somewhere in the file.
        QTest::addColumn<QByteArray>("contains");
        // The desktop entry is named after the AppStream id.
        QTest::newRow("desktop entry") << "share/applications/org.orvanta.Orvanta.desktop"
                                       << QByteArray("Exec=orvanta-launch\n");
        QTest::newRow("metainfo") << "share/metainfo/org.orvanta.Orvanta.metainfo.xml"
                                  << QByteArray("<launchable type=\"desktop-id\">org.orvanta.Orvanta.desktop</launchable>");
        QTest::newRow("scalable icon") << "share/icons/hicolor/scalable/apps/orvanta.svg" << QByteArray("<svg ");
        QTest::newRow("machine-readable copyright") << "share/doc/orvanta/copyright"
                                                    << QByteArray("License: GPL-3+\n");
        QTest::newRow("udev rule") << "lib/udev/rules.d/60-orvanta.rules" << QByteArray("ATTRS{idVendor}==\"1941\"");
        // The launcher must pass its own arguments on, quoted, to a path ending in /orvanta.
        QTest::newRow("launcher") << "bin/orvanta-launch" << QByteArray("/orvanta\" \"$@\"");
    }

    void desktopIntegration()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, contains);
        QFile file(installed(path));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
        // A row passes when the bytes appear anywhere in the file.
        QVERIFY(file.readAll().contains(contains));
    }

    void manualPages()
    {
        // A page of its own for the launcher, not a copy of the program's.
        QByteArray pages[2];
        int i = 0;
        for (const char *name : {"orvanta.1", "orvanta-launch.1"}) {
            // The compressed .gz page is tried first, and the plain name when it does not exist.
            QFile page(installed(QStringLiteral("share/man/man1/") + QLatin1String(name) + QStringLiteral(".gz")));
            if (!page.exists())
                page.setFileName(installed(QStringLiteral("share/man/man1/") + QLatin1String(name)));
            QVERIFY2(page.open(QIODevice::ReadOnly), name);
            pages[i++] = page.readAll();
        }
        QVERIFY(!pages[0].isEmpty());
        // Compared as stored bytes, so two identical pages fail whether they are compressed or
        // not.
        QVERIFY(pages[0] != pages[1]);
        // The desktop entry must exist only under its id-based name, not also under the short
        // name.
        QVERIFY(!QFileInfo::exists(installed(QStringLiteral("share/applications/orvanta.desktop"))));
        // Either the compressed or the plain changelog is accepted.
        QVERIFY(QFileInfo::exists(installed(QStringLiteral("share/doc/orvanta/changelog.gz")))
                || QFileInfo::exists(installed(QStringLiteral("share/doc/orvanta/changelog"))));
    }

    // The launcher makes the user's own working directory on the first start,
    // closed to others (settings.txt may hold the access code).
    void launcherCreatesTheWorkingDirectory_data()
    {
        QTest::addColumn<QString>("xdgDataHome");
        QTest::addColumn<QString>("expected");
        // Expected paths are relative to the per-row root; an empty xdgDataHome means the variable
        // is removed, and "@" becomes the root.
        QTest::newRow("default") << QString() << "home/.local/share/orvanta";
        QTest::newRow("XDG_DATA_HOME") << "@/xdg" << "xdg/orvanta";
        // A relative value is not used, so the default under HOME is expected.
        QTest::newRow("relative XDG_DATA_HOME ignored") << "relative/xdg" << "home/.local/share/orvanta";
    }

    void launcherCreatesTheWorkingDirectory()
    {
        QFETCH(QString, xdgDataHome);
        QFETCH(QString, expected);
        // A fresh root for each row, so a folder made in an earlier row cannot satisfy this one.
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("home")));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("home")));
        // Removed so a value inherited from the environment running the test cannot point the
        // launcher somewhere else.
        env.remove(QStringLiteral("ORVANTA_WORKDIR"));
        if (xdgDataHome.isEmpty())
            env.remove(QStringLiteral("XDG_DATA_HOME"));
        else
            env.insert(QStringLiteral("XDG_DATA_HOME"), xdgDataHome.replace(QLatin1Char('@'), root.path()));
        QProcess launcher;
        launcher.setProcessEnvironment(env);
        // A relative XDG_DATA_HOME would resolve against this directory, which keeps anything made
        // for it inside the temporary tree.
        launcher.setWorkingDirectory(root.path());
        // --help ends the program at once, where it is installed; the folder is
        // made before the launcher hands over in any case.
        launcher.start(installed(QStringLiteral("bin/orvanta-launch")), {QStringLiteral("--help")});
        // The exit code is not checked, only that the launcher ends within 30 seconds.
        QVERIFY(launcher.waitForFinished(30000));
        const QFileInfo dir(root.filePath(expected));
        QVERIFY2(dir.isDir(), qPrintable(dir.filePath()));
        // Group read, other read and other execute must all be clear: mode 0700 passes, 0750 fails
        // on group read, and 0710 passes because group execute is not checked.
        QCOMPARE(dir.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::ExeOther),
                 QFileDevice::Permissions());
    }
};

// Builds a main() around a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(tst_Install)
#include "tst_install.moc"
