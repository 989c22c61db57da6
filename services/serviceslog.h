#pragma once

#include <QLoggingCategory>

// The weather networks' diagnostics: the network and the host, never an
// address with its query, a key or a passcode.
Q_DECLARE_LOGGING_CATEGORY(lcServices)
