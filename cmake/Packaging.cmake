# cpack -G DEB: a Debian package of what cmake/Install.cmake installs.
# Build it with scripts/package, which configures with the /usr prefix the
# program's compiled-in data directory must match, and with Debian's
# hardening flags (dpkg-buildflags).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvanta)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Orvanta")
set(CPACK_PACKAGE_CONTACT "Orvanta developers <orvanta@meteo.orvanta.net>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "monitor for USB home weather stations")
set(CPACK_PACKAGE_DESCRIPTION
"Orvanta reads a home weather station attached by USB (the 1941:8021 kind)
on a timer and shows indoor and outdoor temperature, humidity, pressure,
wind and rain on eight painted gauges, in a tray icon and on a small
translucent panel on the desktop. It picks a weather picture from the
readings and the sun's position, keeps hourly logs and can send the
readings to the project's web server. A demo mode runs without a station.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY orvanta)
# The package installs exactly where the program looks for its pictures.
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://meteo.orvanta.net/")
# Libraries come from dpkg-shlibdeps when it is there; what is loaded at run
# time (style plugins, fonts) is named by hand.
set(ORVANTA_RUNTIME_EXTRAS "qt5-style-plugins, fonts-liberation, fonts-dejavu-core")
find_program(ORVANTA_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(ORVANTA_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "${ORVANTA_RUNTIME_EXTRAS}")
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS
      "libqt5widgets5 (>= 5.15), libqt5network5 (>= 5.15), libqt5gui5 (>= 5.15), libqt5core5a (>= 5.15), libqt5charts5 (>= 5.15), libqt5concurrent5 (>= 5.15), libusb-1.0-0, ${ORVANTA_RUNTIME_EXTRAS}")
endif()
# xdg-utils opens the station page and the guide in the desktop's browser;
# Qt's own Slovak texts for the standard dialogs.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, qttranslations5-l10n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${CMAKE_SOURCE_DIR}/packaging/debian/postinst
    ${CMAKE_SOURCE_DIR}/packaging/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
