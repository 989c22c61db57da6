# The emulated station (tests/support/emulatedstation.*): a 1941:8021 device
# under umockdev for the real libusb path. The USB tests and the tool
# tools/emulated-station share it; whichever comes first defines it.
include_guard(GLOBAL)
pkg_check_modules(UMOCKDEV IMPORTED_TARGET GLOBAL umockdev-1.0)
find_program(UMOCKDEV_WRAPPER umockdev-wrapper)
if(UMOCKDEV_FOUND AND UMOCKDEV_WRAPPER)
  add_library(orvanta_emulatedstation STATIC
    ${CMAKE_SOURCE_DIR}/tests/support/emulatedstation.cpp
    ${CMAKE_SOURCE_DIR}/tests/support/emulatedstation.h)
  target_link_libraries(orvanta_emulatedstation PUBLIC orvanta_station PRIVATE PkgConfig::UMOCKDEV)
  # glib's headers (through gio) use "signals" as a plain name.
  target_compile_definitions(orvanta_emulatedstation PRIVATE QT_NO_KEYWORDS)
else()
  message(STATUS "umockdev (libumockdev-dev, umockdev) missing: the emulated USB station, its tests and tool are left out")
endif()
