/*
 * Defines the station link's logging category, whose QtInfoMsg threshold lets info, warnings and
 * above through by default.
 */
#include "stationlogging.h"

Q_LOGGING_CATEGORY(lcStation, "orvanta.station", QtInfoMsg)
