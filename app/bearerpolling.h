#pragma once

#include <QByteArray>
#include <QtGlobal>

// Qt 5's network bearer plugins rescan the network interfaces every ten
// seconds for as long as a network manager lives. This program needs no
// bearer management (it only makes plain requests), and a monitor left idle
// for months should not wake for it. Call before the application object is
// made; a value set in the environment is left as it is. (Qt takes the
// milliseconds between scans from here; a negative value would stop them
// too, but with a warning at every start, so the longest interval it takes,
// 24 days, stands in for never.)
inline void stopBearerPolling()
{
    if (!qEnvironmentVariableIsSet("QT_BEARER_POLL_TIMEOUT"))
        qputenv("QT_BEARER_POLL_TIMEOUT", QByteArrayLiteral("2147483647"));
}
