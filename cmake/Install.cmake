# cmake --install: the program, the launcher the desktop menu starts, the
# pictures the program reads, its translations and the desktop integration
# (component "desktop", the orvanta package); and the web server with its
# service, nginx example and manual page (component "server", the
# orvanta-server package). A plain cmake --install installs both.
set(ORVANTA_DATA_DESTINATION ${CMAKE_INSTALL_DATADIR}/orvanta)
set(CMAKE_INSTALL_DEFAULT_COMPONENT_NAME desktop)

install(TARGETS orvanta RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

configure_file(${CMAKE_SOURCE_DIR}/packaging/orvanta-launch.in
               ${CMAKE_BINARY_DIR}/packaging/orvanta-launch @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/packaging/orvanta-launch DESTINATION ${CMAKE_INSTALL_BINDIR})

# Only what the program loads: the application icons go to the icon theme below.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/obr ${CMAKE_SOURCE_DIR}/images
        DESTINATION ${ORVANTA_DATA_DESTINATION}
        FILES_MATCHING PATTERN "*.png" PATTERN "*.jpg"
        PATTERN "orvanta*.png" EXCLUDE)
install(FILES ${ORVANTA_QM_FILES} DESTINATION ${ORVANTA_DATA_DESTINATION}/translations)

foreach(size 16 32 48 64 128)
  install(FILES ${CMAKE_SOURCE_DIR}/obr/icon/orvanta-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME orvanta.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/images/orvanta.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
install(FILES ${CMAKE_SOURCE_DIR}/images/orvanta.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# Named after the program's AppStream id, as software centres expect.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/org.orvanta.Orvanta.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/org.orvanta.Orvanta.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# udev reads lib/udev/rules.d under /usr (and /usr/local), never the multiarch libdir.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/60-orvanta.rules DESTINATION lib/udev/rules.d)

# The licence terms (machine-readable) and the history of releases.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/debian/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/orvanta)

# Manual pages and the changelog are shipped compressed (gzip -n: the same
# bytes at every build).
find_program(ORVANTA_GZIP gzip)
set(ORVANTA_COMPRESSED)
foreach(item orvanta.1 orvanta-launch.1 debian/changelog)
  get_filename_component(name ${item} NAME)
  set(out ${CMAKE_BINARY_DIR}/packaging/${name}.gz)
  if(ORVANTA_GZIP)
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
      COMMAND ${ORVANTA_GZIP} -9nc ${CMAKE_SOURCE_DIR}/packaging/${item} > ${out}
      DEPENDS ${CMAKE_SOURCE_DIR}/packaging/${item}
      COMMENT "Compressing ${item}")
    list(APPEND ORVANTA_COMPRESSED ${out})
  endif()
endforeach()
if(ORVANTA_GZIP)
  add_custom_target(orvanta_manpage ALL DEPENDS ${ORVANTA_COMPRESSED})
  install(FILES ${CMAKE_BINARY_DIR}/packaging/orvanta.1.gz ${CMAKE_BINARY_DIR}/packaging/orvanta-launch.1.gz
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/orvanta)
else()
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/orvanta.1 ${CMAKE_SOURCE_DIR}/packaging/orvanta-launch.1
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/debian/changelog DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/orvanta)
endif()

# ---- orvanta-server
set(ORVANTA_SERVER_DOC ${CMAKE_INSTALL_DATADIR}/doc/orvanta-server)
install(TARGETS orvanta-server RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT server)
# Debian 12 keeps the units of packages in /lib/systemd/system; with the
# /usr prefix that is ../lib from it.
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(ORVANTA_SYSTEMD_UNIT_DIR ../lib/systemd/system)
else()
  set(ORVANTA_SYSTEMD_UNIT_DIR lib/systemd/system)
endif()
install(FILES ${CMAKE_SOURCE_DIR}/packaging/server/orvanta-server.service
        DESTINATION ${ORVANTA_SYSTEMD_UNIT_DIR} COMPONENT server)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/server/nginx-orvanta-server.conf
        DESTINATION ${ORVANTA_SERVER_DOC}/examples COMPONENT server)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/debian/copyright DESTINATION ${ORVANTA_SERVER_DOC} COMPONENT server)
if(ORVANTA_GZIP)
  set(out ${CMAKE_BINARY_DIR}/packaging/orvanta-server.1.gz)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
    COMMAND ${ORVANTA_GZIP} -9nc ${CMAKE_SOURCE_DIR}/packaging/server/orvanta-server.1 > ${out}
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/server/orvanta-server.1
    COMMENT "Compressing orvanta-server.1")
  add_custom_target(orvanta_server_manpage ALL DEPENDS ${out})
  install(FILES ${out} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT server)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/changelog.gz DESTINATION ${ORVANTA_SERVER_DOC} COMPONENT server)
else()
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/server/orvanta-server.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          COMPONENT server)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/debian/changelog DESTINATION ${ORVANTA_SERVER_DOC} COMPONENT server)
endif()
