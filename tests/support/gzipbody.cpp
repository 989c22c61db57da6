/*
 * Builds small test bodies that inflate to large sizes: a stream of zero bytes compressed with
 * zlib, in gzip or zlib framing, and a PNG of a given size whose pixels are all zero, assembled
 * from length-prefixed, CRC-checked chunks around such a zlib stream.
 */
#include "tests/support/gzipbody.h"

#include <zlib.h>

namespace {

QByteArray deflateZeros(qint64 inflatedSize, int windowBits)
{
    z_stream stream{};
    // Window bits choose the framing (15 zlib, 31 gzip); on init failure an empty array comes
    // back.
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        return QByteArray();
    static const QByteArray zeros(1 << 20, '\0');
    QByteArray out;
    char buffer[64 * 1024];
    qint64 left = inflatedSize;
    int flush = Z_NO_FLUSH;
    do {
        // Input goes in pieces of at most 1 MiB from one shared zero buffer, so memory stays flat
        // for any size: 3 MiB makes three pieces, the last with Z_FINISH.
        const int piece = int(qMin<qint64>(left, zeros.size()));
        left -= piece;
        // A size of 0 gives one empty piece with Z_FINISH at once, producing a valid stream for an
        // empty body.
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.constData()));
        stream.avail_in = uInt(piece);
        do {
            stream.next_out = reinterpret_cast<Bytef *>(buffer);
            stream.avail_out = sizeof buffer;
            deflate(&stream, flush);
            out.append(buffer, int(sizeof buffer - stream.avail_out));
        } while (stream.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&stream);
    return out;
}

} // namespace

QByteArray gzipOfZeros(qint64 inflatedSize)
{
    // 15 window bits plus 16: a gzip header and trailer around the deflate data.
    return deflateZeros(inflatedSize, 15 + 16);
}

QByteArray zlibOfZeros(qint64 inflatedSize)
{
    return deflateZeros(inflatedSize, 15);
}

namespace {

QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    QByteArray chunk;
    const quint32 length = quint32(data.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk += char((length >> shift) & 0xff);
    chunk += type + data;
    // The CRC covers type and data but not the 4 length bytes in front.
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(chunk.constData() + 4),
                            uInt(chunk.size() - 4));
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk += char((crc >> shift) & 0xff);
    return chunk;
}

QByteArray bigEndian(quint32 value)
{
    QByteArray out;
    for (int shift = 24; shift >= 0; shift -= 8)
        out += char((value >> shift) & 0xff);
    return out;
}

} // namespace

QByteArray transparentPng(quint32 width, quint32 height)
{
    // Depth 8, colour type 6 (RGBA), deflate, adaptive filtering, no interlace.
    const QByteArray header = bigEndian(width) + bigEndian(height) + QByteArray("\x08\x06\x00\x00\x00", 5);
    // Each row: filter byte 0, then four zero bytes a pixel.
    const qint64 raw = qint64(height) * (1 + qint64(width) * 4);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", zlibOfZeros(raw))
        + pngChunk("IEND", QByteArray());
}
