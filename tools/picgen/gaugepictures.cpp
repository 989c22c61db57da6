// The gauge pictures: dial faces, thermometer body and scale plate, needle, pivot ring,
// glass overlays (crack, dew, frost) and the soft drop shadows under each gauge.
// Everything is painted here; the random textures use fixed seeds, so a rerun gives the
// same files.
#include "picgen.h"

#include <QConicalGradient>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QtMath>
#include <cmath>

namespace {

// The dial pictures are 250x250, so this is their middle. A bezel radius of 124 leaves a one-pixel
// margin. The faces, crack, dew and the round shadow all share this centre.
const QPointF kDialCentre(125.0, 125.0);
const qreal kBezelOuter = 124.0;

// Every picture starts fully transparent, so anything left unpainted stays see-through in the
// saved PNG.
QImage blank(int w, int h)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Three box blurs approximate a Gaussian; enough for soft shadows and glows.
QImage blurred(const QImage &source, int radius)
{
    // Averaging premultiplied channels keeps fully transparent pixels from bleeding their colour
    // into the blur. Pixels are then read directly as 32-bit QRgb values.
    QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = image.width();
    const int h = image.height();
    QVector<int> sums(4);
    // The buffer is sized to the longer side so it serves rows and columns alike. Each line is
    // copied into it first, because pixel() writes in place while the sliding window still needs
    // the original values.
    QVector<QRgb> line(qMax(w, h));
    for (int pass = 0; pass < 3; ++pass) {
        // Each of the three passes blurs all rows (horizontal = 1), then all columns (horizontal =
        // 0).
        for (int horizontal = 1; horizontal >= 0; --horizontal) {
            const int lines = horizontal ? h : w;
            const int length = horizontal ? w : h;
            for (int l = 0; l < lines; ++l) {
                // In the horizontal pass this reaches pixel i of row l; in the vertical pass it
                // reaches row i of column l.
                auto pixel = [&](int i) -> QRgb & {
                    return horizontal ? reinterpret_cast<QRgb *>(image.scanLine(l))[i]
                                      : reinterpret_cast<QRgb *>(image.scanLine(i))[l];
                };
                for (int i = 0; i < length; ++i)
                    line[i] = pixel(i);
                int a = 0, r = 0, g = 0, b = 0;
                // The divisor is always span, even near the ends where fewer pixels were summed,
                // so edges fade out. With radius 2 (span 5), the first pixel sums only line[0..2]
                // and divides by 5.
                const int span = 2 * radius + 1;
                for (int i = -radius; i <= radius; ++i) {
                    if (i < 0 || i >= length)
                        continue;
                    a += qAlpha(line[i]); r += qRed(line[i]); g += qGreen(line[i]); b += qBlue(line[i]);
                }
                for (int i = 0; i < length; ++i) {
                    // After writing, the window slides by one: pixel i-radius leaves and pixel
                    // i+radius+1 enters. With radius 2 at i = 0, out = -2 is skipped and line[3]
                    // is added, so the sum now covers 0..3 for i = 1.
                    pixel(i) = qRgba(r / span, g / span, b / span, a / span);
                    const int out = i - radius;
                    const int in = i + radius + 1;
                    if (out >= 0) {
                        a -= qAlpha(line[out]); r -= qRed(line[out]); g -= qGreen(line[out]); b -= qBlue(line[out]);
                    }
                    if (in < length) {
                        a += qAlpha(line[in]); r += qRed(line[in]); g += qGreen(line[in]); b += qBlue(line[in]);
                    }
                }
            }
        }
    }
    return image;
}

// Polished chrome: a conical sweep of light and dark bands, then fine circular brushing.
void paintBezel(QPainter &p, const QPointF &centre, qreal outer, qreal inner, quint32 seed)
{
    // The ring is the annulus between inner and outer; both the fill and the brushing clip use it.
    QPainterPath ring;
    ring.addEllipse(centre, outer, outer);
    QPainterPath hole;
    hole.addEllipse(centre, inner, inner);
    ring = ring.subtracted(hole);

    // The sweep starts at 35 degrees. The stop at 1.0 repeats the colour at 0.0, so there is no
    // seam where the cone wraps round.
    QConicalGradient chrome(centre, 35);
    const QColor light(246, 246, 248), mid(196, 198, 204), dark(120, 123, 132);
    chrome.setColorAt(0.00, light);
    chrome.setColorAt(0.10, mid);
    chrome.setColorAt(0.22, dark);
    chrome.setColorAt(0.35, light);
    chrome.setColorAt(0.50, mid);
    chrome.setColorAt(0.62, light);
    chrome.setColorAt(0.74, dark);
    chrome.setColorAt(0.87, mid);
    chrome.setColorAt(1.00, light);
    p.setPen(Qt::NoPen);
    p.setBrush(chrome);
    p.drawPath(ring);

    // The clip is saved and restored, so the bevel strokes below are not cut to the ring.
    p.save();
    p.setClipPath(ring);
    QRandomGenerator random(seed);
    p.setBrush(Qt::NoBrush);
    // Draws one 0.5 px circle every half pixel, each randomly white or black, with alpha from 10
    // to 39. For radii 112 to 124 that gives 24 circles.
    for (qreal r = inner; r < outer; r += 0.5) {
        const int tone = random.bounded(2) ? 255 : 0;
        p.setPen(QPen(QColor(tone, tone, tone, random.bounded(10, 40)), 0.5));
        p.drawEllipse(centre, r, r);
    }
    p.restore();

    // Bevel: lit from the upper left, a crisp dark edge where the glass sits.
    QLinearGradient bevel(centre - QPointF(outer, outer), centre + QPointF(outer, outer));
    // The gradient spans the bezel's bounding square diagonally, bright at the upper left and dark
    // at the lower right. The inner bevel reverses this so the recess looks shaded from the same
    // light.
    bevel.setColorAt(0.0, QColor(255, 255, 255, 200));
    bevel.setColorAt(1.0, QColor(40, 40, 50, 200));
    p.setPen(QPen(QBrush(bevel), 1.2));
    p.setBrush(Qt::NoBrush);
    // Pulling the radius in by 0.6 keeps the 1.2 px stroke inside the outer edge of the ring.
    p.drawEllipse(centre, outer - 0.6, outer - 0.6);
    QLinearGradient innerBevel(centre - QPointF(inner, inner), centre + QPointF(inner, inner));
    innerBevel.setColorAt(0.0, QColor(40, 40, 50, 220));
    innerBevel.setColorAt(1.0, QColor(255, 255, 255, 220));
    p.setPen(QPen(QBrush(innerBevel), 1.5));
    // Out by 0.5, the stroke sits on the seam between the bezel and the enamel.
    p.drawEllipse(centre, inner + 0.5, inner + 0.5);
}

// Warm ivory enamel, slightly darker towards the rim, with a faint shadow cast by the bezel.
void paintEnamel(QPainter &p, const QPointF &centre, qreal radius, const QColor &centreColour,
                 const QColor &rimColour, quint32 seed)
{
    // The gradient is centred above and left of the face, with radius 1.3 r, so the lightest spot
    // is off-centre. The far side of the rim reaches the rim colour.
    QRadialGradient enamel(centre - QPointF(radius * 0.25, radius * 0.3), radius * 1.3);
    enamel.setColorAt(0.0, centreColour);
    enamel.setColorAt(1.0, rimColour);
    p.setPen(Qt::NoPen);
    p.setBrush(enamel);
    p.drawEllipse(centre, radius, radius);

    p.save();
    QPainterPath face;
    face.addEllipse(centre, radius, radius);
    p.setClipPath(face);
    QRandomGenerator random(seed);
    p.setBrush(Qt::NoBrush);
    // Faint rings every 0.75 px from radius 2 outward, with alpha from 0 to 8. The callers give
    // the enamel a different seed than the bezel, so the two textures differ.
    for (qreal r = 2; r < radius; r += 0.75) {
        p.setPen(QPen(QColor(120, 110, 90, random.bounded(0, 9)), 0.6));
        p.drawEllipse(centre, r, r);
    }
    p.restore();

    // Transparent out to 90% of the radius, then darkening; for radius 112 that is the outermost
    // 11 px or so.
    QRadialGradient rimShadow(centre, radius);
    rimShadow.setColorAt(0.0, Qt::transparent);
    rimShadow.setColorAt(0.90, Qt::transparent);
    rimShadow.setColorAt(1.0, QColor(40, 30, 20, 70));
    p.setBrush(rimShadow);
    p.drawEllipse(centre, radius, radius);
}

// Centres the text on baselineCentre.x by moving left half its measured advance. The y value is
// the baseline, not the middle of the text.
void paintMaker(QPainter &p, const QPointF &baselineCentre, int pixelSize)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
    p.setFont(font);
    const QString text = QStringLiteral("ORVANTA");
    const qreal width = QFontMetricsF(font).horizontalAdvance(text);
    p.setPen(QColor(120, 112, 100, 160));
    p.drawText(QPointF(baselineCentre.x() - width / 2, baselineCentre.y()), text);
}

