#pragma once

#include <QString>

// The program reads its pictures (obr/, images/) relative to the working
// directory, as it always has; a working directory without them falls back to
// the installed copies, so the program started from the desktop menu in a
// directory of its own still shows every picture.

// The directory the pictures are installed in: $ORVANTA_DATA_DIR when set,
// otherwise the data directory chosen when the program was built.
QString installedDataDir();

// relativePath itself when it exists in the working directory (or is absolute,
// or empty); otherwise the installed file when that exists; otherwise
// relativePath unchanged, which then loads as nothing.
QString dataFile(const QString &relativePath);
