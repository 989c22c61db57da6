#pragma once

#include <QLoggingCategory>

// Diagnostics of the History window and the charts; debug level, silent
// unless enabled (QT_LOGGING_RULES="orvanta.history.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcHistory)