QImage dialFace(quint32 seed)
{
    // The bezel takes seed and the enamel seed + 1. The caller passes 61, so the bezel uses 61 and
    // the enamel 62.
    QImage image = blank(250, 250);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    paintBezel(p, kDialCentre, kBezelOuter, 112, seed);
    paintEnamel(p, kDialCentre, 112, QColor(253, 251, 244), QColor(226, 220, 205), seed + 1);

    // A fine printed ring just outside the tick arc, open at the bottom like the scale.
    QPen ring(QColor(95, 90, 82, 170), 1.0);
    ring.setCapStyle(Qt::FlatCap);
    p.setPen(ring);
    p.setBrush(Qt::NoBrush);
    // Radius 99 around the dial centre. Starting at -50 degrees and sweeping 280 degrees
    // counter-clockwise ends at 230 degrees. That leaves an 80 degree gap centred on the bottom
    // (270).
    const QRectF arcRect(kDialCentre - QPointF(99, 99), QSizeF(198, 198));
    // Qt arcs run counter-clockwise from 3 o'clock in 1/16 degree.
    p.drawArc(arcRect, -50 * 16, 280 * 16);
    p.setPen(QPen(QColor(95, 90, 82, 110), 0.8));
    // A second, fainter and thinner ring at radius 102, with the same opening.
    p.drawArc(QRectF(kDialCentre - QPointF(102, 102), QSizeF(204, 204)), -50 * 16, 280 * 16);
    // The name's baseline is 65 px below the centre, in the part of the face where the scale is
    // open.
    paintMaker(p, QPointF(125, 190), 7);
    return image;
}

