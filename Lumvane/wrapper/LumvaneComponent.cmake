# lumvane_add_au_component(<target> PROCESSOR <library> [OUTPUT_NAME <name>])
#   Builds the audio-unit component shared library <name>.so (default: the
#   target name) from the wrapper and a library that defines
#   createPluginFilter() and sParamNames. It exports JuceDemoAUEntry,
#   JuceDemoAUViewEntry, LumvaneRunLoopPump and LumvaneUseHostMidiPorts and
#   nothing else; the framework and the processor stay inside it.
#   Other folders may include this file before the wrapper's own folder is added.
include_guard(GLOBAL)

function(lumvane_add_au_component target)
  cmake_parse_arguments(C "" "PROCESSOR;OUTPUT_NAME" "" ${ARGN})
  if(NOT C_PROCESSOR)
    message(FATAL_ERROR "lumvane_add_au_component(${target}): PROCESSOR is required")
  endif()
  if(NOT C_OUTPUT_NAME)
    set(C_OUTPUT_NAME ${target})
  endif()
  add_library(${target} SHARED)
  lumvane_target_defaults(${target})
  target_link_libraries(${target} PRIVATE lumvane_wrapper ${C_PROCESSOR})
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    OUTPUT_NAME ${C_OUTPUT_NAME}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_link_options(${target} PRIVATE -Wl,--exclude-libs,ALL)
  if(NOT LUMVANE_SANITIZE)
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()
