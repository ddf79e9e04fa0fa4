# Warnings for the project's own targets (never for the framework's sources).
add_library(lumvane_warnings INTERFACE)
target_compile_options(lumvane_warnings INTERFACE -Wall -Wextra)

# lumvane_target_defaults(<target>): warnings on, C++17.
function(lumvane_target_defaults target)
  target_link_libraries(${target} PRIVATE lumvane_warnings)
  target_compile_features(${target} PUBLIC cxx_std_17)
endfunction()
