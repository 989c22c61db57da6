#pragma once

#include <QLoggingCategory>

// Debug-level diagnostics of the sky folder; silent unless enabled with
// QT_LOGGING_RULES="orvanta.sky.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcSky)
