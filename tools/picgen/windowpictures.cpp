// Pictures of the main window and the about window: the desktop backdrop, the
// INDOOR / OUTDOOR tags (their words are written by the program), the about
// window's cloud tile and emblem, and the application icon in every size the
// desktop asks for, a scalable one among them.

#include "picgen.h"

#include <QFile>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QtMath>

#include <cstdio>

// Shared with the weather icons (weatherpictures.cpp) so the app icon's sun and
// the window's shadows match the icon set.
namespace skyart {
// These declarations must match the definitions in weatherpictures.cpp exactly. paintSun is
// declared here without its default argument, so every call in this file passes withRays.
QImage blurred(const QImage &source, int radius);
void softShadow(QPainter &p, const QPainterPath &path, QPointF offset, int blur, const QColor &color);
void glow(QPainter &p, QPointF centre, qreal radius, const QColor &color);
void paintSun(QPainter &p, QPointF c, qreal r, bool withRays);
void paintStar(QPainter &p, QPointF c, qreal s);
QPainterPath cloudPath(const QRectF &b);
}

using namespace skyart;

namespace {

// Same as the weather canvas, but for any size.
QImage transparentImage(int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

// A smooth ridge line across the whole width, closed down to the bottom.
QPainterPath ridge(int width, int height, qreal base, const QVector<qreal> &bumps, qreal amplitude, qreal phase)
{
    // Starting at the bottom-left corner means the first lineTo draws the left side up to the
    // ridge; the closing lines run down the right side and back along the bottom.
    QPainterPath path;
    path.moveTo(0, height);
    // 101 samples across the width, 10 pixels apart on the 1000-pixel backdrop.
    const int steps = 100;
    for (int i = 0; i <= steps; ++i) {
        const qreal x = width * i / qreal(steps);
        qreal y = base;
        for (int k = 0; k < bumps.size(); ++k)
            y -= amplitude * bumps[k] * qSin(x / width * M_PI * (k + 1) * 1.3 + phase * (k + 1));
        path.lineTo(x, y);
    }
    path.lineTo(width, height);
    path.closeSubpath();
    return path;
}

QImage desktopBackground()
{
    // Fixed 1000 x 715 backdrop, painted opaque and returned without alpha so it can be saved as
    // JPEG.
    const int W = 1000, H = 715;
    QImage img(W, H, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    // evening sky: deep blue overhead, a warm haze low over the hills
    QLinearGradient sky(0, 0, 0, 520);
    sky.setColorAt(0.0, QColor(22, 36, 64));
    sky.setColorAt(0.45, QColor(48, 78, 118));
    sky.setColorAt(0.78, QColor(118, 140, 166));
    sky.setColorAt(1.0, QColor(206, 178, 150));
    // The sky gradient ends at y 520; below that the fill continues in the last colour, which the
    // hills later cover.
    p.fillRect(img.rect(), sky);
    // A warm glow low on the right, behind the hills.
    glow(p, QPointF(720, 500), 420, QColor(255, 196, 140, 120));

    // A fixed seed makes the stars and clouds come out the same on every run. The cloud loop draws
    // from the same generator after the stars, so changing the star count also moves the clouds.
    QRandomGenerator rng(20261213);
    for (int i = 0; i < 90; ++i) {
        const QPointF at(rng.bounded(W), rng.bounded(260));
        // Stars fade toward the horizon: alpha is 40 plus a random 0 to 119 scaled by the star's
        // height. At y 0 that gives 40 to 159; at y 259 integer division leaves just 40.
        const int a = 40 + rng.bounded(120) * (260 - int(at.y())) / 260;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 240, a));
        // Radius from 0.5 to 1.4 pixels.
        const qreal r = 0.5 + rng.bounded(10) / 10.0;
        p.drawEllipse(at, r, r);
    }

    // long, soft bands of cloud
    {
        // The clouds go on their own transparent layer so they can be blurred without blurring the
        // sky and stars.
        QImage clouds = transparentImage(W, H);
        QPainter c(&clouds);
        c.setRenderHint(QPainter::Antialiasing);
        c.setPen(Qt::NoPen);
        for (int i = 0; i < 14; ++i) {
            // Centres lie between y 230 and 399; the ellipses are wide and flat, 90 to 249 by 10
            // to 25 pixels.
            const qreal cx = rng.bounded(W), cy = 230 + rng.bounded(170);
            const qreal rw = 90 + rng.bounded(160), rh = 10 + rng.bounded(16);
            c.setBrush(QColor(235, 215, 205, 70 + rng.bounded(40)));
            c.drawEllipse(QPointF(cx, cy), rw, rh);
        }
        c.end();
        p.drawImage(0, 0, blurred(clouds, 9));
    }

    // three ranges of hills, fading into the haze with distance
    struct Range { qreal base, amp, phase; QColor top, bottom; int blur; };
    // Listed back to front, since a larger base is lower on screen: the farthest range is palest
    // and most blurred, the nearest is sharp and darkest.
    const Range ranges[] = {
        {470, 38, 0.4, QColor(112, 124, 150), QColor(132, 140, 160), 3},
        {520, 44, 2.1, QColor(66, 84, 110), QColor(84, 98, 120), 1},
        {580, 52, 4.0, QColor(34, 48, 66), QColor(44, 58, 74), 0},
    };
    for (const Range &r : ranges) {
        // Each range gets its own layer so that only that range is blurred.
        QImage layer = transparentImage(W, H);
        QPainter l(&layer);
        l.setRenderHint(QPainter::Antialiasing);
        const QPainterPath hill = ridge(W, H, r.base, {0.6, 0.35, 0.15, 0.08}, r.amp, r.phase);
        // The gradient starts one amplitude above the base line and runs to the bottom.
        QLinearGradient g(0, r.base - r.amp, 0, H);
        g.setColorAt(0, r.top);
        g.setColorAt(1, r.bottom);
        l.fillPath(hill, g);
        l.end();
        p.drawImage(0, 0, r.blur ? blurred(layer, r.blur) : layer);
        // The nearest range, with blur 0, gets no mist.
        if (r.blur == 0)
            continue;
        // a thin mist line along the foot of the distant ranges
        QLinearGradient mist(0, r.base + 10, 0, r.base + 60);
        mist.setColorAt(0, QColor(200, 190, 190, 0));
        mist.setColorAt(0.5, QColor(200, 190, 190, 40));
        mist.setColorAt(1, QColor(200, 190, 190, 0));
        // A 50-pixel band starting 10 pixels below the range's base line, strongest in its middle
        // at alpha 40.
        p.fillRect(QRectF(0, r.base + 10, W, 50), mist);
    }

    // gentle vignette so the eye stays on the gauges
    QRadialGradient vignette(QPointF(W / 2.0, H / 2.0), W * 0.75);
    // Transparent out to 60 percent of a radius of three quarters of the width (750 pixels). The
    // corners, about 615 pixels out, sit at 0.82 of the radius and are partly darkened.
    vignette.setColorAt(0.6, QColor(0, 0, 0, 0));
    vignette.setColorAt(1.0, QColor(0, 0, 0, 90));
    p.fillRect(img.rect(), vignette);
    p.end();
    // Drops the alpha channel; the sky fill has already made every pixel opaque.
    return img.convertToFormat(QImage::Format_RGB32);
}

// House of size s around c, with the roof wider than the walls. Door and window are cut out as
// holes before filling, then the window gets a lit pane. Pen and brush are changed without being
// saved.
void paintHouse(QPainter &p, QPointF c, qreal s)
{
    QPainterPath house;
    // Eaves at ±0.5 s, walls at ±0.36 s, the roof ridge 0.5 s above c and the floor 0.42 s below
    // it.
    house.moveTo(c + QPointF(-s * 0.5, -s * 0.02));
    house.lineTo(c + QPointF(0, -s * 0.5));
    house.lineTo(c + QPointF(s * 0.5, -s * 0.02));
    house.lineTo(c + QPointF(s * 0.36, -s * 0.02));
    house.lineTo(c + QPointF(s * 0.36, s * 0.42));
    house.lineTo(c + QPointF(-s * 0.36, s * 0.42));
    house.lineTo(c + QPointF(-s * 0.36, -s * 0.02));
    house.closeSubpath();
    QPainterPath door;
    door.addRoundedRect(QRectF(c + QPointF(-s * 0.1, s * 0.12), QSizeF(s * 0.2, s * 0.3)), s * 0.03, s * 0.03);
    QPainterPath window;
    window.addRect(QRectF(c + QPointF(s * 0.13, -s * 0.02), QSizeF(s * 0.14, s * 0.12)));
    // The holes let the disc behind show through the door; the shadow is cast from the shape with
    // its holes.
    const QPainterPath shape = house.subtracted(door).subtracted(window);
    softShadow(p, shape, QPointF(1, 2), 2, QColor(0, 0, 0, 120));
    QLinearGradient g(c - QPointF(0, s / 2), c + QPointF(0, s / 2));
    g.setColorAt(0, QColor(255, 236, 200));
    g.setColorAt(1, QColor(236, 180, 110));
    p.setBrush(g);
    p.setPen(QPen(QColor(120, 70, 20), 1));
    p.drawPath(shape);
    // warm light in the window
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 214, 90));
    // The pane is inset slightly inside the cut-out, which leaves a thin frame of background
    // around it.
    p.drawRect(QRectF(c + QPointF(s * 0.145, -s * 0.005), QSizeF(s * 0.11, s * 0.09)));
}

