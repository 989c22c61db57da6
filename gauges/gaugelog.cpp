/*
 * Defines the gauges' logging category, with debug messages off by default.
 */
#include "gauges/gaugelog.h"

Q_LOGGING_CATEGORY(lcGauges, "orvanta.gauges", QtInfoMsg)
