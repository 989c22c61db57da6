#include "settings/widgetstyle.h"

#include "settings/settingslog.h"

#include <QApplication>
#include <QGuiApplication>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>

namespace {

bool isGtk2(const QString &key)
{
    return key.trimmed().compare(QLatin1String("gtk2"), Qt::CaseInsensitive) == 0;
}

// The factory key behind a name the settings offer, or empty for the two
// that need none (the desktop's own, the proxy style) and unknown names.
QString factoryKeyOf(const QString &styleName)
{
    if (styleName == QLatin1String("Windows Style"))
        return QStringLiteral("Windows");
    if (styleName == QLatin1String("Motif Style"))
        return QStringLiteral("Motif");
    if (styleName == QLatin1String("Plastique Style"))
        return QStringLiteral("Plastique");
    return QString();
}

void installStyleByKey(const QString &key)
{
    if (QStyle *style = createStyle(key))
        QApplication::setStyle(style);
}

void installDesktopStyle()
{
    const QString key = desktopStyleKey();
    if (QApplication::style()->objectName().compare(key, Qt::CaseInsensitive) == 0)
        return;
    // The gtk2 style was the desktop's only if Qt made it at start, on a
    // display; made again on the same display it is safe. Anywhere else it
    // would end the process, and Fusion stands in.
    QStyle *style = nullptr;
    if (isGtk2(key) && QGuiApplication::platformName() == QLatin1String("xcb"))
        style = QStyleFactory::create(key);
    if (!style)
        style = createStyle(key);
    if (style)
        QApplication::setStyle(style);
}

} // namespace

QString desktopStyleKey()
{
    static const QString key = QApplication::style() ? QApplication::style()->objectName() : QString();
    return key;
}

QStyle *createStyle(const QString &key)
{
    // The gtk2 style plugin ends the process when there is no display, so it is
    // never created here whatever a caller passes.
    QStyle *style = nullptr;
    if (!isGtk2(key))
        style = QStyleFactory::create(key);
    if (!style) {
        qCDebug(lcSettings) << "style" << key << "not available, using Fusion";
        style = QStyleFactory::create(QStringLiteral("Fusion"));
    }
    return style;
}

bool isStyleAvailable(const QString &styleName)
{
    if (styleName == QLatin1String("Gtk+ Style") || styleName == QLatin1String("Proxy Style"))
        return true;
    const QString key = factoryKeyOf(styleName);
    return !key.isEmpty() && QStyleFactory::keys().contains(key, Qt::CaseInsensitive);
}

void installStartupStyle(const QString &styleName)
{
    desktopStyleKey();
    applyNamedStyle(styleName);
}

void applyNamedStyle(const QString &styleName)
{
    desktopStyleKey();
    if (styleName == QLatin1String("Gtk+ Style"))
        installDesktopStyle();
    else if (styleName == QLatin1String("Proxy Style"))
        QApplication::setStyle(new QProxyStyle());
    else if (const QString key = factoryKeyOf(styleName); !key.isEmpty())
        installStyleByKey(key);
}
