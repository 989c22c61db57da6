#pragma once

#include <QByteArray>

// Compressed streams of zero bytes, made in pieces so that the zeros are
// never held at once: 1 GiB of zeros gives about 1 MB. What a hostile server
// sends with "Content-Encoding: gzip" to a client that inflates before it
// counts, and the IDAT data of a PNG that claims a huge picture.

// A gzip stream (RFC 1952).
QByteArray gzipOfZeros(qint64 inflatedSize);
// A zlib stream (RFC 1950), as a PNG's IDAT chunks carry it.
QByteArray zlibOfZeros(qint64 inflatedSize);

// A whole PNG (transparent black, 8-bit RGBA) of the given size with valid
// checksums, however large the picture it claims: its rows are zeros.
QByteArray transparentPng(quint32 width, quint32 height);
