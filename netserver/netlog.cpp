/*
 * Writes each log line to standard error in one piece, under a process-wide mutex, so that lines
 * written through netLog from different threads never interleave.
 */
#include "netserver/netlog.h"

#include <cstdio>
#include <mutex>

void netLog(const QString &line)
{
    static std::mutex lock;
    const QByteArray text = "orvanta-server: " + line.toUtf8() + '\n';
    const std::lock_guard<std::mutex> hold(lock);
    std::fwrite(text.constData(), 1, size_t(text.size()), stderr);
    std::fflush(stderr);
}
