#pragma once

#include <QVariant>
#include <QtGlobal>

// The mouse helper only where Qt Gui is linked (the web server links Core alone).
#if defined(QT_GUI_LIB)
#include <QMouseEvent>
#include <QPoint>
#endif

// The few calls whose spelling differs between Qt 5.15 and Qt 6, so that the
// rest of the program reads the same on both.
namespace QtCompat {

// A null value of the given type: binds as SQL NULL in a column of that type.
inline QVariant nullVariant(QMetaType::Type type)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return QVariant(QMetaType(type));
#else
    return QVariant(QVariant::Type(type));
#endif
}

#if defined(QT_GUI_LIB)
// Where on the screen a mouse event happened, in whole pixels.
inline QPoint globalPoint(const QMouseEvent *event)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return event->globalPosition().toPoint();
#else
    return event->globalPos();
#endif
}
#endif

} // namespace QtCompat
