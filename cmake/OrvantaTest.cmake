# orvanta_add_test(NAME tst_x SOURCES a.cpp b.cpp LIBS orvanta_station [LABELS gui]
#                  [LAUNCHER program args...])
# Builds one QtTest program, registers it with CTest and runs it offscreen in a
# scratch working directory of its own, so tests never touch each other's files.
# A launcher, when given, runs the test program (its path comes last).
function(orvanta_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS;LAUNCHER" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE Qt::Test ${T_LIBS})
  target_compile_definitions(${T_NAME} PRIVATE
    ORVANTA_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    ORVANTA_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
  set(workdir ${CMAKE_BINARY_DIR}/testwork/${T_NAME})
  file(MAKE_DIRECTORY ${workdir})
  if(T_LAUNCHER)
    add_test(NAME ${T_NAME} COMMAND ${T_LAUNCHER} $<TARGET_FILE:${T_NAME}> WORKING_DIRECTORY ${workdir})
  else()
    add_test(NAME ${T_NAME} COMMAND ${T_NAME} WORKING_DIRECTORY ${workdir})
  endif()
  set_tests_properties(${T_NAME} PROPERTIES
    # An installed copy of the pictures must not fill in for ones a test left out.
    # Nor may a test touch the user's own desktop settings (autostart).
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ORVANTA_SOURCE_DIR=${CMAKE_SOURCE_DIR};ORVANTA_DATA_DIR=${CMAKE_BINARY_DIR}/testwork/no-installed-data;XDG_CONFIG_HOME=${workdir}/config"
    TIMEOUT 300)
  if(T_LABELS)
    set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()
