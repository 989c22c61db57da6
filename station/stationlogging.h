#pragma once

#include <QLoggingCategory>

// Debug-level diagnostics of the station link, silent unless enabled with
// QT_LOGGING_RULES="orvanta.station.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcStation)