// The trunk is drawn first, then a crown of three merged circles covers its top. Pen and brush are
// left changed.
void paintTree(QPainter &p, QPointF c, qreal s)
{
    QPainterPath trunk;
    trunk.addRoundedRect(QRectF(c + QPointF(-s * 0.06, s * 0.05), QSizeF(s * 0.12, s * 0.4)), 1.5, 1.5);
    p.setBrush(QColor(120, 78, 44));
    p.setPen(QPen(QColor(70, 44, 20), 0.8));
    p.drawPath(trunk);
    QPainterPath crown;
    crown.setFillRule(Qt::WindingFill);
    crown.addEllipse(c + QPointF(0, -s * 0.12), s * 0.3, s * 0.3);
    crown.addEllipse(c + QPointF(-s * 0.2, s * 0.04), s * 0.2, s * 0.2);
    crown.addEllipse(c + QPointF(s * 0.2, s * 0.04), s * 0.2, s * 0.2);
    // Merged into one outline so the stroke does not cross the overlaps.
    crown = crown.simplified();
    softShadow(p, crown, QPointF(1, 2), 2, QColor(0, 0, 0, 120));
    QRadialGradient g(c + QPointF(-s * 0.12, -s * 0.25), s * 0.55);
    g.setColorAt(0, QColor(170, 230, 120));
    g.setColorAt(1, QColor(40, 130, 60));
    p.setBrush(g);
    p.setPen(QPen(QColor(20, 80, 30), 1));
    p.drawPath(crown);
}

