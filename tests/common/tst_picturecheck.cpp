/*
 * Builds minimal PNG, JPEG and GIF byte streams by hand and checks three functions against each
 * one: the sniffed format, the pixel size that decoding would allocate, and whether the picture
 * may be decoded. The helpers write only the headers that the size reading looks at, so a row can
 * claim a width and height far larger than any real file. The rows cover the limit on total
 * pixels, the limit on a single side, zero and overflowing sizes, cut-off data, later frames
 * larger than the first, and formats that are turned down outright.
 */
#include "common/picturecheck.h"

#include <QtEndian>
#include <QtTest>

namespace {

// Four bytes, most significant first: 13 becomes 00 00 00 0D.
QByteArray be32(quint32 value)
{
    QByteArray out(4, '\0');
    qToBigEndian(value, out.data());
    return out;
}

QByteArray be16(quint16 value)
{
    QByteArray out(2, '\0');
    qToBigEndian(value, out.data());
    return out;
}

// GIF stores its numbers least significant byte first, unlike PNG and JPEG.
QByteArray le16(quint16 value)
{
    QByteArray out(2, '\0');
    qToLittleEndian(value, out.data());
    return out;
}

// Signature and IHDR only: the check reads no further.
QByteArray pngHeader(quint32 width, quint32 height)
{
    // A chunk length of 13, the type, the width and the height, then five more bytes and a zero
    // CRC; the rows that expect success with that zero CRC show the CRC is not checked.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + be32(13) + "IHDR" + be32(width) + be32(height)
        + QByteArray("\x08\x06\x00\x00\x00", 5) + be32(0);
}

QByteArray jpegSegment(quint8 marker, const QByteArray &payload)
{
    // The length field counts its own two bytes, so a 14-byte payload is written as 16.
    return QByteArray(1, '\xFF') + char(marker) + be16(quint16(payload.size() + 2)) + payload;
}

QByteArray jpegFrame(quint8 marker, quint16 width, quint16 height)
{
    // The frame stores its height before its width; the payload is 1 + 2 + 2 + 4 = 9 bytes, so the
    // segment length is 11.
    return jpegSegment(marker, QByteArray(1, 8) + be16(height) + be16(width) + QByteArray("\x01\x01\x11\x00", 4));
}

// SOI, APP0, the frames, then the start of a scan.
QByteArray jpeg(const QByteArray &frames)
{
    // The APP0 segment is 2 + 2 + 14 = 18 bytes, so the frames start at offset 20.
    return QByteArray("\xFF\xD8", 2) + jpegSegment(0xE0, QByteArray("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14))
        + frames + jpegSegment(0xDA, QByteArray("\x01\x01\x00\x00\x3F\x00", 6)) + QByteArray(16, '\x55');
}

QByteArray gifFrame(quint16 left, quint16 top, quint16 width, quint16 height)
{
    // Descriptor without a local colour table, then LZW code size and one data sub-block.
    return QByteArray(1, '\x2C') + le16(left) + le16(top) + le16(width) + le16(height) + QByteArray(1, '\0')
        + QByteArray("\x02\x02\x44\x01\x00", 5);
}

QByteArray gif(quint16 width, quint16 height, const QByteArray &blocks)
{
    // Logical screen with a two-colour global table.
    return QByteArray("GIF89a") + le16(width) + le16(height) + QByteArray("\x80\x00\x00", 3)
        + QByteArray("\xFF\x00\x00\x00\x00\x00", 6) + blocks + QByteArray(1, '\x3B');
}

} // namespace

// What decoding a downloaded picture would allocate, read from its bytes.
class tst_PictureCheck : public QObject
{
    Q_OBJECT
private slots:
    void decodeSize_data();
    void decodeSize();
};

void tst_PictureCheck::decodeSize_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("format");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("decodable");

    // Formats are cast to int so they fit in an int column and can be compared by QTEST.
    const int png = int(PictureFormat::Png);
    const int jpg = int(PictureFormat::Jpeg);
    const int gf = int(PictureFormat::Gif);
    const int none = int(PictureFormat::Unknown);

    QTest::newRow("png") << pngHeader(600, 300) << png << QSize(600, 300) << true;
    // 2048 × 2048 = 4,194,304 pixels is accepted, while 2048 × 2049 = 4,196,352 is refused; the
    // size is still reported in both cases.
    QTest::newRow("png at the limit") << pngHeader(2048, 2048) << png << QSize(2048, 2048) << true;
    QTest::newRow("png one row over") << pngHeader(2048, 2049) << png << QSize(2048, 2049) << false;
    QTest::newRow("png 30000 x 30000") << pngHeader(30000, 30000) << png << QSize(30000, 30000) << false;
    // Only 81,930 pixels, yet refused: a side of 8193 fails on its own, whatever the total.
    QTest::newRow("png long side") << pngHeader(8193, 10) << png << QSize(8193, 10) << false;
    // A zero side gives an invalid QSize() rather than 0 × 10.
    QTest::newRow("png zero width") << pngHeader(0, 10) << png << QSize() << false;
    // 2^31 does not fit in a signed int, so no size is reported at all.
    QTest::newRow("png past 2^31") << pngHeader(0x80000000u, 1) << png << QSize() << false;
    // 20 bytes hold the 8-byte signature, the length, the type and the width, but not the height.
    QTest::newRow("png cut short") << pngHeader(10, 10).left(20) << png << QSize() << false;
    QTest::newRow("png other first chunk")
        << QByteArray(pngHeader(10, 10)).replace("IHDR", "tEXt") << png << QSize() << false;

    QTest::newRow("jpeg") << jpeg(jpegFrame(0xC0, 640, 480)) << jpg << QSize(640, 480) << true;
    // The progressive frame marker is read the same way as the baseline one.
    QTest::newRow("progressive jpeg") << jpeg(jpegFrame(0xC2, 1024, 768)) << jpg << QSize(1024, 768) << true;
    // 12,000,000 pixels, well over the 4,194,304 accepted for PNG.
    QTest::newRow("jpeg too large") << jpeg(jpegFrame(0xC0, 4000, 3000)) << jpg << QSize(4000, 3000) << false;
    // A second, larger frame header wins: its 30000 × 30000 is reported and refused, even though
    // the first frame is small.
    QTest::newRow("jpeg second frame header counts")
        << jpeg(jpegFrame(0xC0, 100, 100) + jpegFrame(0xC1, 30000, 30000)) << jpg << QSize(30000, 30000) << false;
    // A frame height of 0 gives no size rather than 100 × 0.
    QTest::newRow("jpeg height in the scan") << jpeg(jpegFrame(0xC0, 100, 0)) << jpg << QSize() << false;
    QTest::newRow("jpeg without frame") << jpeg(QByteArray()) << jpg << QSize() << false;
    // SOI and APP0 take 20 bytes and the frame segment another 13, ending at byte 33, so cutting
    // at 30 leaves its length field pointing past the data.
    QTest::newRow("jpeg segment past the end") << jpeg(jpegFrame(0xC0, 10, 10)).left(30) << jpg << QSize() << false;

    QTest::newRow("gif") << gif(300, 200, gifFrame(0, 0, 300, 200)) << gf << QSize(300, 200) << true;
    // The logical screen alone, 256,000,000 pixels, is enough to refuse the picture, even though
    // its only frame is 1 × 1.
    QTest::newRow("gif huge logical screen") << gif(16000, 16000, gifFrame(0, 0, 1, 1)) << gf << QSize(16000, 16000)
                                             << false;
    // The 8-byte block between the frames is stepped over, and the second frame's 16000 × 16000 is
    // what gets reported.
    QTest::newRow("gif huge later frame")
        << gif(10, 10, gifFrame(0, 0, 10, 10) + QByteArray("\x21\xF9\x04\x00\x00\x00\x00\x00", 8)
                           + gifFrame(0, 0, 16000, 16000))
        << gf << QSize(16000, 16000) << false;
    // The reported size is offset plus extent, 60000 + 1 = 60001 on each side, so a tiny frame
    // placed far out still counts as huge.
    QTest::newRow("gif frame far from the origin") << gif(10, 10, gifFrame(60000, 60000, 1, 1)) << gf
                                                   << QSize(60001, 60001) << false;
    QTest::newRow("gif without frame") << gif(10, 10, QByteArray()) << gf << QSize() << false;
    // A zero screen width gives no size, even with a valid 1 × 1 frame.
    QTest::newRow("gif zero screen") << gif(0, 10, gifFrame(0, 0, 1, 1)) << gf << QSize() << false;

    // An ICO holding a PNG: its directory says 0 x 0 ("256"), the PNG inside
    // says what would be allocated; the format is refused outright.
    QByteArray ico("\x00\x00\x01\x00\x01\x00\x00\x00\x00\x00\x01\x00\x20\x00", 14);
    ico += QByteArray(8, '\0') + pngHeader(10000, 10000);
    // Refused at the sniffing stage, so the 10000 × 10000 PNG inside is never measured and no size
    // comes back.
    QTest::newRow("ico holding a png") << ico << none << QSize() << false;
    QTest::newRow("bmp") << QByteArray("BM\x36\x00\x00\x00", 6) + QByteArray(64, '\0') << none << QSize() << false;
    QTest::newRow("svg") << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\"/>") << none << QSize() << false;
    QTest::newRow("gzip") << QByteArray("\x1f\x8b\x08\x00", 4) + QByteArray(20, '\0') << none << QSize() << false;
    QTest::newRow("empty") << QByteArray() << none << QSize() << false;
}

void tst_PictureCheck::decodeSize()
{
    QFETCH(QByteArray, data);
    // Each QTEST compares against the named column of the current row.
    QTEST(int(sniffPictureFormat(data)), "format");
    QTEST(pictureDecodeSize(data), "size");
    QTEST(isDecodablePicture(data), "decodable");
}

QTEST_APPLESS_MAIN(tst_PictureCheck)
#include "tst_picturecheck.moc"
