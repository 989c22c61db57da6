# cpack -G DEB: two Debian packages of what cmake/Install.cmake installs,
# one a component: orvanta (the desktop program) and orvanta-server.
# Build it with scripts/package, which configures with the /usr prefix the
# program's compiled-in data directory must match, and with Debian's
# hardening flags (dpkg-buildflags).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvanta)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Orvanta")
set(CPACK_PACKAGE_CONTACT "Orvanta developers <orvanta@meteo.orvanta.net>")
# Each package's description starts with its own summary line, so the
# common summary CPack would put before both is left at CPack's default
# (which it does not add).
set(ORVANTA_DESKTOP_SUMMARY "monitor for USB home weather stations")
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

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL desktop server)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_DESKTOP_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_SERVER_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_DESKTOP_PACKAGE_NAME orvanta)
set(CPACK_DEBIAN_SERVER_PACKAGE_NAME orvanta-server)
set(CPACK_DEBIAN_DESKTOP_DESCRIPTION "${ORVANTA_DESKTOP_SUMMARY}\n${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_SERVER_DESCRIPTION "web server that Orvanta weather stations upload to
orvanta-server takes the readings Orvanta desktop monitors (and Weather
Underground uploaders) send, stores them in SQLite or PostgreSQL once each,
and serves them back as JSON and pages. An upload is answered only after
it is committed. Several instances may serve one PostgreSQL database
behind nginx. Ships a hardened systemd service and an nginx example.")
set(CPACK_DEBIAN_SERVER_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://meteo.orvanta.net/")
# Libraries come from dpkg-shlibdeps when it is there; what is loaded at run
# time (style plugins, fonts) is named by hand.
# Qt 6 has no build of the Motif and Plastique styles: the program offers the
# styles that exist there.
if(QT_VERSION_MAJOR EQUAL 6)
  set(ORVANTA_RUNTIME_EXTRAS "fonts-liberation, fonts-dejavu-core")
  set(ORVANTA_QT_SQLITE "libqt6sql6-sqlite")
  set(ORVANTA_QT_PSQL "libqt6sql6-psql")
  set(ORVANTA_QT_L10N "qt6-translations-l10n")
else()
  set(ORVANTA_RUNTIME_EXTRAS "qt5-style-plugins, fonts-liberation, fonts-dejavu-core")
  set(ORVANTA_QT_SQLITE "libqt5sql5-sqlite")
  set(ORVANTA_QT_PSQL "libqt5sql5-psql")
  set(ORVANTA_QT_L10N "qttranslations5-l10n")
endif()
find_program(ORVANTA_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(ORVANTA_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_DESKTOP_PACKAGE_DEPENDS "${ORVANTA_RUNTIME_EXTRAS}")
  # The SQLite driver is a plugin Qt loads at run time.
  set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "${ORVANTA_QT_SQLITE}")
else()
  if(QT_VERSION_MAJOR EQUAL 6)
    set(CPACK_DEBIAN_DESKTOP_PACKAGE_DEPENDS
        "libqt6widgets6 (>= 6.4), libqt6network6 (>= 6.4), libqt6gui6 (>= 6.4), libqt6core6 (>= 6.4), libqt6charts6 (>= 6.4), libqt6concurrent6 (>= 6.4), libusb-1.0-0, ${ORVANTA_RUNTIME_EXTRAS}")
    set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "libqt6core6 (>= 6.4), libqt6sql6 (>= 6.4), ${ORVANTA_QT_SQLITE}")
  else()
    set(CPACK_DEBIAN_DESKTOP_PACKAGE_DEPENDS
        "libqt5widgets5 (>= 5.15), libqt5network5 (>= 5.15), libqt5gui5 (>= 5.15), libqt5core5a (>= 5.15), libqt5charts5 (>= 5.15), libqt5concurrent5 (>= 5.15), libusb-1.0-0, ${ORVANTA_RUNTIME_EXTRAS}")
    set(CPACK_DEBIAN_SERVER_PACKAGE_DEPENDS "libqt5core5a (>= 5.15), libqt5sql5 (>= 5.15), ${ORVANTA_QT_SQLITE}")
  endif()
endif()
# xdg-utils opens the station page and the guide in the desktop's browser;
# Qt's own Slovak texts for the standard dialogs.
set(CPACK_DEBIAN_DESKTOP_PACKAGE_RECOMMENDS "xdg-utils, ${ORVANTA_QT_L10N}")
# PostgreSQL for several instances, nginx in front of them.
set(CPACK_DEBIAN_SERVER_PACKAGE_SUGGESTS "${ORVANTA_QT_PSQL}, postgresql, nginx")
set(CPACK_DEBIAN_DESKTOP_PACKAGE_CONTROL_EXTRA
    ${CMAKE_SOURCE_DIR}/packaging/debian/postinst
    ${CMAKE_SOURCE_DIR}/packaging/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

include(CPack)
