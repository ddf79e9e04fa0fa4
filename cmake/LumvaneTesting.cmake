# Test, fuzz and benchmark helpers.
find_package(GTest REQUIRED)
include(GoogleTest)

# Every test runs with its own configuration and data folders below the build tree,
# so nothing ever touches the real home folder; fixtures that write files point the
# variables at a fresh temporary folder of their own (tests/common/TempFolders.h).
set(LUMVANE_TEST_HOME ${CMAKE_BINARY_DIR}/test-home)
file(MAKE_DIRECTORY ${LUMVANE_TEST_HOME}/config ${LUMVANE_TEST_HOME}/data)

# lumvane_add_gtest(<name> LABEL <subsystem> [DISPLAY] SOURCES ... [LIBS ...])
#   One GoogleTest executable, registered with CTest under the subsystem label
#   (presets, player, synth, store, engine, midi, ui, host). DISPLAY marks tests
#   that need an X server; the test command runs ctest under xvfb-run. The extra
#   label `threads` marks framework-free thread tests, `framework-threads` those that
#   need the framework; tools/test runs both kinds under ThreadSanitizer. SLOW marks
#   programs with tests of a minute or more in the sanitizer builds: CTest starts
#   them first, so that they do not run on alone at the end of a parallel run.
function(lumvane_add_gtest name)
  cmake_parse_arguments(T "DISPLAY;SLOW" "LABEL;TIMEOUT" "SOURCES;LIBS;EXTRA_LABELS" ${ARGN})
  if(NOT T_LABEL)
    message(FATAL_ERROR "lumvane_add_gtest(${name}): LABEL is required")
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_executable(${name} ${T_SOURCES})
  lumvane_target_defaults(${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${T_LIBS} lumvane_test_common GTest::gtest GTest::gtest_main)
  set(labels ${T_LABEL} ${T_EXTRA_LABELS})
  if(T_DISPLAY)
    list(APPEND labels display)
  endif()
  # The thread tests of each kind are built together by lumvane_threads_tests and
  # lumvane_framework_threads_tests: the ThreadSanitizer runs build only those.
  foreach(kind threads framework-threads)
    if(kind IN_LIST labels)
      string(REPLACE "-" "_" group "lumvane_${kind}_tests")
      if(NOT TARGET ${group})
        add_custom_target(${group})
      endif()
      add_dependencies(${group} ${name})
    endif()
  endforeach()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT ${T_TIMEOUT})
  # List-valued properties (several labels, several variables) do not survive
  # the discovery script's argument passing: set them from a second include
  # file that CTest reads after the discovered test list.
  set(environment
    "XDG_CONFIG_HOME=${LUMVANE_TEST_HOME}/config"
    "XDG_DATA_HOME=${LUMVANE_TEST_HOME}/data"
    "LUMVANE_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
    "LUMVANE_BINARY_DIR=${PROJECT_BINARY_DIR}")
  set(cost "")
  if(T_SLOW)
    set(cost " COST 1000")
  endif()
  set(properties_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake")
  file(WRITE "${properties_file}"
    "foreach(test IN LISTS ${name}_TESTS)\n"
    "  set_tests_properties(\"\${test}\" PROPERTIES LABELS \"${labels}\" ENVIRONMENT \"${environment}\"${cost})\n"
    "endforeach()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${properties_file}")
endfunction()

# lumvane_add_fuzzer(<name> SOURCES ... [LIBS ...])
#   A libFuzzer target, built only with LUMVANE_FUZZ into <build>/fuzz/. tools/test
#   runs each briefly, seeded from tests/fuzz-corpus/<name>/ when that folder exists.
function(lumvane_add_fuzzer name)
  if(NOT LUMVANE_FUZZ)
    return()
  endif()
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${F_SOURCES})
  lumvane_target_defaults(${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${F_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
endfunction()
