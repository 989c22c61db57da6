/*
 * Paints two small pictures for the desktop panel and saves them under obr/: a thumbnail of the
 * station's web page and a 16 px colour-wheel icon. Each is built on a transparent premultiplied
 * image with antialiasing. They use no randomness, so reruns give identical files.
 */
#include "picgen.h"

#include <QConicalGradient>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

namespace {

// The page 2 thumbnail of the desktop panel: a small picture of the station's
// web page, a card with a globe, a pressure chart and the project's name.
QImage stationPageThumbnail()
{
    // The transparent start keeps the area outside the rounded card see-through.
    QImage image(140, 140, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);

    // Card with a soft shadow.
    const QRectF card(4, 4, 130, 130);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 70));
    // The same rounded rectangle is shifted (2, 3) and drawn first, so only its lower-right edge
    // shows from under the card. It reaches at most (136, 137), inside the 140 px picture.
    p.drawRoundedRect(card.translated(2, 3), 10, 10);
    QLinearGradient paper(card.topLeft(), card.bottomLeft());
    paper.setColorAt(0.0, QColor(250, 252, 255));
    paper.setColorAt(1.0, QColor(219, 228, 240));
    p.setBrush(paper);
    p.setPen(QPen(QColor(120, 140, 170), 1.0));
    p.drawRoundedRect(card, 10, 10);

    // Title bar.
    QPainterPath bar;
    // Intersecting the rounded card with its top 26 px gives a bar whose top corners follow the
    // card while its bottom edge stays straight.
    bar.addRoundedRect(card, 10, 10);
    QPainterPath top;
    top.addRect(QRectF(card.left(), card.top(), card.width(), 26));
    QLinearGradient barFill(0, card.top(), 0, card.top() + 26);
    barFill.setColorAt(0.0, QColor(64, 104, 196));
    barFill.setColorAt(1.0, QColor(28, 58, 138));
    p.setPen(Qt::NoPen);
    p.setBrush(barFill);
    p.drawPath(bar.intersected(top));

    // The generic family is resolved by font matching to whatever sans-serif font is installed.
    QFont title(QStringLiteral("Sans"));
    title.setPixelSize(15);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRectF(card.left(), card.top(), card.width(), 26), Qt::AlignCenter,
               QStringLiteral("Orvanta"));

    // Globe with a few meridians and parallels.
    const QPointF centre(40, 66);
    // The globe has its centre at (40, 66) and radius 25 on the left half of the card.
    const qreal r = 25;
    QRadialGradient sea(centre - QPointF(8, 8), r * 1.4);
    sea.setColorAt(0.0, QColor(140, 200, 255));
    sea.setColorAt(0.7, QColor(40, 110, 200));
    sea.setColorAt(1.0, QColor(18, 60, 130));
    p.setBrush(sea);
    p.setPen(QPen(QColor(20, 50, 110), 1.0));
    p.drawEllipse(centre, r, r);

    // The clip stops the continents and grid lines at the globe's edge; the restore below releases
    // it before the shine is drawn.
    p.save();
    QPainterPath globe;
    globe.addEllipse(centre, r, r);
    p.setClipPath(globe);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(96, 170, 80));
    QPainterPath land;
    land.moveTo(centre + QPointF(-18, -12));
    land.cubicTo(centre + QPointF(-6, -22), centre + QPointF(4, -8), centre + QPointF(-4, 0));
    land.cubicTo(centre + QPointF(-10, 8), centre + QPointF(-2, 18), centre + QPointF(-12, 20));
    land.cubicTo(centre + QPointF(-24, 10), centre + QPointF(-26, -4), centre + QPointF(-18, -12));
    p.drawPath(land);
    QPainterPath land2;
    land2.moveTo(centre + QPointF(8, -16));
    land2.cubicTo(centre + QPointF(22, -18), centre + QPointF(28, -2), centre + QPointF(16, 4));
    land2.cubicTo(centre + QPointF(10, 12), centre + QPointF(20, 20), centre + QPointF(10, 22));
    land2.cubicTo(centre + QPointF(2, 10), centre + QPointF(4, -6), centre + QPointF(8, -16));
    p.drawPath(land2);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 110), 0.8));
    // Meridians every 30 degrees, seen from the side.
    for (int k = 1; k <= 2; ++k)
        p.drawEllipse(centre, r * qCos(qDegreesToRadians(k * 30.0)), r);
    // The central meridian is seen edge-on as a straight line. The 30 and 60 degree ones above are
    // ellipses with horizontal radii 25·cos 30 ≈ 21.7 and 12.5.
    p.drawLine(QPointF(centre.x(), centre.y() - r), QPointF(centre.x(), centre.y() + r));
    // Parallels are r/3 apart. Their half-width follows from the circle: at ±1 step, dy = 8.33 and
    // half = √(625 − 69.4) ≈ 23.6. qMax stops a slightly negative value from reaching qSqrt.
    for (int i = -2; i <= 2; ++i) {
        const qreal y = centre.y() + i * r / 3.0;
        const qreal half = qSqrt(qMax<qreal>(0.0, r * r - (y - centre.y()) * (y - centre.y())));
        p.drawLine(QPointF(centre.x() - half, y), QPointF(centre.x() + half, y));
    }
    p.restore();
    // Highlight.
    QRadialGradient shine(centre - QPointF(10, 12), 14);
    // Drawn over the whole globe, the gradient is centred up and left and fades out within 14 px,
    // giving a highlight.
    shine.setColorAt(0.0, QColor(255, 255, 255, 150));
    shine.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(shine);
    p.drawEllipse(centre, r, r);

    // Small chart: axes, grid and a pressure curve.
    const QRectF chart(74, 44, 54, 44);
    // The chart spans x 74 to 128 and y 44 to 88, right of the globe.
    p.setBrush(QColor(255, 255, 255, 220));
    p.setPen(QPen(QColor(150, 165, 190), 0.8));
    p.drawRect(chart);
    p.setPen(QPen(QColor(200, 210, 225), 0.6));
    // Three grid lines at the quarters of the chart's height.
    for (int i = 1; i < 4; ++i)
        p.drawLine(QPointF(chart.left(), chart.top() + i * chart.height() / 4),
                   QPointF(chart.right(), chart.top() + i * chart.height() / 4));
    // Each value is a fraction of the chart height measured down from the top, plus 6 px. A larger
    // value sits lower. The first point is at x 77, y 44 + 0.55·44 + 6 = 74.2, and points are 6 px
    // apart.
    static const qreal values[] = {0.55, 0.62, 0.48, 0.40, 0.52, 0.30, 0.35, 0.22, 0.28};
    QPainterPath curve;
    const int n = int(sizeof(values) / sizeof(values[0]));
    for (int i = 0; i < n; ++i) {
        const QPointF pt(chart.left() + 3 + i * (chart.width() - 6) / (n - 1),
                         chart.top() + values[i] * chart.height() + 6);
        if (i == 0)
            curve.moveTo(pt);
        else
            curve.lineTo(pt);
    }
    // The fill closes the curve down to the chart's bottom corners, inset 3 px, matching the
    // curve's first and last x (77 and 125).
    QPainterPath area = curve;
    area.lineTo(chart.right() - 3, chart.bottom());
    area.lineTo(chart.left() + 3, chart.bottom());
    area.closeSubpath();
    QLinearGradient areaFill(0, chart.top(), 0, chart.bottom());
    areaFill.setColorAt(0.0, QColor(230, 90, 60, 120));
    areaFill.setColorAt(1.0, QColor(230, 90, 60, 10));
    p.setPen(Qt::NoPen);
    p.setBrush(areaFill);
    p.drawPath(area);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(200, 60, 40), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(curve);

    // A few "text lines" of the page.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(150, 165, 190));
    // Two placeholder lines, 110 and 80 px wide, at y 98 and 104.
    for (int i = 0; i < 2; ++i)
        p.drawRoundedRect(QRectF(14, 98 + i * 6, i == 0 ? 110 : 80, 2.5), 1.2, 1.2);

    QFont caption(QStringLiteral("Sans"));
    caption.setPixelSize(12);
    caption.setBold(true);
    p.setFont(caption);
    p.setPen(QColor(28, 58, 138));
    p.drawText(QRectF(card.left(), 108, card.width(), 22), Qt::AlignCenter,
               QStringLiteral("station page"));
    p.end();
    return image;
}

