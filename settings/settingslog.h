#pragma once

#include <QLoggingCategory>

// Diagnostics of the settings folder; debug level, silent unless enabled with
// QT_LOGGING_RULES="orvanta.settings.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcSettings)
