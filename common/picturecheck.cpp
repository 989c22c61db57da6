#include "common/picturecheck.h"

namespace {

quint32 bigEndian32(const QByteArray &data, int at)
{
    return (quint32(quint8(data.at(at))) << 24) | (quint32(quint8(data.at(at + 1))) << 16)
        | (quint32(quint8(data.at(at + 2))) << 8) | quint32(quint8(data.at(at + 3)));
}

int bigEndian16(const QByteArray &data, int at)
{
    return (quint8(data.at(at)) << 8) | quint8(data.at(at + 1));
}

int littleEndian16(const QByteArray &data, int at)
{
    return quint8(data.at(at)) | (quint8(data.at(at + 1)) << 8);
}

// The larger of two sizes, side by side.
QSize largest(const QSize &a, const QSize &b)
{
    return a.isValid() ? QSize(qMax(a.width(), b.width()), qMax(a.height(), b.height())) : b;
}

// Signature, then IHDR must be the first chunk: its width and height are
// what libpng allocates rows for.
QSize pngSize(const QByteArray &data)
{
    if (data.size() < 8 + 8 + 13 || bigEndian32(data, 8) != 13 || data.mid(12, 4) != "IHDR")
        return QSize();
    const quint32 width = bigEndian32(data, 16);
    const quint32 height = bigEndian32(data, 20);
    // PNG allows up to 2^31 - 1; anything near that is refused anyway.
    if (width == 0 || height == 0 || width > 0x7fffffffu || height > 0x7fffffffu)
        return QSize();
    return QSize(int(width), int(height));
}

bool isJpegFrameMarker(int marker)
{
    // SOF0 to SOF15 without DHT (C4), JPG (C8) and DAC (CC).
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Walks the marker segments up to the first scan and takes every frame
// header on the way; a file without one, or whose segments run past its end
// before the scan, is refused.
QSize jpegSize(const QByteArray &data)
{
    QSize size;
    int pos = 2;
    const int end = data.size();
    while (pos + 1 < end) {
        if (quint8(data.at(pos)) != 0xFF)
            return QSize();
        const int marker = quint8(data.at(pos + 1));
        if (marker == 0xFF) {           // fill byte
            ++pos;
            continue;
        }
        pos += 2;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;                   // no length follows
        if (marker == 0xD9 || pos + 2 > end)
            break;
        const int length = bigEndian16(data, pos);
        if (length < 2 || pos + length > end)
            return QSize();
        if (isJpegFrameMarker(marker)) {
            if (length < 8)
                return QSize();
            const int height = bigEndian16(data, pos + 3);
            const int width = bigEndian16(data, pos + 5);
            // A height of 0 is announced later in the scan; nothing to check.
            if (width == 0 || height == 0)
                return QSize();
            size = largest(size, QSize(width, height));
        }
        if (marker == 0xDA)
            return size;
        pos += length;
    }
    return QSize();
}

// Skips a run of sub-blocks at pos; the position after the terminator, or -1.
int skipGifSubBlocks(const QByteArray &data, int pos)
{
    while (pos < data.size()) {
        const int length = quint8(data.at(pos));
        pos += 1 + length;
        if (length == 0)
            return pos;
    }
    return -1;
}

// The logical screen and every frame's descriptor: Qt's reader allocates
// the screen for the first frame and each frame's own area for disposal.
// The walk stops at the trailer or where the data ends.
QSize gifSize(const QByteArray &data)
{
    if (data.size() < 13)
        return QSize();
    const int width = littleEndian16(data, 6);
    const int height = littleEndian16(data, 8);
    if (width == 0 || height == 0)
        return QSize();
    QSize size(width, height);
    const int flags = quint8(data.at(10));
    int pos = 13;
    if (flags & 0x80)
        pos += 3 * (2 << (flags & 0x07));
    bool hasFrame = false;
    while (pos < data.size()) {
        const int block = quint8(data.at(pos));
        if (block == 0x3B)              // trailer
            break;
        if (block == 0x21) {            // extension: label, then sub-blocks
            pos = skipGifSubBlocks(data, pos + 2);
        } else if (block == 0x2C) {     // image descriptor
            if (pos + 10 > data.size())
                break;
            const int frameWidth = littleEndian16(data, pos + 5);
            const int frameHeight = littleEndian16(data, pos + 7);
            const int frameFlags = quint8(data.at(pos + 9));
            // Qt keeps a frame's position too: a frame far from the origin
            // widens what is drawn into.
            const int right = littleEndian16(data, pos + 1) + frameWidth;
            const int bottom = littleEndian16(data, pos + 3) + frameHeight;
            size = largest(size, QSize(qMax(frameWidth, right), qMax(frameHeight, bottom)));
            hasFrame = true;
            pos += 10;
            if (frameFlags & 0x80)
                pos += 3 * (2 << (frameFlags & 0x07));
            pos = skipGifSubBlocks(data, pos + 1);   // LZW code size, then data
        } else {
            return QSize();
        }
        if (pos < 0)
            break;
    }
    return hasFrame ? size : QSize();
}

} // namespace

PictureFormat sniffPictureFormat(const QByteArray &data)
{
    if (data.startsWith("\x89PNG\r\n\x1a\n"))
        return PictureFormat::Png;
    if (data.startsWith("\xFF\xD8\xFF"))
        return PictureFormat::Jpeg;
    if (data.startsWith("GIF87a") || data.startsWith("GIF89a"))
        return PictureFormat::Gif;
    return PictureFormat::Unknown;
}

QByteArray pictureFormatName(PictureFormat format)
{
    switch (format) {
    case PictureFormat::Png:
        return QByteArrayLiteral("png");
    case PictureFormat::Jpeg:
        return QByteArrayLiteral("jpeg");
    case PictureFormat::Gif:
        return QByteArrayLiteral("gif");
    case PictureFormat::Unknown:
        break;
    }
    return QByteArray();
}

QSize pictureDecodeSize(const QByteArray &data)
{
    switch (sniffPictureFormat(data)) {
    case PictureFormat::Png:
        return pngSize(data);
    case PictureFormat::Jpeg:
        return jpegSize(data);
    case PictureFormat::Gif:
        return gifSize(data);
    case PictureFormat::Unknown:
        break;
    }
    return QSize();
}

bool isDecodablePicture(const QByteArray &data, qint64 maxPixels, int maxSide)
{
    const QSize size = pictureDecodeSize(data);
    return size.isValid() && size.width() <= maxSide && size.height() <= maxSide
        && qint64(size.width()) * size.height() <= maxPixels;
}
