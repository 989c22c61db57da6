#pragma once

// Qt Charts keeps its classes in the QtCharts namespace on Qt 5 and in Qt's
// own (the global one here) on Qt 6, where its namespace macros are gone.
// The history code declares and uses them through these macros on both.
#include <QtCharts/qchartglobal.h>

#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
#  ifndef QT_CHARTS_BEGIN_NAMESPACE
#    define QT_CHARTS_BEGIN_NAMESPACE QT_BEGIN_NAMESPACE
#    define QT_CHARTS_END_NAMESPACE QT_END_NAMESPACE
#    define QT_CHARTS_USE_NAMESPACE
#  endif
#endif
