#pragma once

#include <QByteArray>
#include <QSize>

// Checks a downloaded picture before anything decodes it. Qt's image readers
// have no allocation limit, and what QImageReader::size() reports is not what
// decoding allocates (a GIF's first frame, an ICO's directory entry), so the
// sizes are read here from the bytes themselves: a PNG's IHDR, a JPEG's frame
// headers, a GIF's logical screen and every frame's descriptor. Only the
// three formats the panel shows are accepted, recognised by their first
// bytes, never by a content type or a file name.

enum class PictureFormat { Unknown, Png, Jpeg, Gif };

// The format by its signature; Unknown for anything else (ICO, BMP, SVG, ...).
PictureFormat sniffPictureFormat(const QByteArray &data);

// The name QImageReader knows the format by ("png", "jpeg", "gif"), or empty.
QByteArray pictureFormatName(PictureFormat format);

// The largest width and height any part of the picture asks decoding to
// allocate; an invalid size when the format is not one of the three or its
// headers are missing or broken.
QSize pictureDecodeSize(const QByteArray &data);

// At most this many pixels (2048 x 2048): about 16 MB once decoded.
inline constexpr qint64 maxPicturePixels = 4LL * 1024 * 1024;
// No side longer than this, whatever the other.
inline constexpr int maxPictureSide = 8192;

// True when the picture is a PNG, JPEG or GIF whose decoding stays within
// the bounds above.
bool isDecodablePicture(const QByteArray &data, qint64 maxPixels = maxPicturePixels,
                        int maxSide = maxPictureSide);
