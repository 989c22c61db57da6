#pragma once

#include <QByteArray>
#include <QString>

// Station keys: 128 random bits shown once as 32 hex digits; the database
// keeps only their SHA-256 hash.
namespace StationKey {

// A new key from the kernel's random source; empty when none could be read.
QString generate();

// The hash stored for a key, as 64 hex digits.
QByteArray hash(const QByteArray &key);

// True when the key sent hashes to the stored hash. Takes the same time
// wherever the first difference lies.
bool matches(const QByteArray &sentKey, const QByteArray &storedHash);

} // namespace StationKey