// Tag 250 pixels tall and of the given width. outdoor picks blue tones with a sun and a tree;
// otherwise brown tones with a house.
QImage sideTag(int width, bool outdoor)
{
    const int H = 250;
    QImage img = transparentImage(width, H);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // Inset 4 on the left, 3 at the top, 5 on the right and 6 at the bottom, so the shadow, offset
    // by (2, 3), stays inside the image.
    const QRectF tag(4, 3, width - 9, H - 9);
    QPainterPath shape;
    shape.addRoundedRect(tag, 10, 10);
    softShadow(p, shape, QPointF(2, 3), 3, QColor(0, 0, 0, 140));
    // A horizontal gradient, lighter on the left and darker on the right, makes the tag look
    // rounded.
    QLinearGradient g(tag.topLeft(), tag.topRight());
    const QColor base = outdoor ? QColor(34, 84, 120) : QColor(112, 60, 40);
    g.setColorAt(0, base.lighter(130));
    g.setColorAt(0.5, base);
    g.setColorAt(1, base.darker(140));
    p.setBrush(g);
    p.setPen(QPen(QColor(255, 255, 255, 120), 1.2));
    p.drawPath(shape);
    // glassy upper sheen
    QPainterPath sheen;
    // The sheen covers only the left half, inset by 2 pixels.
    sheen.addRoundedRect(tag.adjusted(2, 2, -tag.width() / 2, -2), 8, 8);
    QLinearGradient sg(tag.topLeft(), QPointF(tag.center().x(), tag.top()));
    sg.setColorAt(0, QColor(255, 255, 255, 60));
    sg.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillPath(sheen, sg);

    // pictogram in a disc at the top
    const QPointF icon(tag.center().x(), tag.top() + 28);
    // The pictogram disc is centred 28 pixels below the top of the tag and has radius 21.
    QRadialGradient disc(icon - QPointF(5, 6), 24);
    disc.setColorAt(0, outdoor ? QColor(200, 232, 255) : QColor(255, 236, 214));
    disc.setColorAt(1, outdoor ? QColor(110, 170, 220) : QColor(210, 150, 110));
    p.setBrush(disc);
    p.setPen(QPen(QColor(255, 255, 255, 200), 1.2));
    p.drawEllipse(icon, 21, 21);
    if (outdoor) {
        // The sun is painted first, so the tree covers any part of it that they share.
        paintSun(p, icon + QPointF(8, -8), 6.5, true);
        paintTree(p, icon + QPointF(-3, 2), 28);
    } else {
        paintHouse(p, icon + QPointF(0, 1), 28);
    }

    // The word ("OUTDOOR", "INDOOR") is written up the tag by the program at
    // run time, in the user's language (app/sidetag.cpp).
    return img;
}

