#pragma once

#include <QString>

// One line per event on standard error, as journald and a terminal want it:
// the program name, then the text. Never given a key or a password.
void netLog(const QString &line);
