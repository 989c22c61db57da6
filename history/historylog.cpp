/*
 * Defines the lcHistory category; info and above are enabled by default.
 */
#include "history/historylog.h"

Q_LOGGING_CATEGORY(lcHistory, "orvanta.history", QtInfoMsg)
