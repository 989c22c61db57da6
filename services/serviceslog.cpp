/*
 * Defines the services logging category, showing warnings and above by default.
 */
#include "services/serviceslog.h"

Q_LOGGING_CATEGORY(lcServices, "orvanta.services", QtWarningMsg)
