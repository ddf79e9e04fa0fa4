# The framework, built once as a static library with the project's configuration.
# Targets link `lumvane_juce` and include the module headers directly
# (<juce_gui_basics/juce_gui_basics.h>).
find_package(JUCE CONFIG REQUIRED)
find_package(PkgConfig REQUIRED)

add_library(lumvane_juce STATIC)
target_link_libraries(lumvane_juce
  PRIVATE
    juce::juce_core
    juce::juce_events
    juce::juce_data_structures
    juce::juce_graphics
    juce::juce_gui_basics
    juce::juce_gui_extra
    juce::juce_audio_basics
    juce::juce_audio_devices
  PUBLIC
    juce::juce_recommended_config_flags)
target_compile_definitions(lumvane_juce PUBLIC
  JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
  JUCE_MODAL_LOOPS_PERMITTED=1
  JUCE_WEB_BROWSER=0
  JUCE_USE_CURL=0
  JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_REPORT_APP_USAGE=0
  JUCE_STRICT_REFCOUNTEDPOINTER=1
  JUCE_JACK=0
  JUCE_ALSA=1)
set_target_properties(lumvane_juce PROPERTIES
  POSITION_INDEPENDENT_CODE ON
  VISIBILITY_INLINES_HIDDEN ON
  C_VISIBILITY_PRESET hidden
  CXX_VISIBILITY_PRESET hidden)
# Consumers see the modules' include folders and definitions, not their sources.
target_include_directories(lumvane_juce INTERFACE
  $<TARGET_PROPERTY:lumvane_juce,INCLUDE_DIRECTORIES>)
target_compile_definitions(lumvane_juce INTERFACE
  $<TARGET_PROPERTY:lumvane_juce,COMPILE_DEFINITIONS>)
# Debian's framework uses the system zlib, libpng and libjpeg.
pkg_check_modules(LUMVANE_X11 REQUIRED IMPORTED_TARGET x11 xext xinerama xrandr xcursor freetype2 fontconfig alsa)
target_link_libraries(lumvane_juce PUBLIC png z jpeg PkgConfig::LUMVANE_X11 pthread dl rt)
