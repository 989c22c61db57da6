/*
 * Defines the lcPanel logging category that panellog.h declares for the panel code.
 */
#include "panel/panellog.h"

// With QtInfoMsg as the default threshold, info and above are shown and debug output stays off.
Q_LOGGING_CATEGORY(lcPanel, "orvanta.panel", QtInfoMsg)
