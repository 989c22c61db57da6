#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

// A tiny file system of its own for full-disk tests: a tmpfs of the given
// size, or, where tmpfs cannot be mounted, an ext2 image on a loop device.
// Needs root; isMounted() is false (and whyNot() says why) when neither can
// be had. Unmounted when destroyed.
class SmallDisk
{
public:
    explicit SmallDisk(qint64 bytes = 64 * 1024)
    {
        if (!m_dir.isValid()) {
            m_whyNot = QStringLiteral("no temporary directory");
            return;
        }
        m_path = m_dir.path() + QStringLiteral("/disk");
        QDir().mkpath(m_path);
        const QByteArray options = "size=" + QByteArray::number(bytes);
        if (::mount("tmpfs", QFile::encodeName(m_path).constData(), "tmpfs", 0, options.constData()) == 0) {
            m_mounted = true;
            return;
        }
        const QString tmpfsError = QString::fromLocal8Bit(std::strerror(errno));

        const QString image = m_dir.path() + QStringLiteral("/disk.img");
        QFile file(image);
        if (file.open(QIODevice::WriteOnly))
            file.resize(qMax<qint64>(bytes, 256 * 1024));
        file.close();
        const bool made = QProcess::execute(QStringLiteral("mkfs.ext2"),
                                            {QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-m"),
                                             QStringLiteral("0"), QStringLiteral("-b"), QStringLiteral("1024"), image})
                          == 0;
        if (made
            && QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("loop"), image, m_path})
                   == 0) {
            m_mounted = true;
            return;
        }
        m_whyNot = QStringLiteral("neither a tmpfs (%1) nor a loop-mounted ext2 image could be mounted; needs root")
                       .arg(tmpfsError);
    }

    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
    }

    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool isMounted() const { return m_mounted; }
    QString whyNot() const { return m_whyNot; }
    QString path() const { return m_path; }

    // Takes up every byte left with a filler file; true when the disk is full.
    bool fill()
    {
        const QByteArray name = QFile::encodeName(m_path + QStringLiteral("/filler"));
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd < 0)
            return false;
        const QByteArray chunk(4096, 'f');
        bool full = false;
        for (int size : {4096, 512, 1}) {
            while (::write(fd, chunk.constData(), size_t(size)) == size) {
            }
            full = errno == ENOSPC;
        }
        ::close(fd);
        return full;
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
    QString m_whyNot;
    bool m_mounted = false;
};
