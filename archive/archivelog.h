#pragma once

#include <QLoggingCategory>

// Diagnostics of the archive: warnings (a file set aside) show, the rest is
// silent unless enabled with QT_LOGGING_RULES="orvanta.archive.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcArchive)
