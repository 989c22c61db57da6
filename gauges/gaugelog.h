#pragma once

#include <QLoggingCategory>

// Diagnostics of the gauge widgets (missing pictures); debug level, silent unless enabled
// (QT_LOGGING_RULES="orvanta.gauges.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcGauges)
