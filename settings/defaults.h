#pragma once

// Built-in defaults that more than one part of the program needs. Each can be
// changed by the user in the settings; these are only the starting values.
namespace Defaults {

// The project's web server: "host" or "host:port" (port 80 when none is given).
inline constexpr const char *serverHost = "meteo.orvanta.net";

// Access code sent with every upload.
inline constexpr const char *accessCode = "tqlemin";

// The world weather summary picture shown on the panel's third page.
inline constexpr const char *webPictureUrl = "http://news.orvanta.net/import/world_summary_today.gif";

} // namespace Defaults
