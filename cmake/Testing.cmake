find_package(GTest REQUIRED)
include(GoogleTest)

# Headless by default: no test may need a display, a sound card or a person at a message box.
set(HALVEX_TEST_ENV
  "SDL_VIDEODRIVER=offscreen"
  "SDL_AUDIODRIVER=dummy"
  "HALVEX_HEADLESS=1"
  "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tools/lsan.supp:print_suppressions=0"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
)

# halvex_gtest(<name> SOURCES ... LIBS ... [ENV ...])
function(halvex_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE halvex_options ${T_LIBS} GTest::gmock GTest::gtest_main)
  # The environment goes through env(1) as the test's launcher: a list handed to
  # gtest_discover_tests' PROPERTIES loses every entry after the first. Later entries win, so a
  # suite's own ENV overrides the defaults.
  set_target_properties(${name} PROPERTIES
    CROSSCOMPILING_EMULATOR "/usr/bin/env;${HALVEX_TEST_ENV};${T_ENV}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
endfunction()