// A 320 x 240 tile of soft white puffs on sky blue that repeats without visible seams; it is
// returned opaque for JPEG.
QImage cloudTile()
{
    // Seamless: every puff is also drawn shifted by one tile in each direction.
    const int W = 320, H = 240;
    QImage puffs = transparentImage(W, H);
    {
        QPainter c(&puffs);
        c.setRenderHint(QPainter::Antialiasing);
        c.setPen(Qt::NoPen);
        // A fixed seed gives the same tile on every run.
        QRandomGenerator rng(1412);
        for (int i = 0; i < 26; ++i) {
            const QPointF at(rng.bounded(W), rng.bounded(H));
            // Horizontal radius from 26 to 65; vertical radius from 45 to 74 percent of it.
            const qreal rx = 26 + rng.bounded(40), ry = rx * (0.45 + rng.bounded(30) / 100.0);
            const QColor col(255, 255, 255, 80 + rng.bounded(90));
            // Each puff is drawn at all nine offsets, and copies outside the tile are clipped. A
            // puff crossing the right edge therefore reappears at the left, and likewise for the
            // other edges.
            for (int dx = -1; dx <= 1; ++dx)
                for (int dy = -1; dy <= 1; ++dy) {
                    // The gradient is a circle of radius rx while the ellipse is flatter, so each
                    // puff's upper and lower edges stay hard until the blur below softens them.
                    QRadialGradient g(at + QPointF(dx * W, dy * H), rx);
                    g.setColorAt(0, col);
                    g.setColorAt(1, QColor(255, 255, 255, 0));
                    c.setBrush(g);
                    c.drawEllipse(at + QPointF(dx * W, dy * H), rx, ry);
                }
        }
    }
    // blur a 3 x 3 copy so the edges blur across the seams too
    QImage big = transparentImage(3 * W, 3 * H);
    {
        // Nine copies in a 3 x 3 mosaic.
        QPainter b(&big);
        for (int dx = 0; dx < 3; ++dx)
            for (int dy = 0; dy < 3; ++dy)
                b.drawImage(dx * W, dy * H, puffs);
    }
    // Blurs the 960 x 720 mosaic with radius 4 and keeps the middle tile. Its edge pixels were
    // blurred together with the neighbouring copies, just as they will meet when tiled.
    const QImage soft = blurred(big, 4).copy(W, H, W, H);

    QImage img(W, H, QImage::Format_ARGB32_Premultiplied);
    // Opaque sky blue under the puffs; the final RGB32 conversion drops the alpha.
    img.fill(QColor(150, 190, 230));
    QPainter p(&img);
    p.drawImage(0, 0, soft);
    p.end();
    return img.convertToFormat(QImage::Format_RGB32);
}