QImage compassFace()
{
    QImage image = blank(250, 250);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Fixed seeds 71 and 72, and a wider enamel (114) than the other faces.
    paintBezel(p, kDialCentre, kBezelOuter, 114, 71);
    paintEnamel(p, kDialCentre, 114, QColor(250, 251, 250), QColor(218, 222, 222), 72);

    // An eight-point rose in quiet tones; the needle and letters stay in front of it.
    p.save();
    // With the origin at the dial centre, each point is drawn pointing up and then rotated into
    // place.
    p.translate(kDialCentre);
    for (int i = 0; i < 8; ++i) {
        // Even i are at multiples of 90 degrees, starting straight up. These get the longer points
        // (62 against 42) and the wider shoulders (11 against 8).
        const bool cardinal = i % 2 == 0;
        const qreal length = cardinal ? 62 : 42;
        const qreal half = cardinal ? 11 : 8;
        p.save();
        p.rotate(i * 45);
        // Each point is two triangles from the centre to the tip, split along its axis. The left
        // half is filled lighter and the right half darker, so the point looks creased.
        QPolygonF left, right;
        left << QPointF(0, 0) << QPointF(-half, -half) << QPointF(0, -length);
        right << QPointF(0, 0) << QPointF(half, -half) << QPointF(0, -length);
        p.setPen(QPen(QColor(150, 150, 145, 120), 0.7));
        p.setBrush(QColor(226, 228, 226));
        p.drawPolygon(left);
        p.setBrush(QColor(206, 210, 210));
        p.drawPolygon(right);
        p.restore();
    }
    p.restore();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(95, 100, 100, 150), 1.0));
    // The two rings, at 84.5 and 87.5, lie outside the rose, whose longest point reaches 62.
    p.drawEllipse(kDialCentre, 84.5, 84.5);
    p.setPen(QPen(QColor(95, 100, 100, 100), 0.8));
    p.drawEllipse(kDialCentre, 87.5, 87.5);
    return image;
}

