/*
 * Registers the archive's log category; debug messages stay hidden unless enabled.
 */
#include "archivelog.h"

Q_LOGGING_CATEGORY(lcArchive, "orvanta.archive", QtInfoMsg)
