// Reading, rewriting and appending to files: only regular files, never a
// hang, never a truncated replacement.
#include "common/safefile.h"
#include "tests/support/boundedcall.h"
#include "tests/support/smalldisk.h"

#include <QImage>
#include <QtTest>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// Returns "<missing>" when the file cannot be opened, so a missing file never compares equal to an
// empty one.
QByteArray bytesOf(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Truncates any earlier content; a failing QVERIFY returns only from put, so its caller carries
// on.
void put(const QString &name, const QByteArray &bytes)
{
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// lstat does not follow links, so a link to a FIFO is not reported as one; it is used here on
// target.fifo itself.
bool isFifo(const QString &name)
{
    struct stat info;
    return ::lstat(QFile::encodeName(name).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
}

// What stands at "file" for each row: a link to a regular file, a FIFO, a
// directory, a link to a FIFO, a character device (root only).
enum class Odd { LinkToFile, Fifo, Directory, LinkToFifo, Device };

// Makes the odd thing at name; false (with a reason) when it cannot be made here.
bool makeOdd(Odd odd, const QString &name, QString *whyNot)
{
    // Every name used here is relative, so the odd thing, and any target, is made in the current
    // directory.
    const QByteArray native = QFile::encodeName(name);
    switch (odd) {
    case Odd::LinkToFile:
        // The link target is given as a relative name, which resolves beside the link.
        put(QStringLiteral("target.txt"), "the target\n");
        return QFile::link(QStringLiteral("target.txt"), name);
    case Odd::Fifo:
        return ::mkfifo(native.constData(), 0600) == 0;
    case Odd::Directory:
        return QDir().mkdir(name);
    case Odd::LinkToFifo:
        return ::mkfifo("target.fifo", 0600) == 0 && QFile::link(QStringLiteral("target.fifo"), name);
    case Odd::Device:
        // A node like /dev/null of our own: a faulty writer can only spoil this one.
        if (::mknod(native.constData(), S_IFCHR | 0600, makedev(1, 3)) == 0)
            return true;
        *whyNot = QStringLiteral("cannot make a device node here (not root?)");
        // The false return together with the reason lets the caller skip the row instead of
        // failing it.
        return false;
    }
    // Reached only for a value outside the enum.
    return false;
}

// The odd thing at name is still what it was, and a link's target unchanged.
void verifyUntouched(Odd odd, const QString &name)
{
    const QFileInfo info(name);
    struct stat st;
    // lstat looks at the link itself, not its target, so a link that has been replaced by a
    // regular file is caught.
    QVERIFY(::lstat(QFile::encodeName(name).constData(), &st) == 0);
    switch (odd) {
    case Odd::LinkToFile:
        QVERIFY(info.isSymLink());
        // The target keeps its bytes, showing that no write went through the link.
        QCOMPARE(bytesOf(QStringLiteral("target.txt")), QByteArray("the target\n"));
        break;
    case Odd::Fifo:
        QVERIFY(S_ISFIFO(st.st_mode));
        break;
    case Odd::Directory:
        QVERIFY(S_ISDIR(st.st_mode));
        break;
    case Odd::LinkToFifo:
        QVERIFY(S_ISLNK(st.st_mode));
        QVERIFY(isFifo(QStringLiteral("target.fifo")));
        break;
    case Odd::Device:
        QVERIFY(S_ISCHR(st.st_mode));
        break;
    }
}

// Shared row list for the read, write and append refusal tests.
void oddThings()
{
    QTest::addColumn<Odd>("odd");
    QTest::newRow("link to a file") << Odd::LinkToFile;
    QTest::newRow("FIFO") << Odd::Fifo;
    QTest::newRow("directory") << Odd::Directory;
    QTest::newRow("link to a FIFO") << Odd::LinkToFifo;
    QTest::newRow("device") << Odd::Device;
}

// Owner, group and other bits; QFile also reports the "user" ones.
QFileDevice::Permissions modeOf(const QString &name)
{
    // With 0600 set, QFile reports the owner and user read and write bits; masking off the user
    // bits leaves exactly ReadOwner | WriteOwner.
    return QFile::permissions(name) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

// QFile::remove clears files, links, FIFOs and device nodes, and rmdir clears the directory case;
// on the kind it does not fit, each call simply fails.
void removeAll()
{
    for (const char *name : {"file", "target.txt", "target.fifo"}) {
        QFile::remove(QString::fromLatin1(name));
        QDir().rmdir(QString::fromLatin1(name));
    }
}

} // namespace

// Lets Odd be a QTest data column.
Q_DECLARE_METATYPE(Odd)

class TestSafeFile : public QObject
{
    Q_OBJECT

private slots:
    // Run before and after each row, so leftovers from an earlier row or an earlier run cannot
    // change what a row sees.
    void init() { removeAll(); }
    void cleanup() { removeAll(); }

    void readsRegularFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<int>("status");
        const int ok = int(SafeFile::ReadStatus::Ok);
        const int tooLarge = int(SafeFile::ReadStatus::TooLarge);
        QTest::newRow("small") << QByteArray("305\n1\n") << qint64(100) << ok;
        QTest::newRow("empty") << QByteArray("") << qint64(100) << ok;
        // The limit is inclusive: 100 bytes under a limit of 100 reads, while 101 is TooLarge.
        QTest::newRow("exactly the limit") << QByteArray(100, 'x') << qint64(100) << ok;
        QTest::newRow("one byte over") << QByteArray(101, 'x') << qint64(100) << tooLarge;
    }

    void readsRegularFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(qint64, limit);
        QFETCH(int, status);
        put(QStringLiteral("file"), content);
        const SafeFile::ReadResult result = SafeFile::read(QStringLiteral("file"), limit);
        QCOMPARE(int(result.status), status);
        // ok() must hold exactly when there is no error text.
        QCOMPARE(result.ok(), result.error.isEmpty());
        // On failure the data must be empty, not a partial read.
        QCOMPARE(result.data, result.ok() ? content : QByteArray());
    }

    void readMissing()
    {
        const SafeFile::ReadResult result = SafeFile::read(QStringLiteral("file"), 100);
        QCOMPARE(result.status, SafeFile::ReadStatus::Missing);
        // The error message must name the path it was about.
        QVERIFY(result.error.contains(QLatin1String("file")));
    }

    void readRefusesOddThings_data() { oddThings(); }
    void readRefusesOddThings()
    {
        QFETCH(Odd, odd);
        QString whyNot;
        if (!makeOdd(odd, QStringLiteral("file"), &whyNot))
            QSKIP(qPrintable(whyNot));
        SafeFile::ReadResult result;
        // finishesWithin must return true for the call under a bound of 5000, so a call that
        // blocks, as opening a FIFO with no writer would, fails the row instead of stalling the
        // run.
        QVERIFY(finishesWithin([&result] { result = SafeFile::read(QStringLiteral("file"), 1000); }, 5000,
                               QStringLiteral("file")));
        QCOMPARE(result.status, SafeFile::ReadStatus::Refused);
        QVERIFY(result.data.isEmpty());
        QVERIFY2(result.error.contains(QLatin1String("not a regular file")), qPrintable(result.error));
        // The error must stay on a single line.
        QVERIFY(!result.error.contains(QLatin1Char('\n')));
        verifyUntouched(odd, QStringLiteral("file"));
    }

    void writeRefusesOddThings_data() { oddThings(); }
    void writeRefusesOddThings()
    {
        QFETCH(Odd, odd);
        QString whyNot;
        if (!makeOdd(odd, QStringLiteral("file"), &whyNot))
            QSKIP(qPrintable(whyNot));
        QString error;
        // Starts as true, so the check below shows that write actually returned false.
        bool written = true;
        QVERIFY(finishesWithin([&] { written = SafeFile::write(QStringLiteral("file"), "new text\n", &error); },
                               5000, QStringLiteral("file")));
        QVERIFY(!written);
        QVERIFY2(error.contains(QLatin1String("not a regular file")), qPrintable(error));
        verifyUntouched(odd, QStringLiteral("file"));
    }

    void appendRefusesOddThings_data() { oddThings(); }
    void appendRefusesOddThings()
    {
        QFETCH(Odd, odd);
        QString whyNot;
        if (!makeOdd(odd, QStringLiteral("file"), &whyNot))
            QSKIP(qPrintable(whyNot));
        QString error;
        bool written = true;
        QVERIFY(finishesWithin([&] { written = SafeFile::appendLine(QStringLiteral("file"), "line\n", &error); },
                               5000, QStringLiteral("file")));
        QVERIFY(!written);
        QVERIFY2(error.contains(QLatin1String("not a regular file")), qPrintable(error));
        verifyUntouched(odd, QStringLiteral("file"));
    }

    void writeCreatesAndReplaces()
    {
        QString error;
        QVERIFY(SafeFile::write(QStringLiteral("file"), "first\n", &error));
        QVERIFY(error.isEmpty());
        QCOMPARE(bytesOf(QStringLiteral("file")), QByteArray("first\n"));
        QVERIFY(SafeFile::write(QStringLiteral("file"), "second, longer\n", &error));
        QCOMPARE(bytesOf(QStringLiteral("file")), QByteArray("second, longer\n"));
        // An empty write must leave a 0-byte file; a missing file would read back as "<missing>".
        QVERIFY(SafeFile::write(QStringLiteral("file"), "", &error));
        QCOMPARE(bytesOf(QStringLiteral("file")), QByteArray(""));
    }

    void writePermissions()
    {
        const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        // Given: set on the new file.
        QVERIFY(SafeFile::write(QStringLiteral("file"), "secret\n", nullptr, ownerOnly));
        QCOMPARE(modeOf(QStringLiteral("file")), ownerOnly);
        // Not given: an existing file keeps its own.
        const QFileDevice::Permissions shared = ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther;
        QVERIFY(QFile::setPermissions(QStringLiteral("file"), shared));
        // When no permissions are given, the existing file's mode of 0644 is kept.
        QVERIFY(SafeFile::write(QStringLiteral("file"), "open\n"));
        QCOMPARE(modeOf(QStringLiteral("file")), shared);
    }

    void writeIntoMissingFolderFails()
    {
        QString error;
        // Missing parent folders are not created.
        QVERIFY(!SafeFile::write(QStringLiteral("no/such/folder/file"), "x", &error));
        QVERIFY(!error.isEmpty());
    }

    void fullDiskKeepsTheOldFile_data()
    {
        QTest::addColumn<bool>("image");
        QTest::newRow("text") << false;
        QTest::newRow("image") << true;
    }

    void fullDiskKeepsTheOldFile()
    {
        QFETCH(bool, image);
        // Skips the test when the small filesystem cannot be mounted here.
        SmallDisk disk;
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.whyNot()));
        const QString name = disk.path() + QStringLiteral("/file");
        const QByteArray old = "the old settings\n";
        put(name, old);
        // The old file is written before the disk is filled, so it exists in full and nothing more
        // fits afterwards.
        QVERIFY(disk.fill());

        QString error;
        QImage picture(64, 64, QImage::Format_ARGB32);
        picture.fill(Qt::darkCyan);
        // Either path must fail; both the image and the 20000 bytes of text need more space than
        // is left.
        const bool written = image ? SafeFile::writeImage(name, picture, "png", -1, &error)
                                   : SafeFile::write(name, QByteArray(20000, 'n'), &error);
        QVERIFY(!written);
        QVERIFY2(error.contains(QLatin1String("No space left on device")), qPrintable(error));
        // Hidden and system files are listed too, so any temporary file left behind would show up;
        // only the file and the filler that fill() made may remain.
        QCOMPARE(bytesOf(name), old);
        // Nothing half-written is left beside it.
        QCOMPARE(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden | QDir::System),
                 QStringList({QStringLiteral("file"), QStringLiteral("filler")}));
    }

    void fullDiskAppendReportsFailure()
    {
        SmallDisk disk;
        if (!disk.isMounted())
            QSKIP(qPrintable(disk.whyNot()));
        const QString name = disk.path() + QStringLiteral("/log.txt");
        put(name, "1.1.2026 01:00:00; 2.0\n");
        QVERIFY(disk.fill());
        QString error;
        // 8193 bytes cannot fit on the full disk.
        QVERIFY(!SafeFile::appendLine(name, QByteArray(8192, 'x') + '\n', &error));
        QVERIFY2(error.contains(QLatin1String("No space left on device")), qPrintable(error));
        // Only the original line has to survive; whatever the failed append may have left after it
        // is not checked.
        QVERIFY(bytesOf(name).startsWith("1.1.2026 01:00:00; 2.0\n"));
    }

    void writeImage()
    {
        QImage picture(20, 10, QImage::Format_ARGB32);
        picture.fill(QColor(10, 200, 30));
        QString error;
        QVERIFY(SafeFile::writeImage(QStringLiteral("file"), picture, "png", 1, &error));
        const QImage back(QStringLiteral("file"), "png");
        // PNG is lossless, so the pixel read back must match the fill colour exactly.
        QCOMPARE(back.size(), picture.size());
        QCOMPARE(back.pixelColor(5, 5), QColor(10, 200, 30));

        // An image that cannot be encoded leaves the file as it was.
        const QByteArray before = bytesOf(QStringLiteral("file"));
        // Encoding fails for an unknown format, and the file must keep exactly the bytes from the
        // first write.
        QVERIFY(!SafeFile::writeImage(QStringLiteral("file"), picture, "no-such-format", -1, &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(bytesOf(QStringLiteral("file")), before);
    }

    void appendKeepsLinesApart_data()
    {
        QTest::addColumn<QByteArray>("before");   // null: no file
        QTest::addColumn<QByteArray>("after");
        // QByteArray() is null while QByteArray("") is only empty, which lets a row tell "no file"
        // apart from "empty file".
        QTest::newRow("missing") << QByteArray() << QByteArray("new\n");
        QTest::newRow("empty") << QByteArray("") << QByteArray("new\n");
        QTest::newRow("ends with a line feed") << QByteArray("old\n") << QByteArray("old\nnew\n");
        // When the file does not end in a line feed, one is added before the new line, so a
        // cut-off record stays on its own line.
        QTest::newRow("cut mid-line") << QByteArray("old\n1.1.20") << QByteArray("old\n1.1.20\nnew\n");
        // A lone carriage return gets a line feed after it, giving "\r\n" before the new line.
        QTest::newRow("carriage return only") << QByteArray("old\r") << QByteArray("old\r\nnew\n");
    }

    void appendKeepsLinesApart()
    {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        // A null "before" means no file is made, so appendLine has to create it.
        if (!before.isNull())
            put(QStringLiteral("file"), before);
        QString error;
        QVERIFY(SafeFile::appendLine(QStringLiteral("file"), "new\n", &error));
        QVERIFY(error.isEmpty());
        QCOMPARE(bytesOf(QStringLiteral("file")), after);
    }
};

// Builds a main() around a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestSafeFile)
#include "tst_safefile.moc"