QImage windFace()
{
    QImage image = blank(250, 250);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    paintBezel(p, kDialCentre, kBezelOuter, 112, 81);
    paintEnamel(p, kDialCentre, 112, QColor(253, 251, 244), QColor(226, 220, 205), 82);

    // Calm to storm in a band inside the ticks; the arc's pivot is 60 px above the bottom.
    const QPointF pivot(125, 250 - 60);
    // Band radius 115.5 around the pivot. Speed 0 sits at the upper left, 100 at the upper right,
    // and 50 straight above the pivot, at y 74.5.
    const QRectF band(pivot - QPointF(115.5, 115.5), QSizeF(231, 231));
    struct Zone { int from; int to; QColor colour; };
    // The zones cover 0 to 100 without gaps, and opacity rises with severity.
    const Zone zones[] = {
        {0, 40, QColor(92, 150, 96, 150)},
        {40, 60, QColor(214, 176, 64, 160)},
        {60, 80, QColor(214, 120, 50, 170)},
        {80, 100, QColor(180, 40, 36, 180)},
    };
    for (const Zone &zone : zones) {
        QPen pen(zone.colour, 4.0);
        pen.setCapStyle(Qt::FlatCap);
        p.setPen(pen);
        // Speed v sits at 220 + v degrees clockwise; Qt counts counter-clockwise.
        const qreal start = -(220.0 + zone.from);
        // Angles are in 1/16 degree, and a negative span runs clockwise. For zone 40–60: start =
        // -260 degrees, span = -20 degrees, giving -4160 and -320.
        p.drawArc(band, int(start * 16), int(-(zone.to - zone.from) * 16));
    }
    // A polished boss plate around the pivot.
    QRadialGradient boss(pivot - QPointF(3, 3), 14);
    // The gradient's focus is 3 px up and left of the pivot, and its radius (14) exceeds the drawn
    // circle (11). The darkest stop is therefore barely reached at the lower right.
    boss.setColorAt(0.0, QColor(250, 250, 252));
    boss.setColorAt(0.7, QColor(180, 182, 188));
    boss.setColorAt(1.0, QColor(120, 122, 130));
    p.setPen(QPen(QColor(90, 90, 95, 160), 0.8));
    p.setBrush(boss);
    p.drawEllipse(pivot, 11, 11);
    // The scale's unit is the one the user chose: the gauge writes it on the face.
    paintMaker(p, QPointF(125, 150), 8);
    return image;
}

// The needle, pointing up, pivot at the picture's centre; a ring counterweight on the tail.
QImage needle()
{
    // The shape is painted alone first, so it can serve as the halo's mask and then as the top
    // layer.
    QImage shape = blank(250, 250);
    {
        QPainter p(&shape);
        p.setRenderHint(QPainter::Antialiasing);
        // Path coordinates are relative to the pivot; negative y points towards the tip.
        p.translate(125, 125);
        // The blade is widest (±6) at the pivot. It tapers to the tip 117 px above and to a 7 px
        // wide tail end 34 px below.
        QPainterPath blade;
        blade.moveTo(0, -117);
        blade.lineTo(4.0, -70);
        blade.lineTo(6.0, 0);
        blade.lineTo(3.5, 34);
        blade.lineTo(-3.5, 34);
        blade.lineTo(-6.0, 0);
        blade.lineTo(-4.0, -70);
        blade.closeSubpath();
        QPainterPath weight;
        weight.addEllipse(QPointF(0, 44), 11, 11);
        QPainterPath weightHole;
        weightHole.addEllipse(QPointF(0, 44), 6, 6);
        // The counterweight disc (radius 11, centred 44 px below) spans y 33 to 55, so it joins
        // the tail, which ends at 34. Removing the radius-6 hole leaves a 5 px wide ring.
        const QPainterPath outline = blade.united(weight).subtracted(weightHole);

        // A horizontal gradient across the blade's width, with a narrow bright band just left of
        // the middle that reads as a ridge.
        QLinearGradient steel(-6, 0, 6, 0);
        steel.setColorAt(0.0, QColor(8, 10, 16));
        steel.setColorAt(0.45, QColor(60, 66, 80));
        steel.setColorAt(0.55, QColor(14, 16, 22));
        steel.setColorAt(1.0, QColor(4, 4, 8));
        p.setPen(QPen(QColor(0, 0, 0, 200), 0.8));
        p.setBrush(steel);
        p.drawPath(outline);
        // A red tip for the last part of the blade.
        QPainterPath tip;
        // Repeats the blade's first segment, so the red covers the top 47 px, from -117 to -70.
        tip.moveTo(0, -117);
        tip.lineTo(4.0, -70);
        tip.lineTo(-4.0, -70);
        tip.closeSubpath();
        p.setBrush(QColor(170, 28, 24));
        p.setPen(Qt::NoPen);
        p.drawPath(tip);
    }
    // A soft halo rather than an offset shadow: the picture rotates, a halo does not give
    // the light away.
    QImage halo = blank(250, 250);
    {
        // SourceIn keeps the shape's coverage but replaces its colour: each pixel becomes black
        // with alpha 90 scaled by the shape's alpha there.
        QPainter p(&halo);
        p.drawImage(0, 0, shape);
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(halo.rect(), QColor(0, 0, 0, 90));
    }
    // The blur spreads the halo evenly on all sides; then the sharp needle is drawn on top.
    halo = blurred(halo, 2);
    QPainter p(&halo);
    p.drawImage(0, 0, shape);
    // The painter is ended before halo is returned.
    p.end();
    return halo;
}

