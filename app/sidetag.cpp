#include "sidetag.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>

QPixmap sideTag(const QPixmap &tag, const QString &word, qreal devicePixelRatio)
{
    if (tag.isNull())
        return tag;
    const qreal ratio = qMax(qreal(1), devicePixelRatio);
    const QSizeF size = QSizeF(tag.size()) / tag.devicePixelRatio();
    QPixmap picture((size * ratio).toSize());
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);

    QPainter p(&picture);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(QRectF(QPointF(0, 0), size), tag, QRectF(tag.rect()));

    // The tag's face and, below its pictogram, the room for the word, which
    // reads upwards from near the bottom.
    const QRectF face(4, 3, size.width() - 9, size.height() - 9);
    const qreal room = face.height() - 72;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    font.setStyleStrategy(QFont::PreferAntialias);
    // Smaller letters for a longer word, down to what still reads well; a
    // word longer still is narrowed to fit.
    qreal length = 0;
    for (int pixels = 22; pixels >= 12; --pixels) {
        font.setPixelSize(pixels);
        font.setLetterSpacing(QFont::AbsoluteSpacing, pixels * 3.0 / 22.0);
        length = QFontMetricsF(font).horizontalAdvance(word);
        if (length <= room)
            break;
    }
    const qreal narrowing = length > room ? room / length : 1.0;
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.translate(face.center().x(), face.bottom() - 14);
    p.rotate(-90);
    p.scale(narrowing, 1.0);
    p.setFont(font);
    const QRectF box(0, -16, room / narrowing, 32);
    p.setPen(QColor(0, 0, 0, 130));
    p.drawText(box.translated(1, 1.5), Qt::AlignCenter, word);
    p.setPen(QColor(250, 250, 245));
    p.drawText(box, Qt::AlignCenter, word);
    p.end();
    return picture;
}
