# Included by the tests that load the bundles of tests/bundles (whose folder may be
# added after theirs).
include_guard(GLOBAL)

# lumvane_use_test_bundles(<test>): the test sees the bundle paths as
# PROBE_BUNDLE, NULL_ENGINE_BUNDLE and NO_ENTRY_BUNDLE and is built after them.
function(lumvane_use_test_bundles test)
  add_dependencies(${test} lumvane_test_probe_bundle lumvane_test_null_bundle lumvane_test_noentry_bundle)
  target_compile_definitions(${test} PRIVATE
    PROBE_BUNDLE="$<TARGET_FILE:lumvane_test_probe_bundle>"
    NULL_ENGINE_BUNDLE="$<TARGET_FILE:lumvane_test_null_bundle>"
    NO_ENTRY_BUNDLE="$<TARGET_FILE:lumvane_test_noentry_bundle>")
  target_include_directories(${test} PRIVATE ${PROJECT_SOURCE_DIR}/tests/bundles)
  target_link_libraries(${test} PRIVATE ${CMAKE_DL_LIBS})
endfunction()