QImage pivotRing()
{
    QImage image = blank(8, 8);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Diagonal gradient across the 8x8 picture, bright at the top left.
    QLinearGradient metal(0, 0, 8, 8);
    metal.setColorAt(0.0, QColor(250, 250, 252));
    metal.setColorAt(0.5, QColor(170, 172, 178));
    metal.setColorAt(1.0, QColor(90, 92, 100));
    p.setPen(QPen(QBrush(metal), 2.0));
    p.setBrush(Qt::NoBrush);
    // A 2 px stroke on radius 3 covers radii 2 to 4, reaching the picture's edges.
    p.drawEllipse(QPointF(4, 4), 3, 3);
    return image;
}

// Shadow of a round gauge (or a rounded body) laid on a larger transparent picture, so
// that the gauge placed at the same top-left corner seems to float above the panel.
QImage dropShadow(const QSize &pictureSize, const QPainterPath &shape, const QPointF &offset,
                  int blurRadius, int alpha)
{
    // The picture is larger than the gauge to leave room for the offset and the blur. For the disc
    // (edge 249 plus offset 7,9), three passes of radius 7 spread up to 21 px further, to about
    // 277 and 279, which stays inside 300.
    QImage image = blank(pictureSize.width(), pictureSize.height());
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(offset);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, alpha));
        p.drawPath(shape);
    }
    return blurred(image, blurRadius);
}

QPainterPath thermometerOutline()
{
    QPainterPath body;
    // A 78x248 body inset 1 px in the 80x250 picture. The body picture and its shadow both use
    // this outline, so they line up.
    body.addRoundedRect(QRectF(1, 1, 78, 248), 14, 14);
    return body;
}

QImage thermometerBody()
{
    QImage image = blank(80, 250);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath outer = thermometerOutline();

    // Bright bands near 15% and 80% of the width with darker sides make the flat body read as a
    // rounded chrome case.
    QLinearGradient chrome(0, 0, 80, 0);
    chrome.setColorAt(0.00, QColor(130, 132, 140));
    chrome.setColorAt(0.15, QColor(245, 245, 248));
    chrome.setColorAt(0.45, QColor(190, 192, 198));
    chrome.setColorAt(0.80, QColor(240, 240, 244));
    chrome.setColorAt(1.00, QColor(110, 112, 120));
    p.setPen(QPen(QColor(70, 70, 78, 200), 1.0));
    p.setBrush(chrome);
    p.drawPath(outer);

    QPainterPath inner;
    // The enamel is inset 3.5 px from the chrome, with a correspondingly smaller corner radius.
    inner.addRoundedRect(QRectF(4.5, 4.5, 71, 241), 11, 11);
    QLinearGradient enamel(0, 0, 80, 0);
    enamel.setColorAt(0.0, QColor(228, 222, 208));
    enamel.setColorAt(0.35, QColor(253, 251, 244));
    enamel.setColorAt(1.0, QColor(232, 226, 212));
    p.setPen(QPen(QColor(60, 55, 50, 150), 1.0));
    p.setBrush(enamel);
    p.drawPath(inner);

    // Vertical brushing on the enamel, very faint.
    p.save();
    p.setClipPath(inner);
    QRandomGenerator random(91);
    // Vertical lines every 0.7 px with alpha from 0 to 9, using a fixed seed.
    for (qreal x = 5; x < 76; x += 0.7) {
        p.setPen(QPen(QColor(120, 110, 90, random.bounded(0, 10)), 0.6));
        p.drawLine(QPointF(x, 5), QPointF(x, 245));
    }
    // Inner shadow under the upper frame.
    QLinearGradient topShadow(0, 4, 0, 16);
    // The gradient runs from y 4 to 16. The rectangle is wider than the enamel, but the clip set
    // above limits it to the enamel. The restore afterwards ends that clip.
    topShadow.setColorAt(0.0, QColor(40, 30, 20, 70));
    topShadow.setColorAt(1.0, Qt::transparent);
    p.setPen(Qt::NoPen);
    p.setBrush(topShadow);
    p.drawRect(QRectF(0, 0, 80, 16));
    p.restore();

    return image;
}

