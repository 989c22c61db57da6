# cmake --install: the program, the launcher the desktop menu starts, the
# pictures the program reads, its translations and the desktop integration.
set(ORVANTA_DATA_DESTINATION ${CMAKE_INSTALL_DATADIR}/orvanta)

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

install(FILES ${CMAKE_SOURCE_DIR}/packaging/orvanta.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/org.orvanta.Orvanta.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
# udev reads lib/udev/rules.d under /usr (and /usr/local), never the multiarch libdir.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/60-orvanta.rules DESTINATION lib/udev/rules.d)

# Manual pages are shipped compressed; orvanta-launch shares the page.
find_program(ORVANTA_GZIP gzip)
if(ORVANTA_GZIP)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/packaging/orvanta.1.gz
    COMMAND ${ORVANTA_GZIP} -9nc ${CMAKE_SOURCE_DIR}/packaging/orvanta.1 > ${CMAKE_BINARY_DIR}/packaging/orvanta.1.gz
    DEPENDS ${CMAKE_SOURCE_DIR}/packaging/orvanta.1
    COMMENT "Compressing the manual page")
  add_custom_target(orvanta_manpage ALL DEPENDS ${CMAKE_BINARY_DIR}/packaging/orvanta.1.gz)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/orvanta.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/orvanta.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
          RENAME orvanta-launch.1.gz)
else()
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/orvanta.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