// The application emblem: an enamel gauge dial with a little sun and cloud.
// Below 48 pixels the fine ticks are left out so the dial stays crisp.
void paintEmblem(QPainter &p, qreal size)
{
    // All drawing uses a 256-unit grid scaled to size. Pen widths below are in grid units, but
    // softShadow's offset and blur are in device pixels.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 256.0, size / 256.0);
    // Small icons get thicker strokes, a wider band, a larger sun without rays and a wider needle.
    // At 16 pixels one grid unit is 1/16 pixel, so the 10-unit bezel pen becomes about 0.6 pixel.
    const bool small = size < 48;
    const QPointF c(128, 128);

    QPainterPath bezel;
    bezel.addEllipse(c, 120, 120);
    // No shadows below 48 pixels; at 256 the bezel shadow drops 4 pixels with blur 4.
    if (!small)
        softShadow(p, bezel, QPointF(0, size / 64.0), qMax(1, int(size / 64)), QColor(0, 0, 0, 120));
    QLinearGradient metal(8, 8, 248, 248);
    metal.setColorAt(0, QColor(250, 252, 255));
    metal.setColorAt(0.45, QColor(168, 178, 192));
    metal.setColorAt(0.55, QColor(140, 150, 166));
    metal.setColorAt(1, QColor(70, 78, 92));
    p.setBrush(metal);
    p.setPen(QPen(QColor(50, 56, 68), small ? 10 : 3));
    p.drawPath(bezel);

    // A smaller face at small sizes leaves room for the thicker outlines.
    const qreal faceR = small ? 98 : 102;
    QRadialGradient face(c - QPointF(30, 40), 150);
    face.setColorAt(0, QColor(255, 255, 252));
    face.setColorAt(0.7, QColor(236, 240, 246));
    face.setColorAt(1, QColor(200, 210, 224));
    p.setBrush(face);
    p.setPen(QPen(QColor(90, 100, 116), small ? 6 : 2));
    p.drawEllipse(c, faceR, faceR);

    // coloured scale band from cold blue to warm red over 270 degrees
    const QRectF band(c.x() - 80, c.y() - 80, 160, 160);
    // (the conical gradient runs counter-clockwise, from the lower right)
    QConicalGradient scale(c, -45);
    scale.setColorAt(0.0, QColor(230, 70, 40));
    scale.setColorAt(0.375, QColor(60, 180, 90));
    scale.setColorAt(0.75, QColor(40, 110, 220));
    scale.setColorAt(1.0, QColor(230, 70, 40));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QBrush(scale), small ? 26 : 14, Qt::SolidLine, Qt::FlatCap));
    // Starts at 225 degrees (lower left) and sweeps -270, clockwise over the top to -45 (lower
    // right); Qt counts arc angles in sixteenths of a degree.
    p.drawArc(band, 225 * 16, -270 * 16);

    if (!small) {
        for (int i = 0; i <= 30; ++i) {
            // 31 ticks, 9 degrees apart, cover the same 270 degrees; every fifth is a major tick
            // that reaches further in, to 62 instead of 68. The y component is negated because
            // screen y grows downward.
            const qreal a = qDegreesToRadians(225.0 - 9.0 * i);
            const QPointF dir(qCos(a), -qSin(a));
            const bool major = i % 5 == 0;
            p.setPen(QPen(QColor(40, 46, 58), major ? 4 : 2, Qt::SolidLine, Qt::FlatCap));
            p.drawLine(c + dir * (major ? 62 : 68), c + dir * 74);
        }
    }

    // sun and cloud in the lower half of the face
    paintSun(p, c + QPointF(-14, 50), small ? 20 : 15, !small);
    // The cloud box overlaps the right side of the sun; the cloud is drawn afterwards, so it
    // covers that part.
    const QRectF cloudBox(c.x() - 12, c.y() + 44, 62, 36);
    const QPainterPath cloud = cloudPath(cloudBox);
    QLinearGradient cg(cloudBox.topLeft(), cloudBox.bottomLeft());
    cg.setColorAt(0, QColor(255, 255, 255));
    cg.setColorAt(1, QColor(190, 204, 224));
    p.setBrush(cg);
    p.setPen(QPen(QColor(110, 128, 156), small ? 5 : 2));
    p.drawPath(cloud);

    // needle pointing up and to the right, with its hub
    const qreal a = qDegreesToRadians(60.0);
    // dir points 60 degrees above the right horizontal, and side is perpendicular to it.
    const QPointF dir(qCos(a), -qSin(a)), side(qSin(a), qCos(a));
    QPainterPath needle;
    const qreal half = small ? 11 : 6;
    // A kite-shaped needle: the tip is 92 units out, the tail 20 back, and it is widest at the
    // hub, where each side is half units from the centre line.
    needle.moveTo(c + dir * 92);
    needle.lineTo(c + side * half);
    needle.lineTo(c - dir * 20);
    needle.lineTo(c - side * half);
    needle.closeSubpath();
    if (!small)
        softShadow(p, needle, QPointF(size / 100.0, size / 60.0), qMax(1, int(size / 90)), QColor(0, 0, 0, 110));
    QLinearGradient ng(c - side * half, c + side * half);
    ng.setColorAt(0, QColor(240, 70, 50));
    ng.setColorAt(1, QColor(160, 20, 20));
    p.setBrush(ng);
    p.setPen(QPen(QColor(110, 10, 10), small ? 4 : 1.5));
    p.drawPath(needle);
    QRadialGradient hub(c - QPointF(4, 4), 18);
    hub.setColorAt(0, QColor(250, 250, 250));
    hub.setColorAt(1, QColor(60, 66, 78));
    p.setBrush(hub);
    p.setPen(QPen(QColor(30, 34, 42), small ? 4 : 1.5));
    p.drawEllipse(c, small ? 18 : 13, small ? 18 : 13);

    // glass reflection across the upper face
    if (!small) {
        // The glass ellipse spans y 32 to 142 and fades out by y 138.
        QPainterPath glass;
        glass.addEllipse(QRectF(c.x() - 86, c.y() - 96, 172, 110));
        QLinearGradient gg(0, c.y() - 96, 0, c.y() + 10);
        gg.setColorAt(0, QColor(255, 255, 255, 110));
        gg.setColorAt(1, QColor(255, 255, 255, 0));
        p.fillPath(glass, gg);
    }
    p.restore();
}

