// The weather icon set under images/: one 128 x 128 picture per sky state,
// day and night, drawn in a single light-from-the-upper-left style so that any
// two of them look like siblings in the tray and on the panel.

#include "picgen.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

#include <algorithm>
#include <vector>

namespace skyart {

// Box blur in three passes: close enough to a Gaussian for soft shadows and glows.
QImage blurred(const QImage &source, int radius)
{
    // Premultiplied pixels let the four channels be averaged directly: a fully transparent
    // neighbour adds zero to every channel, so blurred edges fade out instead of turning dark. A
    // radius below 1 returns this converted copy unblurred.
    QImage img = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (radius < 1)
        return img;
    const int w = img.width(), h = img.height();
    // One scratch line, long enough for either a row or a column, reused by every pass.
    std::vector<quint32> line(std::max(w, h));
    // One pass blurs every row (horizontal) or every column; a row pass followed by a column pass
    // makes one two-dimensional box blur.
    auto pass = [&](bool horizontal) {
        const int outer = horizontal ? h : w;
        const int inner = horizontal ? w : h;
        for (int o = 0; o < outer; ++o) {
            // Addresses pixel i of row o, or of column o when the pass is vertical, directly in
            // the image's memory.
            auto px = [&](int i) -> QRgb & {
                return horizontal ? reinterpret_cast<QRgb *>(img.scanLine(o))[i]
                                  : reinterpret_cast<QRgb *>(img.scanLine(i))[o];
            };
            // The row or column is copied out first because results are written back in place
            // while the sliding window still needs the original values.
            for (int i = 0; i < inner; ++i)
                line[i] = px(i);
            // Running totals over a window of span pixels, stored in the order alpha, red, green,
            // blue.
            int sum[4] = {0, 0, 0, 0};
            const int span = 2 * radius + 1;
            // Primes the window for i = 0; indices outside the line are clamped, so the edge pixel
            // repeats. With radius 2 the window reads line[0] three times, then line[1] and
            // line[2].
            for (int i = -radius; i <= radius; ++i) {
                const QRgb c = line[std::clamp(i, 0, inner - 1)];
                sum[0] += qAlpha(c); sum[1] += qRed(c); sum[2] += qGreen(c); sum[3] += qBlue(c);
            }
            for (int i = 0; i < inner; ++i) {
                // qRgba takes red, green, blue, alpha, so sum[0] goes last; integer division
                // truncates each average.
                px(i) = qRgba(sum[1] / span, sum[2] / span, sum[3] / span, sum[0] / span);
                // Slides the window one step: the pixel at i - radius leaves and the one at i +
                // radius + 1 enters, both clamped. Each pixel therefore costs the same work
                // whatever the radius.
                const QRgb out = line[std::clamp(i - radius, 0, inner - 1)];
                const QRgb in = line[std::clamp(i + radius + 1, 0, inner - 1)];
                sum[0] += qAlpha(in) - qAlpha(out); sum[1] += qRed(in) - qRed(out);
                sum[2] += qGreen(in) - qGreen(out); sum[3] += qBlue(in) - qBlue(out);
            }
        }
    };
    // Three box passes in each direction; each widens the spread by radius pixels, so the blur
    // reaches about 3 * radius pixels beyond the shape.
    for (int k = 0; k < 3; ++k) {
        pass(true);
        pass(false);
    }
    return img;
}

// Paints a blurred copy of path (in the painter's current coordinates),
// shifted by offset device pixels.
void softShadow(QPainter &p, const QPainterPath &path, QPointF offset, int blur, const QColor &color)
{
    // The path is mapped to device pixels so that blur and offset are measured in output pixels,
    // even when the painter is scaled or rotated.
    const QPainterPath device = p.worldTransform().map(path);
    // The margin of 3 * blur + 2 pixels holds the spread of the three box passes plus
    // antialiasing; for blur 4 the image grows by 14 pixels on every side.
    const QRect area = device.boundingRect().toAlignedRect().adjusted(-3 * blur - 2, -3 * blur - 2,
                                                                        3 * blur + 2, 3 * blur + 2);
    QImage img(area.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter q(&img);
        q.setRenderHint(QPainter::Antialiasing);
        q.translate(-area.topLeft());
        q.fillPath(device, color);
    }
    // The blurred image is already in device coordinates, so it is drawn with the identity
    // transform; save and restore give the caller back its own transform.
    p.save();
    p.resetTransform();
    p.drawImage(area.topLeft() + offset, blurred(img, blur));
    p.restore();
}

// Radial glow: full colour at the centre, a third of the alpha at 45 percent of the radius,
// transparent at the rim. An alpha of 150 becomes 50 at the middle stop.
void glow(QPainter &p, QPointF centre, qreal radius, const QColor &color)
{
    QRadialGradient g(centre, radius);
    QColor c = color;
    g.setColorAt(0.0, c);
    c.setAlpha(color.alpha() / 3);
    g.setColorAt(0.45, c);
    c.setAlpha(0);
    g.setColorAt(1.0, c);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(centre, radius, radius);
}

// Sun of radius r centred at c: a glow twice as wide as the disc, the optional rays, then the
// shaded disc over a soft shadow. The painter is saved and restored, so callers keep their pen,
// brush and hints.
void paintSun(QPainter &p, QPointF c, qreal r, bool withRays = true)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    glow(p, c, r * 2.1, QColor(255, 214, 90, 150));
    if (withRays) {
        const int rays = 12;
        for (int i = 0; i < rays; ++i) {
            // Twelve rays 30 degrees apart; the first points straight up, at minus 90 degrees,
            // because y grows downward.
            const qreal a = 2 * M_PI * i / rays - M_PI / 2;
            // Every odd ray is shorter, 1.62 r against 1.85 r, giving alternating long and short
            // points; every ray starts just outside the disc, at 1.22 r.
            const qreal inner = r * 1.22, outer = r * (i % 2 ? 1.62 : 1.85);
            const qreal half = r * 0.17;
            // side is dir turned by 90 degrees; each ray is a triangle whose base, 0.34 r wide,
            // straddles the point at the inner radius.
            const QPointF dir(qCos(a), qSin(a)), side(-qSin(a), qCos(a));
            QPainterPath ray;
            ray.moveTo(c + dir * inner + side * half);
            ray.lineTo(c + dir * outer);
            ray.lineTo(c + dir * inner - side * half);
            ray.closeSubpath();
            QLinearGradient g(c + dir * inner, c + dir * outer);
            g.setColorAt(0, QColor(255, 196, 40));
            g.setColorAt(1, QColor(255, 150, 20));
            p.setPen(QPen(QColor(220, 120, 10, 160), 0.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(g);
            p.drawPath(ray);
        }
    }
    QPainterPath disc;
    disc.addEllipse(c, r, r);
    // The shadow blur scales with the disc: r = 27 gives int(3.375) = 3, and small suns keep at
    // least 2.
    softShadow(p, disc, QPointF(1.5, 2.5), qMax(2, int(r / 8)), QColor(150, 70, 0, 90));
    // The gradient centre lies up and to the left of the disc centre, which puts the highlight
    // where light from the upper left would fall.
    QRadialGradient body(c - QPointF(r * 0.35, r * 0.4), r * 1.45);
    body.setColorAt(0.0, QColor(255, 252, 210));
    body.setColorAt(0.35, QColor(255, 214, 60));
    body.setColorAt(0.8, QColor(250, 160, 25));
    body.setColorAt(1.0, QColor(230, 120, 10));
    p.setBrush(body);
    p.setPen(QPen(QColor(215, 115, 10), qMax(0.8, r / 22)));
    p.drawPath(disc);
    p.restore();
}

// Crescent: the full disc minus a smaller disc (0.86 r) moved right and up, which leaves the lit
// edge on the left.
QPainterPath crescentPath(QPointF c, qreal r)
{
    QPainterPath full;
    full.addEllipse(c, r, r);
    QPainterPath bite;
    bite.addEllipse(c + QPointF(r * 0.52, -r * 0.34), r * 0.86, r * 0.86);
    return full.subtracted(bite);
}

void paintMoon(QPainter &p, QPointF c, qreal r)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // A cool, bluish glow only 1.45 r wide, tighter than the sun's.
    glow(p, c, r * 1.45, QColor(190, 210, 255, 120));
    const QPainterPath moon = crescentPath(c, r);
    softShadow(p, moon, QPointF(1.5, 2.5), qMax(2, int(r / 8)), QColor(10, 20, 60, 110));
    // The focus is moved left toward the lit limb, because the bite removes the right side.
    QRadialGradient body(c - QPointF(r * 0.5, r * 0.2), r * 1.5);
    body.setColorAt(0.0, QColor(255, 253, 232));
    body.setColorAt(0.55, QColor(244, 234, 180));
    body.setColorAt(1.0, QColor(205, 190, 130));
    p.setBrush(body);
    p.setPen(QPen(QColor(170, 150, 90), qMax(0.8, r / 24)));
    p.drawPath(moon);
    // a couple of faint maria on the lit limb
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(200, 185, 130, 110));
    // Both maria have negative x offsets, which keeps them in the left part that the bite leaves.
    p.drawEllipse(c + QPointF(-r * 0.62, r * 0.05), r * 0.13, r * 0.16);
    p.drawEllipse(c + QPointF(-r * 0.35, r * 0.55), r * 0.1, r * 0.09);
    p.restore();
}

