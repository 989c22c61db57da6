/*
 * Makes, hashes and checks station keys: a key is 16 kernel-random bytes written as 32 hex digits,
 * and it is stored only as its hex SHA-256.
 */
#include "netserver/stationkey.h"

#include <QCryptographicHash>

#include <sys/random.h>

#include <cerrno>

namespace StationKey {

QString generate()
{
    unsigned char bytes[16];
    size_t got = 0;
    // getrandom may return fewer bytes than asked, or fail with EINTR, so the loop runs until all
    // 16 are filled. Any other error gives an empty key.
    while (got < sizeof bytes) {
        const ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return QString();
        }
        got += size_t(n);
    }
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(bytes), int(sizeof bytes)).toHex());
}

QByteArray hash(const QByteArray &key)
{
    return QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex();
}

bool matches(const QByteArray &sentKey, const QByteArray &storedHash)
{
    // Both sides are hashes of the same length, so the loop always runs in full.
    const QByteArray sent = hash(sentKey);
    // The sent side is always 64 digits, so this returns early only when the stored value has
    // another length.
    if (sent.size() != storedHash.size())
        return false;
    unsigned char difference = 0;
    for (int i = 0; i < sent.size(); ++i)
        difference |= static_cast<unsigned char>(sent.at(i) ^ storedHash.at(i));
    return difference == 0;
}

} // namespace StationKey