QImage thermometerPlate()
{
    QImage image = blank(56, 232);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient plate(0, 0, 56, 0);
    plate.setColorAt(0.0, QColor(255, 255, 255));
    plate.setColorAt(0.5, QColor(240, 242, 246));
    plate.setColorAt(1.0, QColor(255, 255, 255));
    p.setPen(QPen(QColor(120, 120, 130, 200), 1.0));
    p.setBrush(plate);
    // The 0.5 px inset keeps the 1 px outline entirely inside the 56x232 picture.
    p.drawRoundedRect(QRectF(0.5, 0.5, 55, 231), 8, 8);
    return image;
}

// A fracture in the glass: a few cracks running from a point of impact, with short rings
// around it. Light lines with a dark edge, so they read on light and dark faces alike.
QImage crack()
{
    QImage image = blank(250, 250);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath glass;
    // Radius 111 stays just inside the bezel's inner edge (112), so cracks never cross the chrome.
    glass.addEllipse(kDialCentre, 111, 111);
    p.setClipPath(glass);

    QRandomGenerator random(1015);
    const QPointF impact(196, 92);
    QPainterPath cracks;
    const int rays = 9;
    for (int i = 0; i < rays; ++i) {
        // Nine rays start 40 degrees apart, and each one is turned by up to ±10 degrees.
        qreal angle = (360.0 / rays) * i + random.bounded(20.0) - 10.0;
        QPointF point = impact;
        cracks.moveTo(point);
        // Each crack runs 60 to 170 px in steps of 6 to 16 px, turning up to ±12 degrees at each
        // step. The last step may overshoot the length.
        const qreal length = 60 + random.bounded(110.0);
        for (qreal travelled = 0; travelled < length;) {
            const qreal step = 6 + random.bounded(10.0);
            angle += random.bounded(24.0) - 12.0;
            point += QPointF(std::cos(qDegreesToRadians(angle)) * step,
                             std::sin(qDegreesToRadians(angle)) * step);
            cracks.lineTo(point);
            travelled += step;
        }
    }
    for (qreal r : {9.0, 18.0, 30.0}) {
        const qreal start = random.bounded(360.0);
        QPainterPath arc;
        // arcMoveTo starts each arc at its own point, so no line joins it to the previous crack.
        // The three arcs (radius 9, 18, 30) each span 70 to 150 degrees from a random start.
        arc.arcMoveTo(QRectF(impact - QPointF(r, r), QSizeF(2 * r, 2 * r)), start);
        arc.arcTo(QRectF(impact - QPointF(r, r), QSizeF(2 * r, 2 * r)), start, 70 + random.bounded(80.0));
        cracks.addPath(arc);
    }
    p.setBrush(Qt::NoBrush);
    // The wide dark stroke goes down first. The thin light stroke is then shifted 0.6 px up and
    // left, leaving the dark edge visible along the lower right.
    p.setPen(QPen(QColor(30, 30, 40, 120), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(cracks);
    p.setPen(QPen(QColor(255, 255, 255, 230), 0.9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(cracks.translated(-0.6, -0.6));
    // The chipped spot where it was struck.
    QRadialGradient chip(impact, 6);
    // A white glow fading to nothing 6 px from the impact point.
    chip.setColorAt(0.0, QColor(255, 255, 255, 220));
    chip.setColorAt(1.0, Qt::transparent);
    p.setPen(Qt::NoPen);
    p.setBrush(chip);
    p.drawEllipse(impact, 6, 6);
    return image;
}

void paintDroplet(QPainter &p, const QPointF &centre, qreal radius)
{
    // The gradient's centre is shifted down and right. The drop is nearly clear there and darkens
    // towards the rim on the upper left.
    QRadialGradient body(centre + QPointF(radius * 0.3, radius * 0.35), radius * 1.1);
    body.setColorAt(0.0, QColor(255, 255, 255, 30));
    body.setColorAt(0.75, QColor(150, 170, 190, 70));
    body.setColorAt(1.0, QColor(60, 80, 100, 140));
    p.setPen(Qt::NoPen);
    p.setBrush(body);
    p.drawEllipse(centre, radius, radius);
    // The highlight has a radius of at least 0.6 px. For radius 0.8, 0.3 × 0.8 = 0.24, so 0.6 is
    // used.
    const qreal spot = qMax(0.6, radius * 0.3);
    p.setBrush(QColor(255, 255, 255, 220));
    p.drawEllipse(centre - QPointF(radius * 0.35, radius * 0.35), spot, spot);
}

// Condensation: fine mist all over the glass, droplets gathering towards the rim.
QImage dew()
{
    QImage image = blank(250, 250);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath glass;
    glass.addEllipse(kDialCentre, 111, 111);
    p.setClipPath(glass);
    QRadialGradient mist(kDialCentre, 111);
    // The mist thickens from alpha 25 at the centre to 120 at the rim.
    mist.setColorAt(0.0, QColor(235, 240, 245, 25));
    mist.setColorAt(0.7, QColor(225, 232, 240, 60));
    mist.setColorAt(1.0, QColor(215, 225, 235, 120));
    p.setPen(Qt::NoPen);
    p.setBrush(mist);
    p.drawEllipse(kDialCentre, 111, 111);

    QRandomGenerator random(90);
    for (int i = 0; i < 420; ++i) {
        // Denser and larger near the rim and the bottom, where water collects.
        const qreal r = 111 * std::sqrt(0.15 + 0.85 * random.bounded(1.0));
        const qreal angle = random.bounded(2 * M_PI);
        const QPointF centre = kDialCentre + QPointF(std::cos(angle) * r, std::sin(angle) * r);
        // 0 at the top of the glass (y 14) and 1 at its bottom (y 236).
        const qreal lowness = (centre.y() - 14) / 222.0;
        // The chance of keeping a drop is 0.25 + 0.75·(r/111)·(0.4 + 0.6·lowness). At the bottom
        // of the rim this is 1.0; at the top of the rim 0.55; at r = 43 near the top about 0.37.
        // Skipped drops still use their random draws, so the sequence stays fixed.
        if (random.bounded(1.0) > 0.25 + 0.75 * (r / 111.0) * (0.4 + 0.6 * lowness))
            continue;
        // Sizes range from 0.8 up to 5.0 px at the bottom of the rim. Where lowness is near 0 they
        // stay under 1.8.
        const qreal size = 0.8 + random.bounded(1.0) * (1.0 + 3.2 * (r / 111.0) * lowness);
        paintDroplet(p, centre, size);
    }
    return image;
}

// Frost: feathery ice crystals growing in from the frame, the middle left clear.
void paintFern(QPainter &p, QRandomGenerator &random, QPointF start, qreal angle, qreal length, int depth)
{
    // Each level draws one stroke. Deeper levels (larger depth) are brighter and thicker: at depth
    // 2, alpha 200 and width 1.2; at depth 0, alpha 150 and width 0.5.
    const QPointF end = start + QPointF(std::cos(qDegreesToRadians(angle)) * length,
                                        std::sin(qDegreesToRadians(angle)) * length);
    p.setPen(QPen(QColor(255, 255, 255, 150 + depth * 25), 0.5 + depth * 0.35, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(start, end);
    if (depth == 0)
        return;
    // Three to five side branches sit at even fractions i/(branches + 1) along the stroke. They
    // alternate +55 and -55 degrees, each turned up to ±10 degrees, at 45% of the length. From
    // depth 2 that makes at most 1 + 5 + 25 strokes.
    const int branches = 3 + random.bounded(3);
    for (int i = 1; i <= branches; ++i) {
        const QPointF at = start + (end - start) * (qreal(i) / (branches + 1));
        const qreal side = (i % 2) ? 55 : -55;
        paintFern(p, random, at, angle + side + random.bounded(20.0) - 10.0, length * 0.45, depth - 1);
    }
}

QImage frost()
{
    QImage image = blank(80, 250);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath body;
    // The clip matches the thermometer body's glass area in an 80x250 picture of the same size.
    body.addRoundedRect(QRectF(3, 3, 74, 244), 12, 12);
    p.setClipPath(body);

    // A frosted rim of pale blue, clear in the middle.
    QLinearGradient sides(0, 0, 80, 0);
    // The frost fades out within 22% of the width (about 18 px) on each side. It also fades within
    // the top 25 px and the bottom 20 px.
    sides.setColorAt(0.0, QColor(225, 240, 255, 190));
    sides.setColorAt(0.22, QColor(225, 240, 255, 0));
    sides.setColorAt(0.78, QColor(225, 240, 255, 0));
    sides.setColorAt(1.0, QColor(225, 240, 255, 190));
    p.fillRect(image.rect(), sides);
    QLinearGradient ends(0, 0, 0, 250);
    ends.setColorAt(0.0, QColor(225, 240, 255, 200));
    ends.setColorAt(0.10, QColor(225, 240, 255, 0));
    ends.setColorAt(0.92, QColor(225, 240, 255, 0));
    ends.setColorAt(1.0, QColor(225, 240, 255, 200));
    p.fillRect(image.rect(), ends);

    QRandomGenerator random(9);
    for (int i = 0; i < 26; ++i) {
        // Edge 0 is the left side, growing right; 1 the right side, growing left; 2 the top,
        // growing down (90 degrees with y pointing down); 3 the bottom, growing up.
        const int edge = random.bounded(4);
        QPointF start;
        qreal angle = 0;
        switch (edge) {
        case 0: start = QPointF(3, random.bounded(250.0)); angle = (random.bounded(80.0) - 40.0); break;
        case 1: start = QPointF(77, random.bounded(250.0)); angle = 180 + (random.bounded(80.0) - 40.0); break;
        case 2: start = QPointF(random.bounded(80.0), 3); angle = 90 + (random.bounded(80.0) - 40.0); break;
        default: start = QPointF(random.bounded(80.0), 247); angle = 270 + (random.bounded(80.0) - 40.0); break;
        }
        // Trunks are 10 to 24 px long with two levels of branches. They share the generator, so
        // changing the draw order changes every later fern.
        paintFern(p, random, start, angle, 10 + random.bounded(14.0), 2);
    }
    // A few sparkles of rime.
    for (int i = 0; i < 120; ++i) {
        const QPointF point(random.bounded(80.0), random.bounded(250.0));
        // Only points within 16 px of an edge become sparkles. Each point still uses its two
        // random draws.
        const qreal fromEdge = qMin(qMin(point.x(), 80 - point.x()), qMin(point.y(), 250 - point.y()));
        if (fromEdge > 16)
            continue;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 200));
        p.drawEllipse(point, 0.8, 0.8);
    }
    return image;
}

} // namespace

void paintGaugePictures(const QDir &root)
{
    // Dial seed 61 gives the bezel 61 and the enamel 62.
    savePicture(dialFace(61), root, QStringLiteral("obr/barometer.png"));
    savePicture(compassFace(), root, QStringLiteral("obr/kompas.png"));
    savePicture(windFace(), root, QStringLiteral("obr/spodok.png"));
    savePicture(needle(), root, QStringLiteral("obr/rucicka.png"));
    savePicture(pivotRing(), root, QStringLiteral("obr/kruzok.png"));
    savePicture(thermometerBody(), root, QStringLiteral("obr/spodokT.png"));
    savePicture(thermometerPlate(), root, QStringLiteral("obr/stupneT.png"));
    savePicture(crack(), root, QStringLiteral("obr/prasklina.png"));
    savePicture(dew(), root, QStringLiteral("obr/zarosenie.png"));
    savePicture(frost(), root, QStringLiteral("obr/namraza.png"));

    QPainterPath disc;
    // The shadows use the same disc and thermometer outline as the pictures above, so a gauge
    // placed at the shadow picture's top-left corner lines up with its shadow.
    disc.addEllipse(kDialCentre, kBezelOuter, kBezelOuter);
    savePicture(dropShadow(QSize(300, 300), disc, QPointF(7, 9), 7, 150), root,
                QStringLiteral("obr/tien.png"));
    savePicture(dropShadow(QSize(120, 300), thermometerOutline(), QPointF(6, 8), 6, 150), root,
                QStringLiteral("obr/tienT.png"));
}