// Four-pointed star of half-size s: every quadratic curve uses the centre as its control point, so
// the sides bow inward.
void paintStar(QPainter &p, QPointF c, qreal s)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    glow(p, c, s * 1.6, QColor(255, 255, 220, 120));
    QPainterPath star;
    star.moveTo(c + QPointF(0, -s));
    star.quadTo(c, c + QPointF(s, 0));
    star.quadTo(c, c + QPointF(0, s));
    star.quadTo(c, c + QPointF(-s, 0));
    star.quadTo(c, c + QPointF(0, -s));
    p.setPen(QPen(QColor(200, 170, 60, 200), 0.6));
    p.setBrush(QColor(255, 250, 205));
    p.drawPath(star);
    p.restore();
}

// Cloud outline fitted to box b: a rounded base across the lower 54 percent plus three round
// puffs, the middle one largest and highest. Puff radii follow the height while their centres
// follow the width, so a wide, flat box spreads the puffs apart.
QPainterPath cloudPath(const QRectF &b)
{
    const qreal x = b.x(), y = b.y(), w = b.width(), h = b.height();
    QPainterPath cloud;
    // Winding fill makes the overlapping pieces fill as one area; simplified then merges them into
    // a single outline, so the stroke draws no seams where puffs overlap.
    cloud.setFillRule(Qt::WindingFill);
    cloud.addRoundedRect(QRectF(x, y + h * 0.46, w, h * 0.54), h * 0.27, h * 0.27);
    cloud.addEllipse(QPointF(x + w * 0.28, y + h * 0.56), h * 0.31, h * 0.31);
    cloud.addEllipse(QPointF(x + w * 0.53, y + h * 0.41), h * 0.41, h * 0.41);
    cloud.addEllipse(QPointF(x + w * 0.77, y + h * 0.60), h * 0.27, h * 0.27);
    return cloud.simplified();
}

