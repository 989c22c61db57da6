/*
 * Builds the texts and the picture of the strip under the gauges. informationStripTexts turns the
 * reading time, the wind direction, the month's rain and the sun's figures into twelve positioned
 * texts. informationStripImage paints them, then the weather picture, onto a transparent image
 * sized for the screen's pixel ratio. For a station with a light sensor, solarStripText gives one
 * more text, which addSolarToStrip paints afterwards onto the finished strip with the same font
 * and pen. Every label is translated in the MainWindow context.
 */
#include "informationstrip.h"

#include "sky/sun.h"

#include <QCoreApplication>
#include <QFont>
#include "common/shownnumbers.h"

#include <QLocale>
#include <QPainter>
#include <QtMath>

#include <cmath>

QVector<StripText> informationStripTexts(const QString &timeText, const QString &windDirectionName, double rain,
                                         const SunResult &sun, const Units &units)
{
    const auto n = [](double v, char format, int precision) { return shownNumber(v, format, precision); };
    // The labels are translated with the main window's texts (a lambda named tr would hide
    // them from lupdate).
    const auto translated = [](const char *text) { return QCoreApplication::translate("MainWindow", text); };
    // This month's rain; "--" while no record tells it.
    const QString rainText = shownFigure(rain, ShownKind::Rain, units);
    // Only inches get their own label; every other rain unit is labelled in millimetres.
    const QString rainUnit = units.rain == RainUnit::Inch
                                 ? translated(QT_TRANSLATE_NOOP("MainWindow", "  [in/month]"))
                                 : translated(QT_TRANSLATE_NOOP("MainWindow", "  [mm/month]"));
    // The compass point in the user's language; none yet is "--".
    const QString direction = windDirectionName.isEmpty() ? QStringLiteral("--") : shownCompassPoint(windDirectionName);
    // Baselines in logical strip coordinates, in columns at x 130, 370, 540/560 and 780 and rows
    // at y 20, 40 and 60. The row at y 80 is left for the solar text.
    return {
        {{130, 20}, translated(QT_TRANSLATE_NOOP("MainWindow", "Loading time: ")) + timeText},
        {{130, 40}, translated(QT_TRANSLATE_NOOP("MainWindow", "Wind direct:   ")) + direction},
        {{130, 60}, translated(QT_TRANSLATE_NOOP("MainWindow", "Rain:              ")) + rainText + rainUnit},
        {{370, 20}, translated(QT_TRANSLATE_NOOP("MainWindow", "Latitude:    ")) + n(sun.latitude, 'f', 6)},
        {{370, 40}, translated(QT_TRANSLATE_NOOP("MainWindow", "Longitude: ")) + n(sun.longitude, 'f', 6)},
        {{370, 60}, translated(QT_TRANSLATE_NOOP("MainWindow", "Time Zone: ")) + n(sun.timeZone, 'g', 6)},
        {{540, 20}, translated(QT_TRANSLATE_NOOP("MainWindow", "Sun Position at this Moment:"))},
        {{560, 40}, translated(QT_TRANSLATE_NOOP("MainWindow", "Azimut:  ")) + n(sun.azimuth, 'f', 3) + translated(QT_TRANSLATE_NOOP("MainWindow", " [degree]"))},
        {{560, 60}, translated(QT_TRANSLATE_NOOP("MainWindow", "Altitude: ")) + n(sun.altitude, 'f', 3) + translated(QT_TRANSLATE_NOOP("MainWindow", " [degree]"))},
        {{780, 20}, translated(QT_TRANSLATE_NOOP("MainWindow", "Day Length: ")) + QString::fromLatin1(sun.dayLengthText)},
        {{780, 40}, translated(QT_TRANSLATE_NOOP("MainWindow", "Noontime:    ")) + QString::fromLatin1(sun.noonText)},
        {{780, 60}, translated(QT_TRANSLATE_NOOP("MainWindow", "Y2K:             ")) + n(sun.dayNumber, 'f', 2)},
    };
}

StripText solarStripText(double solarRadiation, double uvIndex)
{
    const auto translated = [](const char *text) { return QCoreApplication::translate("MainWindow", text); };
    // Goes under the rain at (130, 80). The shownFigure calls get no units, so this line does not
    // follow the chosen units.
    return {{130, 80}, translated(QT_TRANSLATE_NOOP("MainWindow", "Solar:             "))
                           + shownFigure(solarRadiation, ShownKind::SolarRadiation)
                           + translated(QT_TRANSLATE_NOOP("MainWindow", "  [W/m²]   UV: "))
                           + shownFigure(uvIndex, ShownKind::UvIndex)};
}

// Opens a fresh QPainter on the strip. informationStripImage ends its own painter before it
// returns, so its strip can be painted again. The font and pen match, so the added line looks like
// the rest.
void addSolarToStrip(QImage &strip, const StripText &text)
{
    QPainter p(&strip);
    p.setFont(QFont(QStringLiteral("Sans"), 9, QFont::Normal, false));
    p.setPen(Qt::black);
    p.drawText(text.at, text.text);
}

QImage informationStripImage(const QString &timeText, const QString &windDirectionName, double rain,
                             const SunResult &sun, const QPixmap &weatherPicture,
                             qreal devicePixelRatio, const Units &units)
{
    // A ratio of 0, a negative one or one below 1 becomes 1, giving 1000 x 100 pixels; a ratio of
    // 2 gives 2000 x 200.
    const qreal ratio = qMax(qreal(1), devicePixelRatio);
    // qCeil keeps a fractional ratio from cutting off the edge: a ratio of 1.33 gives 1330 x 133
    // pixels.
    QImage strip(qCeil(1000 * ratio), qCeil(100 * ratio), QImage::Format_ARGB32_Premultiplied);
    // With the ratio set, the painter works in logical units, so the fixed text positions land in
    // the same place at any density.
    strip.setDevicePixelRatio(ratio);
    // A new QImage holds no defined pixels; the fill makes everything the texts and picture leave
    // untouched transparent.
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    p.setFont(QFont(QStringLiteral("Sans"), 9, QFont::Normal, false));
    p.setPen(Qt::black);
    for (const StripText &t : informationStripTexts(timeText, windDirectionName, rain, sun, units))
        p.drawText(t.at, t.text);

    // Set after the texts, so these hints serve the scaling of the picture.
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The picture is scaled from its own size into an 80 x 80 logical box; starting at y -5 clips
    // its top 5 units.
    p.drawPixmap(QRect(20, -5, 80, 80), weatherPicture);
    // The painter is ended before the image leaves, so the returned image is no longer being
    // painted and addSolarToStrip can open its own painter on it.
    p.end();
    return strip;
}
