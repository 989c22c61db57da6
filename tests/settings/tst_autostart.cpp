/*
 * Tests the start-at-login entry against a temporary config folder: how the entry text quotes the
 * executable path, turning the entry on and off, and the settings dialog's check box that drives
 * it. initTestCase must run first, because it redirects the config folder and checks the resulting
 * path. init then deletes the entry so that each test starts without one. The dialog tests click
 * real buttons and read the file back with the helpers below.
 */
#include "settings/autostart.h"
#include "settings/messagebox.h"
#include "settings/settings.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Returns the whole file, or an empty array when it cannot be opened, so to callers a missing
// entry looks the same as an empty one.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Finds the first line that begins with key followed by '=' and returns the rest of that line: for
// "Exec=/usr/bin/x" and key "Exec" that is "/usr/bin/x". Appending '=' stops "Exec" from matching
// a longer key such as "ExecX". A missing key gives a null string.
QString valueOf(const QByteArray &entry, const QByteArray &key)
{
    for (const QByteArray &line : entry.split('\n')) {
        if (line.startsWith(key + '='))
            return QString::fromUtf8(line.mid(key.size() + 1));
    }
    return QString();
}

} // namespace

// "Start at login": the desktop's autostart entry.
class TestAutostart : public QObject
{
    Q_OBJECT

    QTemporaryDir config;

private slots:
    void initTestCase()
    {
        QVERIFY(config.isValid());
        // Points the user's config folder at the temporary directory, so every entry the tests
        // write lands there; the comparison after it checks that entryPath follows the variable.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
        QCOMPARE(Autostart::entryPath(), config.filePath(QStringLiteral("autostart/org.orvanta.Orvanta.desktop")));
        // Gives message boxes an automatic Close answer before any dialog is built.
        MessageBox::setAutoAnswer(QMessageBox::Close);
    }

    void init() { QFile::remove(Autostart::entryPath()); }

    void exec_data()
    {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << "/usr/bin/orvanta" << "/usr/bin/orvanta";
        QTest::newRow("space") << "/home/eva/My Build/orvanta" << "\"/home/eva/My Build/orvanta\"";
        // Inside the quotes a backslash goes before $ and ", and every backslash is then doubled
        // again for the entry's string escaping, so a$b appears in the file as a\\$b.
        QTest::newRow("dollar and quote") << "/opt/a$b\"c/orvanta" << "\"/opt/a\\\\$b\\\\\"c/orvanta\"";
        // A single backslash is escaped once (giving two) and doubled again (giving four), and it
        // forces quotes even without a space.
        QTest::newRow("backslash") << "/opt/a\\b/orvanta" << "\"/opt/a\\\\\\\\b/orvanta\"";
        QTest::newRow("percent") << "/opt/100%/orvanta" << "/opt/100%%/orvanta";
    }

    void exec()
    {
        QFETCH(QString, executable);
        QFETCH(QString, exec);
        const QByteArray entry = Autostart::entryText(executable, QStringLiteral("/home/eva/weather"));
        QVERIFY(entry.startsWith("[Desktop Entry]\n"));
        QCOMPARE(valueOf(entry, "Exec"), exec);
        QCOMPARE(valueOf(entry, "Path"), QStringLiteral("/home/eva/weather"));
        QCOMPARE(valueOf(entry, "Type"), QStringLiteral("Application"));
    }

    void lineBreakCannotBeWritten()
    {
        // A line break cannot sit inside one entry line, so the text comes back empty, and enable
        // must fail with a message and leave no file.
        QVERIFY(Autostart::entryText(QStringLiteral("/opt/a\nb"), QStringLiteral("/tmp")).isEmpty());
        QString error;
        QVERIFY(!Autostart::enable(QStringLiteral("/opt/a\nb"), QStringLiteral("/tmp"), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFile::exists(Autostart::entryPath()));
    }

    void enableAndDisable()
    {
        QVERIFY(!Autostart::isEnabled());
        QVERIFY(Autostart::enable(QStringLiteral("/usr/bin/orvanta"), QStringLiteral("/home/eva/weather")));
        QVERIFY(Autostart::isEnabled());
        QVERIFY(Autostart::disable());
        QVERIFY(!QFile::exists(Autostart::entryPath()));
        QVERIFY(!Autostart::isEnabled());
        QVERIFY(Autostart::disable());   // nothing there: nothing to do

        // Switched off by the desktop's own settings.
        QVERIFY(Autostart::enable(QStringLiteral("/usr/bin/orvanta"), QStringLiteral("/tmp")));
        QFile f(Autostart::entryPath());
        QVERIFY(f.open(QIODevice::Append));
        // Appending Hidden=true acts as the desktop switching the entry off; isEnabled must then
        // read false while the file is still there.
        f.write("Hidden=true\n");
        f.close();
        QVERIFY(!Autostart::isEnabled());
    }

    void dialogSwitch()
    {
        auto dialog = std::make_unique<settings>();
        auto *check = dialog->findChild<QCheckBox *>(QStringLiteral("autostartCheck"));
        auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("pushButton"));
        auto *cancel = dialog->findChild<QPushButton *>(QStringLiteral("pushButton_2"));
        QVERIFY(check && ok && cancel);
        QVERIFY(!check->isChecked());

        dialog->show();
        check->setChecked(true);
        // Cancel must throw the change away: no entry is written and the box goes back to
        // unchecked.
        QTest::mouseClick(cancel, Qt::LeftButton);
        QVERIFY(!QFile::exists(Autostart::entryPath()));
        QVERIFY(!check->isChecked());

        dialog->show();
        check->setChecked(true);
        // OK writes an entry for the running test binary and its working directory, then closes
        // the dialog.
        QTest::mouseClick(ok, Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        const QByteArray entry = readFile(Autostart::entryPath());
        QCOMPARE(valueOf(entry, "Exec"), QCoreApplication::applicationFilePath());
        QCOMPARE(valueOf(entry, "Path"), QDir::currentPath());

        // Opened again it shows what the desktop has.
        dialog.reset();
        // A new dialog must take its check state from the file written above; unchecking the box
        // and pressing Apply removes the entry.
        dialog = std::make_unique<settings>();
        check = dialog->findChild<QCheckBox *>(QStringLiteral("autostartCheck"));
        QVERIFY(check->isChecked());
        check->setChecked(false);
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("applyButton")), Qt::LeftButton);
        QVERIFY(!QFile::exists(Autostart::entryPath()));
    }

    void dialogSaysWhenItCannot()
    {
        // Something that is no folder where the autostart folder belongs.
        QVERIFY(QDir(config.filePath(QStringLiteral("autostart"))).removeRecursively());
        QFile blocker(config.filePath(QStringLiteral("autostart")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        auto dialog = std::make_unique<settings>();
        dialog->show();
        dialog->findChild<QCheckBox *>(QStringLiteral("autostartCheck"))->setChecked(true);
        // The failure must also be logged as a warning matching this pattern; the test fails if
        // that warning never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("start at login not changed")));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("pushButton")), Qt::LeftButton);
        // After the failure the dialog stays open, names the problem and unchecks the box to match
        // the desktop, which has not changed.
        QVERIFY(dialog->isVisible());
        QVERIFY(dialog->problemText().contains(QLatin1String("Start at login")));
        QVERIFY(!dialog->findChild<QCheckBox *>(QStringLiteral("autostartCheck"))->isChecked());
        QFile::remove(blocker.fileName());
    }
};

QTEST_MAIN(TestAutostart)
#include "tst_autostart.moc"