// Colour sets for paintCloud, from bright daytime white through storm to two night tones.
enum class CloudTone { White, Light, Grey, Dark, Storm, Night, NightDark };

void paintCloud(QPainter &p, const QRectF &box, CloudTone tone)
{
    // Each tone supplies a top and a bottom fill colour plus a darker rim for the outline.
    QColor top, bottom, rim;
    switch (tone) {
    case CloudTone::White: top = QColor(255, 255, 255); bottom = QColor(214, 226, 240); rim = QColor(150, 168, 192); break;
    case CloudTone::Light: top = QColor(246, 249, 252); bottom = QColor(196, 208, 224); rim = QColor(136, 152, 176); break;
    case CloudTone::Grey: top = QColor(214, 220, 228); bottom = QColor(150, 160, 176); rim = QColor(104, 114, 132); break;
    case CloudTone::Dark: top = QColor(176, 184, 198); bottom = QColor(106, 116, 134); rim = QColor(72, 80, 96); break;
    case CloudTone::Storm: top = QColor(132, 138, 156); bottom = QColor(62, 66, 84); rim = QColor(40, 42, 56); break;
    case CloudTone::Night: top = QColor(196, 206, 230); bottom = QColor(118, 132, 170); rim = QColor(80, 92, 130); break;
    case CloudTone::NightDark: top = QColor(136, 146, 178); bottom = QColor(70, 78, 110); rim = QColor(44, 50, 76); break;
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath cloud = cloudPath(box);
    // The shadow blur grows with box height: a 54-pixel box gives int(4.5) = 4.
    softShadow(p, cloud, QPointF(2, 4), qMax(2, int(box.height() / 12)), QColor(20, 30, 50, 110));
    QLinearGradient g(box.topLeft(), box.bottomLeft());
    g.setColorAt(0.0, top);
    // A slight darkening at 55 percent keeps the upper puffs brighter than the middle before the
    // fall-off to the bottom colour.
    g.setColorAt(0.55, top.darker(104));
    g.setColorAt(1.0, bottom);
    p.setBrush(g);
    p.setPen(QPen(rim, qMax(0.8, box.height() / 40.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(cloud);
    // light catching the upper puffs, shade gathering underneath
    p.setClipPath(cloud);
    // The highlight is centred left of the middle near the top of the box and fades out over three
    // quarters of the height.
    QRadialGradient light(box.x() + box.width() * 0.42, box.y() + box.height() * 0.18, box.height() * 0.75);
    QColor hi = top.lighter(115);
    hi.setAlpha(150);
    light.setColorAt(0, hi);
    hi.setAlpha(0);
    light.setColorAt(1, hi);
    p.fillRect(box, light);
    // The shade covers only the lowest quarter of the box, transparent at its top and reaching
    // alpha 120 at the bottom edge.
    QLinearGradient shade(0, box.bottom() - box.height() * 0.25, 0, box.bottom());
    QColor sh = bottom.darker(125);
    sh.setAlpha(0);
    shade.setColorAt(0, sh);
    sh.setAlpha(120);
    shade.setColorAt(1, sh);
    p.fillRect(box, shade);
    p.restore();
}

// Teardrop hanging from tip and len pixels tall in total; the rounded end is a circle of radius
// 0.32 len.
QPainterPath dropPath(QPointF tip, qreal len)
{
    // a teardrop falling slightly to the left, rounded end at the bottom
    const qreal r = len * 0.32;
    // The circle centre is placed so its bottom lands at tip.y + len, shifted 0.18 len to the
    // left. For len 25, r is 8 and the centre lies 4.5 left of and 17 below the tip.
    const QPointF centre = tip + QPointF(-len * 0.18, len - r);
    QPainterPath d;
    d.moveTo(tip);
    d.cubicTo(tip + QPointF(len * 0.08, len * 0.35), centre + QPointF(r, -r * 0.2), centre + QPointF(r, 0));
    // Starts at the right side of the circle (angle 0) and sweeps -180 degrees. Qt counts positive
    // angles counter-clockwise, so this runs clockwise on screen, through the bottom to the left
    // side.
    d.arcTo(QRectF(centre.x() - r, centre.y() - r, 2 * r, 2 * r), 0, -180);
    // The second curve returns to the tip, which closes the outline.
    d.cubicTo(centre + QPointF(-r, -r * 0.6), tip + QPointF(-len * 0.12, len * 0.3), tip);
    d.closeSubpath();
    return d;
}

// frozen switches to paler, icy colours with a teal outline; the white glint is the same in both
// cases.
void paintDrop(QPainter &p, QPointF tip, qreal len, bool frozen = false)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath d = dropPath(tip, len);
    QLinearGradient g(tip, tip + QPointF(0, len));
    if (frozen) {
        g.setColorAt(0, QColor(225, 248, 255));
        g.setColorAt(1, QColor(110, 200, 235));
        p.setPen(QPen(QColor(40, 130, 180), 1.0));
    } else {
        g.setColorAt(0, QColor(140, 205, 255));
        g.setColorAt(1, QColor(25, 105, 215));
        p.setPen(QPen(QColor(15, 70, 160), 1.0));
    }
    p.setBrush(g);
    p.drawPath(d);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 190));
    // Glint ellipse low on the left side of the rounded end.
    p.drawEllipse(tip + QPointF(-len * 0.25, len * 0.62), len * 0.07, len * 0.13);
    p.restore();
}

// Six-armed flake of radius r, each arm carrying two side branches.
void paintFlake(QPainter &p, QPointF c, qreal r)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath arms;
    for (int i = 0; i < 6; ++i) {
        // Arms sit every 60 degrees, turned by 30 degrees so that no arm points straight up.
        const qreal a = M_PI / 3 * i + M_PI / 6;
        const QPointF dir(qCos(a), qSin(a));
        arms.moveTo(c);
        arms.lineTo(c + dir * r);
        // s = -1 and +1 give branches 45 degrees either side of the arm, starting 58 percent of
        // the way out and 0.36 r long.
        for (int s = -1; s <= 1; s += 2) {
            const qreal b = a + s * M_PI / 4;
            const QPointF at = c + dir * (r * 0.58);
            arms.moveTo(at);
            arms.lineTo(at + QPointF(qCos(b), qSin(b)) * (r * 0.36));
        }
    }
    p.setBrush(Qt::NoBrush);
    // The open path is stroked twice, first with a wide dark pen (0.36 r) and then with a narrower
    // white pen (0.17 r), so each line shows white with a blue outline; that is why there is no
    // brush.
    p.setPen(QPen(QColor(40, 110, 190), r * 0.36, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(arms);
    p.setPen(QPen(QColor(255, 255, 255), r * 0.17, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(arms);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(c, r * 0.16, r * 0.16);
    p.restore();
}

QPainterPath boltPath(QPointF top, qreal h)
{
    const qreal u = h / 10.0;
    QPainterPath b;
    b.moveTo(top);
    b.lineTo(top + QPointF(4.6 * u, 0));
    b.lineTo(top + QPointF(2.2 * u, 3.6 * u));
    b.lineTo(top + QPointF(4.6 * u, 3.6 * u));
    b.lineTo(top + QPointF(-0.6 * u, 10 * u));
    b.lineTo(top + QPointF(0.9 * u, 5.2 * u));
    b.lineTo(top + QPointF(-1.4 * u, 5.2 * u));
    b.closeSubpath();
    return b;
}

void paintBolt(QPainter &p, QPointF top, qreal h)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QPainterPath bolt = boltPath(top, h);
    // A zero offset and a bright yellow colour turn the soft shadow into a halo around the bolt; h
    // = 54 gives blur 6. Below 9 pixels of height int(h / 9) is 0 and the halo stays unblurred.
    softShadow(p, bolt, QPointF(0, 0), int(h / 9), QColor(255, 230, 80, 230));
    QLinearGradient g(top, top + QPointF(0, h));
    g.setColorAt(0, QColor(255, 250, 170));
    g.setColorAt(0.5, QColor(255, 214, 40));
    g.setColorAt(1, QColor(255, 160, 0));
    p.setBrush(g);
    p.setPen(QPen(QColor(190, 100, 0), 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(bolt);
    p.restore();
}

// count horizontal pill-shaped bars starting at y = top and spaced 13 pixels apart; the x extents
// are absolute and laid out for the 128-pixel canvas.
void paintFogBars(QPainter &p, qreal top, int count, bool night)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Left and right x of each bar; rows cycle through the four pairs, so a fifth bar would repeat
    // the first.
    const qreal spans[][2] = {{14, 100}, {26, 112}, {8, 90}, {22, 106}};
    for (int i = 0; i < count; ++i) {
        // Width is right minus left plus 6. The first bar starts at x 14, is 92 wide, and runs
        // from top to top + 8.5.
        const QRectF bar(spans[i % 4][0], top + i * 13.0, spans[i % 4][1] - spans[i % 4][0] + 6, 8.5);
        QPainterPath path;
        // A corner radius of half the height rounds each end fully.
        path.addRoundedRect(bar, 4.25, 4.25);
        softShadow(p, path, QPointF(1, 2), 2, QColor(20, 30, 50, 80));
        QLinearGradient g(bar.topLeft(), bar.bottomLeft());
        if (night) {
            g.setColorAt(0, QColor(214, 222, 240));
            g.setColorAt(1, QColor(150, 162, 192));
        } else {
            g.setColorAt(0, QColor(238, 242, 248));
            g.setColorAt(1, QColor(158, 170, 190));
        }
        p.setBrush(g);
        p.setPen(QPen(night ? QColor(80, 92, 128) : QColor(100, 114, 138), 1.0));
        p.drawPath(path);
    }
    p.restore();
}

// Empty, fully transparent picture, 128 x 128 unless another size is given.
QImage canvas(int w = 128, int h = 128)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

} // namespace skyart

using namespace skyart;

namespace {

// Draws a star of the same size at every point.
void nightSky(QPainter &p, const QVector<QPointF> &stars, qreal size = 4.5)
{
    for (const QPointF &s : stars)
        paintStar(p, s, size);
}

QImage clearDay()
{
    QImage img = canvas();
    QPainter p(&img);
    // The sun is centred on the 128-pixel canvas with radius 27. Its long rays reach 1.85 r, about
    // 50 pixels, and its glow 2.1 r, about 57, both inside the 64-pixel half width.
    paintSun(p, QPointF(64, 64), 27);
    return img;
}

QImage clearNight()
{
    QImage img = canvas();
    QPainter p(&img);
    // Three larger stars and one smaller one; the moon is painted last and overlaps them.
    nightSky(p, {QPointF(96, 30), QPointF(108, 70), QPointF(86, 98)}, 5.5);
    paintStar(p, QPointF(100, 50), 3);
    paintMoon(p, QPointF(60, 64), 38);
    return img;
}

QImage partlyDay()
{
    QImage img = canvas();
    QPainter p(&img);
    // The sun comes first and the cloud second, so the cloud covers the lower right of the sun.
    paintSun(p, QPointF(48, 46), 22);
    paintCloud(p, QRectF(30, 54, 90, 54), CloudTone::White);
    return img;
}

QImage partlyNight()
{
    QImage img = canvas();
    QPainter p(&img);
    nightSky(p, {QPointF(98, 22), QPointF(114, 44)}, 4.5);
    paintMoon(p, QPointF(46, 44), 30);
    paintCloud(p, QRectF(32, 56, 88, 52), CloudTone::Night);
    return img;
}

QImage cloudyDay()
{
    QImage img = canvas();
    QPainter p(&img);
    // A darker cloud behind at the upper left and a lighter one in front, drawn in that order.
    paintCloud(p, QRectF(8, 24, 76, 46), CloudTone::Grey);
    paintCloud(p, QRectF(30, 48, 92, 56), CloudTone::Light);
    return img;
}

QImage cloudyNight()
{
    QImage img = canvas();
    QPainter p(&img);
    nightSky(p, {QPointF(104, 26)}, 4.5);
    // A small moon peeks out before the two night clouds are drawn over it.
    paintMoon(p, QPointF(80, 34), 20);
    paintCloud(p, QRectF(8, 24, 76, 46), CloudTone::NightDark);
    paintCloud(p, QRectF(30, 48, 92, 56), CloudTone::Night);
    return img;
}

QImage fog(bool night)
{
    QImage img = canvas();
    QPainter p(&img);
    // The night version swaps the sun for a star and the moon; the four bars stay the same and are
    // only recoloured.
    if (night) {
        paintStar(p, QPointF(100, 22), 4.5);
        paintMoon(p, QPointF(60, 44), 30);
    } else {
        paintSun(p, QPointF(64, 46), 24);
    }
    paintFogBars(p, 62, 4, night);
    return img;
}

QImage rain()
{
    QImage img = canvas();
    QPainter p(&img);
    // The drops start just below the cloud, on two staggered rows.
    paintCloud(p, QRectF(12, 12, 104, 62), CloudTone::Dark);
    const QPointF tips[] = {{34, 76}, {64, 82}, {94, 76}, {50, 100}, {80, 100}};
    for (const QPointF &t : tips)
        paintDrop(p, t, 25);
    return img;
}

QImage snow()
{
    QImage img = canvas();
    QPainter p(&img);
    // Same cloud box as rain in a lighter tone, with five flakes on two rows.
    paintCloud(p, QRectF(12, 12, 104, 62), CloudTone::Light);
    const QPointF at[] = {{34, 88}, {64, 96}, {94, 88}, {49, 114}, {80, 114}};
    for (const QPointF &c : at)
        paintFlake(p, c, 10);
    return img;
}

QImage sleet()
{
    QImage img = canvas();
    QPainter p(&img);
    paintCloud(p, QRectF(12, 12, 104, 62), CloudTone::Grey);
    // Drops and flakes alternate, three of each.
    paintDrop(p, QPointF(38, 78), 20);
    paintFlake(p, QPointF(64, 92), 10);
    paintDrop(p, QPointF(94, 78), 20);
    paintFlake(p, QPointF(38, 114), 9);
    paintDrop(p, QPointF(72, 102), 20);
    paintFlake(p, QPointF(100, 112), 9);
    return img;
}

// Icy drops under the cloud and a sheet of ice with icicles near the bottom.
QImage glaze()
{
    QImage img = canvas();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    paintCloud(p, QRectF(14, 6, 100, 58), CloudTone::Grey);
    paintDrop(p, QPointF(40, 66), 16, true);
    paintDrop(p, QPointF(66, 72), 16, true);
    paintDrop(p, QPointF(92, 66), 16, true);

    // a glassy sheet of ice with icicles hanging from its edge
    QPainterPath ice;
    // The top edge of the sheet arches slightly upward between its ends, then the path drops down
    // the right end to y = 102, where the icicles hang.
    ice.moveTo(6, 94);
    ice.cubicTo(30, 90, 90, 90, 122, 94);
    ice.lineTo(122, 102);
    // Each row holds a centre x, a half width at the base and a length; the icicles are added from
    // right to left.
    const qreal icicles[][3] = {{112, 6, 10}, {98, 7, 20}, {84, 5, 12}, {70, 8, 24}, {54, 6, 14}, {40, 7, 21}, {24, 5, 11}, {12, 5, 7}};
    for (const auto &ic : icicles) {
        // For each icicle: a line to the right end of its base, a curve down to the point at 102 +
        // length, and a curve back up to the left end. For {70, 8, 24} the base spans x 78 to 62
        // and the point hangs at y 126.
        ice.lineTo(ic[0] + ic[1], 102);
        ice.quadTo(ic[0] + ic[1] * 0.25, 102 + ic[2] * 0.6, ic[0], 102 + ic[2]);
        ice.quadTo(ic[0] - ic[1] * 0.25, 102 + ic[2] * 0.6, ic[0] - ic[1], 102);
    }
    // Back to the left end, which closes the bottom edge.
    ice.lineTo(6, 102);
    ice.closeSubpath();
    softShadow(p, ice, QPointF(1, 3), 3, QColor(10, 40, 80, 110));
    QLinearGradient g(0, 90, 0, 126);
    g.setColorAt(0, QColor(236, 252, 255));
    g.setColorAt(0.3, QColor(150, 218, 245));
    g.setColorAt(1, QColor(60, 150, 210));
    p.setBrush(g);
    p.setPen(QPen(QColor(30, 110, 170), 1.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(ice);
    // White streaks along the top edge and down two icicles act as glints.
    p.setPen(QPen(QColor(255, 255, 255, 230), 1.6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(16, 95), QPointF(48, 93.2));
    p.drawLine(QPointF(60, 92.8), QPointF(70, 92.8));
    p.drawLine(QPointF(69, 104), QPointF(69.5, 112));
    p.drawLine(QPointF(39, 104), QPointF(39.5, 110));
    return img;
}

QImage storm(bool night)
{
    QImage img = canvas();
    QPainter p(&img);
    if (night) {
        paintStar(p, QPointF(22, 18), 4);
        paintMoon(p, QPointF(100, 26), 22);
        paintCloud(p, QRectF(6, 22, 110, 64), CloudTone::NightDark);
    } else {
        paintSun(p, QPointF(96, 28), 19);
        paintCloud(p, QRectF(6, 22, 110, 64), CloudTone::Storm);
    }
    paintDrop(p, QPointF(32, 88), 17);
    paintDrop(p, QPointF(92, 88), 17);
    paintDrop(p, QPointF(46, 106), 17);
    // The bolt is drawn last so it lies over the cloud and the drops.
    paintBolt(p, QPointF(62, 70), 54);
    return img;
}

QImage notConnected()
{
    QImage img = canvas();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    // cable leaving the plug towards the lower left
    QPainterPath cable;
    // The cable is stroked twice, dark and wide, then lighter and narrower, which gives it an
    // outline.
    cable.moveTo(58, 78);
    cable.cubicTo(56, 100, 30, 96, 22, 118);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(40, 44, 52), 9, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(cable);
    p.setPen(QPen(QColor(96, 104, 118), 5, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(cable);

    // plug: moulded body and metal shell, tilted a little
    p.save();
    // The plug is drawn in coordinates centred at (64, 56) and turned 18 degrees; softShadow maps
    // through this transform, so the shadow turns with the plug.
    p.translate(64, 56);
    p.rotate(18);
    QPainterPath body;
    body.addRoundedRect(QRectF(-17, -6, 34, 36), 6, 6);
    softShadow(p, body, QPointF(2, 3), 3, QColor(0, 0, 0, 120));
    QLinearGradient bg(-17, 0, 17, 0);
    bg.setColorAt(0, QColor(58, 64, 76));
    bg.setColorAt(0.4, QColor(110, 118, 134));
    bg.setColorAt(1, QColor(44, 48, 58));
    p.setBrush(bg);
    p.setPen(QPen(QColor(24, 26, 32), 1.2));
    p.drawPath(body);
    // The metal shell sits above the body at negative y and has two square holes.
    QRectF shell(-12, -34, 24, 30);
    QLinearGradient sg(shell.topLeft(), shell.topRight());
    sg.setColorAt(0, QColor(150, 156, 166));
    sg.setColorAt(0.35, QColor(245, 247, 250));
    sg.setColorAt(0.7, QColor(180, 186, 196));
    sg.setColorAt(1, QColor(120, 126, 136));
    p.setBrush(sg);
    p.setPen(QPen(QColor(70, 76, 86), 1.2));
    p.drawRoundedRect(shell, 2, 2);
    p.setBrush(QColor(40, 44, 52));
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(-7, -29, 4, 4));
    p.drawRect(QRectF(3, -29, 4, 4));
    // the trident mark on the body
    p.setPen(QPen(QColor(225, 230, 238), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(0, 24), QPointF(0, 2));
    p.drawLine(QPointF(0, 2), QPointF(-2.5, 6));
    p.drawLine(QPointF(0, 2), QPointF(2.5, 6));
    p.drawPolyline(QPolygonF({QPointF(0, 18), QPointF(-7, 13), QPointF(-7, 9)}));
    p.drawPolyline(QPolygonF({QPointF(0, 15), QPointF(7, 10), QPointF(7, 7)}));
    p.setBrush(QColor(225, 230, 238));
    p.drawEllipse(QPointF(-7, 8), 1.8, 1.8);
    p.drawRect(QRectF(5.6, 5, 2.8, 2.8));
    p.restore();

    // prohibition ring
    QPainterPath ring;
    // Two concentric circles in one path: under the default odd-even fill only the band between
    // radius 46 and 56 is filled.
    ring.addEllipse(QPointF(64, 64), 56, 56);
    ring.addEllipse(QPointF(64, 64), 46, 46);
    QPainterPath slash;
    // A 10 x 100 bar centred on the origin, then turned -45 degrees about the centre of the sign.
    slash.addRect(QRectF(-5, -50, 10, 100));
    QTransform t;
    t.translate(64, 64);
    t.rotate(-45);
    // Ring and bar are merged into one outline, so the stroke and the shadow treat them as a
    // single shape.
    QPainterPath sign = ring.united(t.map(slash)).simplified();
    softShadow(p, sign, QPointF(1.5, 2.5), 3, QColor(60, 0, 0, 120));
    QLinearGradient rg(0, 8, 0, 120);
    rg.setColorAt(0, QColor(255, 90, 80));
    rg.setColorAt(1, QColor(190, 20, 20));
    p.setBrush(rg);
    p.setPen(QPen(QColor(130, 10, 10), 1.2));
    p.drawPath(sign);
    return img;
}

// A closed silhouette inside a 100 x 100 box, starting and ending on its bottom line at y 98.
QPainterPath wolfPath()
{
    // A wolf sitting on a ledge, head thrown back, howling at the moon; drawn
    // in a 100 x 100 box facing right.
    QPainterPath w;
    w.moveTo(18, 98);
    // tail sweeping along the ledge to the left
    w.cubicTo(8, 98, 0, 94, 2, 86);
    w.cubicTo(6, 90, 12, 90, 20, 88);
    // haunch and back
    w.cubicTo(18, 76, 22, 64, 30, 56);
    w.cubicTo(34, 48, 38, 40, 42, 34);
    // neck ruff
    w.lineTo(40, 30);
    w.lineTo(44, 29);
    w.lineTo(43, 24);
    w.lineTo(47, 23);
    // back of the head and the ear
    w.cubicTo(47, 18, 48, 14, 50, 10);
    w.lineTo(52, 2);
    w.lineTo(56, 9);
    // forehead and snout, pointing up and to the right
    w.cubicTo(60, 8, 64, 5, 68, 1);
    w.lineTo(71, 0);
    w.lineTo(70, 3);
    // open mouth
    w.lineTo(63, 10);
    w.lineTo(69, 9);
    w.lineTo(62, 16);
    // throat and chest
    w.cubicTo(60, 22, 60, 28, 58, 34);
    w.cubicTo(58, 42, 60, 50, 59, 58);
    // front leg down to the paw
    w.cubicTo(59, 70, 60, 84, 62, 94);
    w.lineTo(66, 98);
    w.lineTo(54, 98);
    w.cubicTo(53, 90, 52, 80, 50, 72);
    // belly and hind paw
    w.cubicTo(46, 78, 44, 88, 46, 94);
    w.lineTo(48, 98);
    w.closeSubpath();
    return w;
}

QImage midnightMoon()
{
    QImage img = canvas();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // A large moon disc right of centre; the craters are translucent dark circles drawn over it.
    const QPointF c(70, 54);
    const qreal r = 48;
    glow(p, c, r * 1.35, QColor(110, 170, 255, 170));

    QPainterPath disc;
    disc.addEllipse(c, r, r);
    QRadialGradient body(c - QPointF(r * 0.35, r * 0.4), r * 1.4);
    body.setColorAt(0.0, QColor(226, 240, 255));
    body.setColorAt(0.45, QColor(120, 176, 245));
    body.setColorAt(0.85, QColor(46, 104, 210));
    body.setColorAt(1.0, QColor(30, 76, 170));
    p.setBrush(body);
    p.setPen(QPen(QColor(24, 60, 140), 1.2));
    p.drawPath(disc);
    // craters
    p.setPen(Qt::NoPen);
    const struct { qreal x, y, r; } craters[] = {{92, 36, 9}, {78, 70, 6}, {100, 62, 5}, {60, 26, 5}, {84, 88, 4}};
    for (const auto &cr : craters) {
        // Each crater's gradient centre sits down and to the right, so the crater reads as a
        // hollow lit from the upper left.
        QRadialGradient g(QPointF(cr.x + cr.r * 0.3, cr.y + cr.r * 0.3), cr.r);
        g.setColorAt(0, QColor(40, 90, 190, 120));
        g.setColorAt(1, QColor(40, 90, 190, 30));
        p.setBrush(g);
        p.drawEllipse(QPointF(cr.x, cr.y), cr.r, cr.r);
    }
    paintStar(p, QPointF(16, 16), 5);
    paintStar(p, QPointF(30, 36), 3);
    paintStar(p, QPointF(120, 110), 3.5);

    // ledge
    QPainterPath rock;
    // The ledge runs along the bottom, from the left edge up to a rise and down off the right
    // side.
    rock.moveTo(0, 128);
    rock.lineTo(0, 110);
    rock.cubicTo(14, 104, 30, 103, 48, 104);
    rock.cubicTo(62, 104, 72, 108, 82, 114);
    rock.cubicTo(92, 118, 104, 122, 116, 128);
    rock.closeSubpath();

    // QTransform applies the scale first, then the translation, so the wolf's box maps to x 10 to
    // 84 and y 36 to 106. The paws at y 98 land at 104.6, near the ledge's top edge.
    QTransform t;
    t.translate(10, 36);
    t.scale(0.74, 0.70);
    // Wolf and ledge are merged into one silhouette, so the rim and the gradient run across both.
    const QPainterPath wolf = t.map(wolfPath()).united(rock).simplified();
    // A zero offset with a pale blue colour gives a glowing rim instead of a shadow.
    softShadow(p, wolf, QPointF(0, 0), 2, QColor(160, 210, 255, 200));
    QLinearGradient wg(0, 30, 0, 128);
    wg.setColorAt(0, QColor(26, 32, 58));
    wg.setColorAt(1, QColor(8, 10, 24));
    p.setBrush(wg);
    p.setPen(QPen(QColor(4, 6, 16), 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(wolf);
    return img;
}

// The neutral base picture: an anemometer on its mast.
QImage station()
{
    QImage img = canvas();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient mast(58, 0, 70, 0);
    mast.setColorAt(0, QColor(120, 126, 136));
    mast.setColorAt(0.4, QColor(230, 234, 240));
    mast.setColorAt(1, QColor(100, 106, 116));
    QPainterPath pole;
    pole.addRoundedRect(QRectF(60, 44, 8, 76), 2, 2);
    softShadow(p, pole, QPointF(2, 3), 2, QColor(0, 0, 0, 100));
    p.setBrush(mast);
    p.setPen(QPen(QColor(70, 76, 86), 1));
    p.drawPath(pole);
    // Three cups 120 degrees apart, at -60, 60 and 180 degrees.
    for (int i = 0; i < 3; ++i) {
        const qreal a = qDegreesToRadians(-90.0 + 120.0 * i + 30);
        // A horizontal radius of 44 and a vertical one of 16 flatten the circle of cups into an
        // ellipse, as if seen from slightly above.
        const QPointF tip(64 + 44 * qCos(a), 40 + 16 * qSin(a));
        p.setPen(QPen(QColor(80, 86, 96), 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(64, 40), tip);
        QRadialGradient cg(tip - QPointF(3, 3), 12);
        cg.setColorAt(0, QColor(255, 255, 255));
        cg.setColorAt(1, QColor(70, 130, 200));
        p.setBrush(cg);
        p.setPen(QPen(QColor(30, 70, 130), 1));
        p.drawEllipse(tip, 10, 8);
    }
    // The hub keeps the last cup's pen as its outline.
    p.setBrush(QColor(60, 66, 76));
    p.drawEllipse(QPointF(64, 40), 6, 5);
    return img;
}

} // namespace

// Writes each weather picture below root. savePicture's result is not checked, so a failed file
// does not stop the rest.
void paintWeatherPictures(const QDir &root)
{
    savePicture(station(), root, QStringLiteral("images/default.png"));
    savePicture(notConnected(), root, QStringLiteral("images/noconect.png"));
    savePicture(clearDay(), root, QStringLiteral("images/jasnoden.png"));
    savePicture(clearNight(), root, QStringLiteral("images/jasnonoc.png"));
    savePicture(partlyDay(), root, QStringLiteral("images/polooblacnoden.png"));
    savePicture(partlyNight(), root, QStringLiteral("images/polooblacnonoc.png"));
    savePicture(cloudyDay(), root, QStringLiteral("images/oblacno.png"));
    savePicture(cloudyNight(), root, QStringLiteral("images/oblacnonoc.png"));
    savePicture(fog(false), root, QStringLiteral("images/hmladen.png"));
    savePicture(fog(true), root, QStringLiteral("images/hmlanoc.png"));
    savePicture(rain(), root, QStringLiteral("images/dazd.png"));
    savePicture(snow(), root, QStringLiteral("images/snezenie.png"));
    savePicture(sleet(), root, QStringLiteral("images/dazdsosnehom.png"));
    savePicture(glaze(), root, QStringLiteral("images/poladovica.png"));
    savePicture(storm(false), root, QStringLiteral("images/burkaden.png"));
    savePicture(storm(true), root, QStringLiteral("images/burkanoc.png"));
    savePicture(midnightMoon(), root, QStringLiteral("images/blue-moon-wolf-icon.png"));
}