QImage appIcon(int size)
{
    // The emblem is drawn on a transparent square size pixels wide.
    QImage img = transparentImage(size, size);
    QPainter p(&img);
    paintEmblem(p, size);
    return img;
}

// The path as SVG path data.
QString svgPathData(const QPainterPath &path)
{
    QString d;
    // Every coordinate is written with two decimals.
    const auto n = [](qreal v) { return QString::number(v, 'f', 2); };
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            d += QStringLiteral("M%1 %2 ").arg(n(e.x), n(e.y));
        } else if (e.isLineTo()) {
            d += QStringLiteral("L%1 %2 ").arg(n(e.x), n(e.y));
        } else if (e.isCurveTo()) {
            // Qt stores a cubic segment as a CurveTo element holding the first control point,
            // followed by two data elements for the second control point and the end point. Both
            // are read here and then skipped.
            const QPainterPath::Element c2 = path.elementAt(i + 1);
            const QPainterPath::Element to = path.elementAt(i + 2);
            d += QStringLiteral("C%1 %2 %3 %4 %5 %6 ").arg(n(e.x), n(e.y), n(c2.x), n(c2.y), n(to.x), n(to.y));
            i += 2;
        }
    }
    // A single Z closes the data at the end, however many subpaths came before.
    return d + QLatin1Char('Z');
}

