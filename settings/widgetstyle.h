#pragma once

#include <QString>

class QStyle;

// Widget styles by the names the settings offer ("Gtk+ Style", "Windows Style",
// "Motif Style", "Proxy Style", "Plastique Style").

// At start-up: Plastique as the base look, then the named style on top of it.
void installStartupStyle(const QString &styleName);

// Installs the named style application-wide. "Gtk+ Style" and unknown names
// leave the style in force; a style whose plugin is missing falls back to
// Fusion.
void applyNamedStyle(const QString &styleName);

// A new style for a QStyleFactory key ("Windows", "Motif", "Plastique", ...),
// or Fusion when no such style is installed. Never the gtk2 style, which ends
// the process when there is no display. The caller owns the result.
QStyle *createStyle(const QString &key);
