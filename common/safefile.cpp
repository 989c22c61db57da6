#include "common/safefile.h"

#include "common/commonlog.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// What stands at a path that is not a regular file, for the user.
QString kindOf(mode_t mode)
{
    if (S_ISLNK(mode))
        return QStringLiteral("a symbolic link");
    if (S_ISFIFO(mode))
        return QStringLiteral("a FIFO");
    if (S_ISDIR(mode))
        return QStringLiteral("a directory");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("not a regular file");
}

QString refusal(const QString &path, mode_t mode)
{
    return QStringLiteral("%1 is %2, not a regular file").arg(path, kindOf(mode));
}

// O_NOFOLLOW reports a link at the last step as ELOOP.
QString openError(const QString &path, int code, const char *doing)
{
    if (code == ELOOP)
        return refusal(path, S_IFLNK);
    return QStringLiteral("cannot %1 %2: %3").arg(QLatin1String(doing), path, systemError(code));
}

// The caller decides how loudly to report; here it is only traced.
bool fail(QString *error, const QString &reason)
{
    qCDebug(lcCommon).noquote() << reason;
    if (error)
        *error = reason;
    return false;
}

// Writes all of data to fd; false with errno set when any part fails.
bool writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

} // namespace

SafeFile::ReadResult SafeFile::read(const QString &path, qint64 maxSize)
{
    ReadResult result;
    const QByteArray native = QFile::encodeName(path);

    // Looked at before opening, so that not even the open of a device or a
    // FIFO happens; the check on the open descriptor below closes the gap
    // to a file swapped in meanwhile.
    struct stat info;
    if (::lstat(native.constData(), &info) != 0) {
        const int code = errno;
        result.status = code == ENOENT ? ReadStatus::Missing : ReadStatus::Failed;
        result.error = openError(path, code, "read");
        return result;
    }
    if (!S_ISREG(info.st_mode)) {
        result.status = ReadStatus::Refused;
        result.error = refusal(path, info.st_mode);
        return result;
    }
    if (info.st_size > maxSize) {
        result.status = ReadStatus::TooLarge;
        result.error = QStringLiteral("%1 is larger than %2 bytes").arg(path).arg(maxSize);
        return result;
    }

    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int code = errno;
        result.status = code == ENOENT ? ReadStatus::Missing
                        : code == ELOOP ? ReadStatus::Refused
                                        : ReadStatus::Failed;
        result.error = openError(path, code, "read");
        return result;
    }
    if (::fstat(fd, &info) != 0) {
        const int code = errno;
        ::close(fd);
        result.status = ReadStatus::Failed;
        result.error = openError(path, code, "read");
        return result;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        result.status = ReadStatus::Refused;
        result.error = refusal(path, info.st_mode);
        return result;
    }

    // Sized for the file as it is now, growing for one that is still being
    // written; one byte more than allowed tells a file that grew past the
    // limit from one that fits exactly.
    const qint64 ceiling = qMin<qint64>(maxSize + 1, 1 << 30);
    QByteArray data(int(qMin<qint64>(info.st_size + 1, ceiling)), Qt::Uninitialized);
    qint64 total = 0;
    for (;;) {
        if (total == data.size()) {
            if (data.size() >= ceiling)
                break;
            data.resize(int(qMin<qint64>(qint64(data.size()) * 2, ceiling)));
        }
        const ssize_t n = ::read(fd, data.data() + total, size_t(data.size() - total));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            const int code = errno;
            ::close(fd);
            result.status = ReadStatus::Failed;
            result.error = QStringLiteral("cannot read %1: %2").arg(path, systemError(code));
            return result;
        }
        if (n == 0)
            break;
        total += n;
    }
    ::close(fd);
    if (total > maxSize) {
        result.status = ReadStatus::TooLarge;
        result.error = QStringLiteral("%1 is larger than %2 bytes").arg(path).arg(maxSize);
        return result;
    }
    data.truncate(int(total));
    result.status = ReadStatus::Ok;
    result.data = data;
    return result;
}

bool SafeFile::write(const QString &path, const QByteArray &data, QString *error,
                     QFileDevice::Permissions permissions)
{
    // QSaveFile would follow a link and replace its target, and would put a
    // regular file in place of a FIFO or device: only a regular file (or
    // nothing) is replaced.
    struct stat info;
    if (::lstat(QFile::encodeName(path).constData(), &info) == 0) {
        if (!S_ISREG(info.st_mode))
            return fail(error, refusal(path, info.st_mode));
    } else if (errno != ENOENT) {
        return fail(error, openError(path, errno, "write"));
    }

    QSaveFile file(path);
    // Unbuffered, so that a failing write is seen by the write itself: a
    // failure left in QFileDevice's buffer until commit() is not noticed by
    // QSaveFile, which then renames the truncated copy over the original.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(error, QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    if (permissions && !file.setPermissions(permissions)) {
        const QString reason = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        file.cancelWriting();
        return fail(error, reason);
    }
    qint64 done = 0;
    while (done < data.size()) {
        const qint64 n = file.write(data.constData() + done, data.size() - done);
        if (n <= 0)
            break;
        done += n;
    }
    if (done != data.size() || !file.flush() || file.error() != QFileDevice::NoError) {
        const QString reason = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        file.cancelWriting();
        return fail(error, reason);
    }
    if (!file.commit())
        return fail(error, QStringLiteral("cannot write %1: %2").arg(path, file.errorString()));
    return true;
}

bool SafeFile::writeImage(const QString &path, const QImage &image, const char *format, int quality,
                          QString *error)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setQuality(quality);
    if (!writer.write(image))
        return fail(error, QStringLiteral("cannot encode %1: %2").arg(path, writer.errorString()));
    buffer.close();
    return write(path, bytes, error);
}

bool SafeFile::appendLine(const QString &path, const QByteArray &line, QString *error)
{
    const QByteArray native = QFile::encodeName(path);
    struct stat info;
    if (::lstat(native.constData(), &info) == 0 && !S_ISREG(info.st_mode))
        return fail(error, refusal(path, info.st_mode));

    const int flags = O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    // Read access is only wanted for the last byte; a file the user made
    // write-only is still appended to.
    bool readable = true;
    int fd = ::open(native.constData(), O_RDWR | flags, 0666);
    if (fd < 0 && errno == EACCES) {
        readable = false;
        fd = ::open(native.constData(), O_WRONLY | flags, 0666);
    }
    if (fd < 0)
        return fail(error, openError(path, errno, "append to"));
    if (::fstat(fd, &info) != 0) {
        const int code = errno;
        ::close(fd);
        return fail(error, openError(path, code, "append to"));
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return fail(error, refusal(path, info.st_mode));
    }

    QByteArray out;
    char last = '\n';
    if (readable && info.st_size > 0 && ::pread(fd, &last, 1, info.st_size - 1) == 1 && last != '\n')
        out += '\n';
    out += line;
    const bool written = writeAll(fd, out.constData(), out.size());
    const int code = errno;
    const bool closed = ::close(fd) == 0;
    if (!written)
        return fail(error, QStringLiteral("cannot append to %1: %2").arg(path, systemError(code)));
    if (!closed)
        return fail(error, QStringLiteral("cannot append to %1: %2").arg(path, systemError(errno)));
    return true;
}