// The application emblem once more, as a scalable picture for the icon theme:
// the same dial, band, sun, cloud and needle as paintEmblem on a 256 grid.
QByteArray emblemSvg()
{
    // The SVG is built as text, and its fixed parts repeat paintEmblem's full-size numbers: the
    // face gradient centre (98, 88) is c - (30, 40), and the glass gradient from 32 to 138 is c.y
    // - 96 to c.y + 10.
    QString svg;
    const auto n = [](qreal v) { return QString::number(v, 'f', 2); };
    svg += QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n"
        "  <title>Orvanta</title>\n"
        "  <defs>\n"
        "    <linearGradient id=\"metal\" x1=\"8\" y1=\"8\" x2=\"248\" y2=\"248\" gradientUnits=\"userSpaceOnUse\">\n"
        "      <stop offset=\"0\" stop-color=\"#fafcff\"/><stop offset=\"0.45\" stop-color=\"#a8b2c0\"/>\n"
        "      <stop offset=\"0.55\" stop-color=\"#8c96a6\"/><stop offset=\"1\" stop-color=\"#464e5c\"/>\n"
        "    </linearGradient>\n"
        "    <radialGradient id=\"face\" cx=\"98\" cy=\"88\" r=\"150\" gradientUnits=\"userSpaceOnUse\">\n"
        "      <stop offset=\"0\" stop-color=\"#fffffc\"/><stop offset=\"0.7\" stop-color=\"#ecf0f6\"/>\n"
        "      <stop offset=\"1\" stop-color=\"#c8d2e0\"/>\n"
        "    </radialGradient>\n"
        "    <radialGradient id=\"sun\" cx=\"0.4\" cy=\"0.4\" r=\"0.7\">\n"
        "      <stop offset=\"0\" stop-color=\"#fff6b0\"/><stop offset=\"1\" stop-color=\"#f5a623\"/>\n"
        "    </radialGradient>\n"
        "    <linearGradient id=\"cloud\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\">\n"
        "      <stop offset=\"0\" stop-color=\"#ffffff\"/><stop offset=\"1\" stop-color=\"#becce0\"/>\n"
        "    </linearGradient>\n"
        "    <linearGradient id=\"glass\" x1=\"0\" y1=\"32\" x2=\"0\" y2=\"138\" gradientUnits=\"userSpaceOnUse\">\n"
        "      <stop offset=\"0\" stop-color=\"#ffffff\" stop-opacity=\"0.43\"/>\n"
        "      <stop offset=\"1\" stop-color=\"#ffffff\" stop-opacity=\"0\"/>\n"
        "    </linearGradient>\n"
        "  </defs>\n"
        "  <circle cx=\"128\" cy=\"128\" r=\"120\" fill=\"url(#metal)\" stroke=\"#323844\" stroke-width=\"3\"/>\n"
        "  <circle cx=\"128\" cy=\"128\" r=\"102\" fill=\"url(#face)\" stroke=\"#5a6474\" stroke-width=\"2\"/>\n");

    // The scale band from cold blue through green to warm red, clockwise over
    // 270 degrees from the lower left, in short arcs of blended colour.
    const QColor blue(40, 110, 220), green(60, 180, 90), red(230, 70, 40);
    // SVG has no conical gradient, so the band is cut into 54 arcs of 5 degrees, each in one solid
    // colour.
    const int pieces = 54;
    for (int i = 0; i < pieces; ++i) {
        // t is the middle of each piece on a scale of 0 to 1. The first half blends blue to green
        // and the second green to red, with k rescaled to 0 to 1 within each half. For i = 0, t is
        // about 0.009 and k about 0.019, almost pure blue.
        const qreal t = (i + 0.5) / pieces;
        const QColor from = t < 0.5 ? blue : green, to = t < 0.5 ? green : red;
        const qreal k = t < 0.5 ? t * 2 : t * 2 - 1;
        const QColor c = QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * k,
                                          from.greenF() + (to.greenF() - from.greenF()) * k,
                                          from.blueF() + (to.blueF() - from.blueF()) * k);
        const qreal a0 = qDegreesToRadians(225.0 - 270.0 * i / pieces);
        // The end angle uses i + 1.02, so each piece overlaps the next slightly and no hairline
        // gaps show between the arcs.
        const qreal a1 = qDegreesToRadians(225.0 - 270.0 * (i + 1.02) / pieces);
        // Radius 80 and stroke 14 match the bitmap band. y is 128 minus the sine because SVG y
        // grows downward, and sweep flag 1 draws clockwise on screen, from a0 to the smaller angle
        // a1.
        svg += QStringLiteral("  <path d=\"M%1 %2 A80 80 0 0 1 %3 %4\" fill=\"none\" stroke=\"%5\" stroke-width=\"14\"/>\n")
                   .arg(n(128 + 80 * qCos(a0)), n(128 - 80 * qSin(a0)), n(128 + 80 * qCos(a1)), n(128 - 80 * qSin(a1)),
                        c.name());
    }
    // The same 31 ticks as paintEmblem, with the same lengths and widths.
    for (int i = 0; i <= 30; ++i) {
        const qreal a = qDegreesToRadians(225.0 - 9.0 * i);
        const bool major = i % 5 == 0;
        const qreal inner = major ? 62 : 68;
        svg += QStringLiteral("  <line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" stroke=\"#282e3a\" stroke-width=\"%5\"/>\n")
                   .arg(n(128 + inner * qCos(a)), n(128 - inner * qSin(a)), n(128 + 74 * qCos(a)), n(128 - 74 * qSin(a)),
                        QString::number(major ? 4 : 2));
    }

    // Sun and cloud in the lower half of the face.
    const QPointF sunAt(114, 178);
    // Eight line rays, 19 to 26 units out and 45 degrees apart, unlike paintSun's twelve
    // triangular rays.
    for (int i = 0; i < 8; ++i) {
        const qreal a = qDegreesToRadians(45.0 * i);
        svg += QStringLiteral("  <line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" stroke=\"#f5a623\" stroke-width=\"3\" stroke-linecap=\"round\"/>\n")
                   .arg(n(sunAt.x() + 19 * qCos(a)), n(sunAt.y() + 19 * qSin(a)), n(sunAt.x() + 26 * qCos(a)),
                        n(sunAt.y() + 26 * qSin(a)));
    }
    svg += QStringLiteral("  <circle cx=\"%1\" cy=\"%2\" r=\"15\" fill=\"url(#sun)\" stroke=\"#d4841a\" stroke-width=\"1.5\"/>\n")
               .arg(n(sunAt.x()), n(sunAt.y()));
    // The cloud reuses cloudPath for the box c + (-12, 44), so it matches the bitmap cloud
    // exactly.
    svg += QStringLiteral("  <path d=\"%1\" fill=\"url(#cloud)\" stroke=\"#6e809c\" stroke-width=\"2\"/>\n")
               .arg(svgPathData(cloudPath(QRectF(116, 172, 62, 36))));

    // The needle at 60 degrees and its hub.
    const qreal a = qDegreesToRadians(60.0);
    // The same needle as paintEmblem at full size, with half width 6.
    const QPointF c(128, 128), dir(qCos(a), -qSin(a)), side(qSin(a), qCos(a));
    const QPointF tip = c + dir * 92, r = c + side * 6, tail = c - dir * 20, l = c - side * 6;
    svg += QStringLiteral("  <path d=\"M%1 %2 L%3 %4 L%5 %6 L%7 %8 Z\" fill=\"#c82a20\" stroke=\"#6e0a0a\" stroke-width=\"1.5\" stroke-linejoin=\"round\"/>\n")
               .arg(n(tip.x()), n(tip.y()), n(r.x()), n(r.y()), n(tail.x()), n(tail.y()), n(l.x()), n(l.y()));
    svg += QStringLiteral(
        "  <circle cx=\"128\" cy=\"128\" r=\"13\" fill=\"#9aa0aa\" stroke=\"#1e222a\" stroke-width=\"1.5\"/>\n"
        "  <ellipse cx=\"128\" cy=\"87\" rx=\"86\" ry=\"55\" fill=\"url(#glass)\"/>\n"
        "</svg>\n");
    // The UTF-8 bytes become the file's content.
    return svg.toUtf8();
}

