#pragma once

#include <QLoggingCategory>

// Diagnostics of the desktop panel; debug level, silent unless enabled
// (QT_LOGGING_RULES="orvanta.panel.debug=true").
Q_DECLARE_LOGGING_CATEGORY(lcPanel)
