#include "settings/widgetstyle.h"

#include "settings/settingslog.h"

#include <QApplication>
#include <QProxyStyle>
#include <QStyle>
#include <QStyleFactory>

namespace {

void installStyleByKey(const QString &key)
{
    if (QStyle *style = createStyle(key))
        QApplication::setStyle(style);
}

} // namespace

QStyle *createStyle(const QString &key)
{
    // The gtk2 style plugin ends the process when there is no display, so it is
    // never created here whatever a caller passes.
    QStyle *style = nullptr;
    if (key.trimmed().compare(QLatin1String("gtk2"), Qt::CaseInsensitive) != 0)
        style = QStyleFactory::create(key);
    if (!style) {
        qCDebug(lcSettings) << "style" << key << "not available, using Fusion";
        style = QStyleFactory::create(QStringLiteral("Fusion"));
    }
    return style;
}

void installStartupStyle(const QString &styleName)
{
    installStyleByKey(QStringLiteral("Plastique"));
    applyNamedStyle(styleName);
}

void applyNamedStyle(const QString &styleName)
{
    if (styleName == QLatin1String("Windows Style"))
        installStyleByKey(QStringLiteral("Windows"));
    else if (styleName == QLatin1String("Motif Style"))
        installStyleByKey(QStringLiteral("Motif"));
    else if (styleName == QLatin1String("Proxy Style"))
        QApplication::setStyle(new QProxyStyle());
    else if (styleName == QLatin1String("Plastique Style"))
        installStyleByKey(QStringLiteral("Plastique"));
}