QImage authorEmblem()
{
    QImage img = transparentImage(200, 200);
    QPainter p(&img);
    // The translation comes before paintEmblem's scale, so the offset is in pixels; the 186-pixel
    // emblem leaves room on the right and below for its shadow.
    p.translate(6, 4);
    paintEmblem(p, 186);
    return img;
}

} // namespace

void paintWindowPictures(const QDir &root)
{
    // Opaque pictures are saved as JPEG at quality 92; pictures with transparency are saved as PNG
    // with the default quality.
    savePicture(desktopBackground(), root, QStringLiteral("obr/background/desktop.jpg"), 92);
    // The indoor tag is 62 pixels wide and the outdoor tag 60.
    savePicture(sideTag(62, false), root, QStringLiteral("obr/indoor.png"));
    savePicture(sideTag(60, true), root, QStringLiteral("obr/outdoor.png"));
    savePicture(cloudTile(), root, QStringLiteral("obr/clouds.jpg"), 92);
    savePicture(authorEmblem(), root, QStringLiteral("obr/autor.png"));
    savePicture(appIcon(256), root, QStringLiteral("images/orvanta.png"));
    {
        // The SVG is text, so it is written through QFile instead of savePicture.
        const QString path = root.filePath(QStringLiteral("images/orvanta.svg"));
        QFile svg(path);
        if (svg.open(QIODevice::WriteOnly))
            svg.write(emblemSvg());
        std::printf("images/orvanta.svg (scalable)\n");
    }
    // Bitmap icons at common desktop sizes: 16 and 32 take the small emblem path, 48 and above the
    // full one.
    for (int size : {16, 32, 48, 64, 128})
        savePicture(appIcon(size), root, QStringLiteral("obr/icon/orvanta-%1.png").arg(size));
}
