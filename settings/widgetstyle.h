#pragma once

#include <QString>

class QStyle;

// Widget styles by the names the settings offer ("Gtk+ Style", "Windows Style",
// "Motif Style", "Proxy Style", "Plastique Style"). "Gtk+ Style", the default,
// stands for the desktop's own style: the one the program started with (what
// Qt took from the desktop, or -style), with the desktop's colours, dark ones
// included.

// The key of the desktop's own style, noted the first time any function here
// runs (the program calls installStartupStyle before it sets any style).
QString desktopStyleKey();

// At start-up: the named style; "Gtk+ Style" and names not in the list keep
// the desktop's own.
void installStartupStyle(const QString &styleName);

// Installs the named style application-wide: "Gtk+ Style" goes back to the
// desktop's own; unknown names leave the style in force; a style whose plugin
// is missing falls back to Fusion.
void applyNamedStyle(const QString &styleName);

// Whether the named style can be had here, so the settings offer it: the
// desktop's own and the proxy style always, the others when a style for their
// factory key is installed (Qt 6 has no Motif or Plastique). Unknown names are not.
bool isStyleAvailable(const QString &styleName);

// A new style for a QStyleFactory key ("Windows", "Motif", "Plastique", ...),
// or Fusion when no such style is installed. Never the gtk2 style, which ends
// the process when there is no display. The caller owns the result.
QStyle *createStyle(const QString &key);