// The small colour-palette icon of the settings dialog's colour buttons.
QImage colourIcon()
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QPointF centre(8, 8);
    // The sweep starts at 90 degrees (straight up). Red is at both ends, so the six hues close
    // without a seam.
    QConicalGradient wheel(centre, 90);
    wheel.setColorAt(0.0, QColor(255, 40, 40));
    wheel.setColorAt(1.0 / 6, QColor(255, 220, 30));
    wheel.setColorAt(2.0 / 6, QColor(60, 210, 60));
    wheel.setColorAt(3.0 / 6, QColor(30, 210, 230));
    wheel.setColorAt(4.0 / 6, QColor(50, 80, 240));
    wheel.setColorAt(5.0 / 6, QColor(220, 50, 220));
    wheel.setColorAt(1.0, QColor(255, 40, 40));
    p.setPen(QPen(QColor(40, 40, 40, 200), 1.0));
    p.setBrush(wheel);
    // Inset 0.5 px, the 1 px outline stays inside the 16 px picture.
    p.drawEllipse(QRectF(0.5, 0.5, 15, 15));
    // A white centre fading to transparent at 5.5 px softens the hues towards the middle.
    QRadialGradient white(centre, 5.5);
    white.setColorAt(0.0, QColor(255, 255, 255, 255));
    white.setColorAt(0.5, QColor(255, 255, 255, 160));
    white.setColorAt(1.0, QColor(255, 255, 255, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(white);
    p.drawEllipse(centre, 5.5, 5.5);
    p.end();
    return image;
}

} // namespace

void paintPanelPictures(const QDir &root)
{
    savePicture(stationPageThumbnail(), root, QStringLiteral("obr/meteoservermaly.png"));
    savePicture(colourIcon(), root, QStringLiteral("obr/icon/color16.png"));
}
