#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

class QImage;

// Reading, rewriting and appending to the small files the program keeps in
// its working directory, so that none of them can hang the program, be
// replaced by a half-written copy, or be used to reach another file.
//
// Only regular files are touched. A symbolic link, a FIFO, a device or a
// directory where a file is expected is refused with a one-line reason and
// left exactly as it is: following a link would let whoever placed it make
// the program overwrite any file it may write, and opening a FIFO blocks
// until someone opens its other end.
class SafeFile
{
public:
    enum class ReadStatus {
        Ok,
        Missing,      // no such file
        Refused,      // a symbolic link, FIFO, device or directory
        TooLarge,     // larger than the limit given
        Failed,       // present but could not be read (permissions, I/O error)
    };

    struct ReadResult
    {
        ReadStatus status = ReadStatus::Failed;
        QByteArray data;   // the whole file when status is Ok, else empty
        QString error;     // one line for the user; empty when status is Ok

        bool ok() const { return status == ReadStatus::Ok; }
    };

    // The whole file, when it is a regular file of at most maxSize bytes.
    // Never blocks: a FIFO is refused without waiting for a writer.
    static ReadResult read(const QString &path, qint64 maxSize);

    // Replaces path with data, or leaves the previous file whole. Every write
    // is flushed and checked, so a full disk cancels the replacement instead
    // of committing a truncated file. A missing file is created; permissions,
    // when given, are set on the new file, otherwise an existing file keeps
    // its own. On failure returns false with a one-line reason in error.
    static bool write(const QString &path, const QByteArray &data, QString *error = nullptr,
                      QFileDevice::Permissions permissions = {});

    // Encodes image in format ("png", "jpg", ...) at quality (-1: the
    // encoder's default) into memory first, then writes it as write() does;
    // an image that cannot be encoded leaves the file untouched.
    static bool writeImage(const QString &path, const QImage &image, const char *format,
                           int quality = -1, QString *error = nullptr);

    // Appends line to a regular file, creating it when missing. When the file
    // does not end with a line feed (a crash in the middle of an append, an
    // editor), one is written first so line stays a line of its own.
    static bool appendLine(const QString &path, const QByteArray &line, QString *error = nullptr);
};
