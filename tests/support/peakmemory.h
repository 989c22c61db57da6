#pragma once

#include <QByteArray>
#include <QFile>

// The highest resident memory of this process so far, in bytes (VmHWM in
// /proc/self/status); -1 where the kernel does not say.
inline qint64 peakResidentBytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

// Under AddressSanitizer the resident size holds its shadow memory and the
// quarantine of freed blocks, so a ceiling on it says nothing there; its own
// checks stand in for it.
constexpr bool peakMemoryIsMeaningful()
{
#if defined(__SANITIZE_ADDRESS__)
    return false;
#else
    return true;
#endif
}
