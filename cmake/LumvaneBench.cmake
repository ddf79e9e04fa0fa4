# Google Benchmark programs, one folder per subsystem under bench/; built with
# -DLUMVANE_BENCH=ON into <build>/bench/ and run by tools/bench.
find_package(benchmark REQUIRED)

# lumvane_add_bench(<name> SOURCES ... [LIBS ...])
function(lumvane_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  lumvane_target_defaults(${name})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark benchmark::benchmark_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()
