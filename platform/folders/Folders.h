// Where the player and the engine stores keep their files on Linux.
//
//   Library folder              $XDG_CONFIG_HOME  (default ~/.config)
//     player folder             <Library>/Quenvar/Brimvale
//   Application Support folder  $XDG_DATA_HOME    (default ~/.local/share)
//     product folder            <Application Support>/Quenvar/Brimvale
//
// Every function reads the environment at the moment it is called, so tests can
// point the variables at a temporary folder. Relative or empty values are ignored
// (as the XDG rules require) and fall back to the defaults under $HOME. Paths are
// returned without a trailing slash; nothing is created.
#pragma once

#include <string>

namespace platform::folders {

// The machine's Library folder: $XDG_CONFIG_HOME or $HOME/.config.
std::string libraryFolder();

// The player's own folder: <Library>/Quenvar/Brimvale.
std::string playerFolder();

// The machine's Application Support folder: $XDG_DATA_HOME or $HOME/.local/share.
// Colon paths of the bank store (":Quenvar:Brimvale:Halcyn:save") resolve below it.
std::string applicationSupportFolder();

// The product folder: <Application Support>/Quenvar/Brimvale (engine bundles).
std::string productFolder();

// The home folder: $HOME, else the password database entry, else "/tmp".
std::string homeFolder();

// Creates `path` and any missing parents (mode 0755 under the umask).
// True when it exists as a directory afterwards.
bool createFolders(const std::string& path);

} // namespace platform::folders
