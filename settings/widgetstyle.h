#pragma once

#include <QString>

// Widget styles by the names the settings offer ("Gtk+ Style", "Windows Style",
// "Motif Style", "Proxy Style", "Plastique Style").

// At start-up: Plastique as the base look, then the named style on top of it.
void installStartupStyle(const QString &styleName);

// Installs the named style application-wide. "Gtk+ Style" and unknown names
// leave the style in force; a style whose plugin is missing falls back to
// Fusion.
void applyNamedStyle(const QString &styleName);
