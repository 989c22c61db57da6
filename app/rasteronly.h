#pragma once

#include <QByteArray>
#include <QtGlobal>

// Everything this program shows is painted in memory (the raster engine);
// nothing draws with OpenGL. Qt's X11 plugin still sets up GLX at start, and
// with Mesa that loads the graphics driver and LLVM into the process: about
// 50 MB of resident memory for a monitor that never uses them. Call before the
// application object is made; a value set in the environment is left as it is.
inline void skipOpenGlSetup()
{
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", QByteArrayLiteral("none"));
}
