/*
 * Defines the common code's log category, showing warnings and worse by default.
 */
#include "common/commonlog.h"

Q_LOGGING_CATEGORY(lcCommon, "orvanta.common", QtWarningMsg)
