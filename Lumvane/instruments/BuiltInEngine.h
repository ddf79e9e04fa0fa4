// What the two slots of the built-in engine (instruments 4 and 5) share: the store
// identity each gives its engine, and the ending of that engine.
#pragma once

#include "QuenvarPresets/PluginSpecific.h"
#include "engine/pellixLib.h"

#include <memory>

namespace instruments {

// Bank files of both built-in instruments carry the same codes and chunk name;
// only their root folders (and the registry keys of another platform) differ.
constexpr const char* kPellixFirstChunkName = "PELLIX";
constexpr int kPellixFileCreator = MakeFourCharCode('Q', 'p', 'e', 'l');
constexpr int kPellixFileTypeBank = MakeFourCharCode('M', 'p', 'e', 'l');
constexpr const char* kPellixExportExtension = ".pellixbank";
constexpr const char* kPellixFileTypeFilter = "Pellix Preset File (*.pellixbank)|*.pellixbank||";

constexpr const char* kHalcynRoot = "Quenvar:Brimvale:Halcyn";
constexpr const char* kHalcynRegistryKey = "Software\\Quenvar\\Brimvale\\Halcyn";
constexpr const char* kVantorRoot = "Quenvar:Brimvale:Vantor";
constexpr const char* kVantorRegistryKey = "Software\\Quenvar\\Brimvale\\Vantor";

// The identity of one built-in instrument's bank store below Application Support.
std::unique_ptr<PluginSpecific> makePellixIdentity(const char* root, const char* registryKey);

// Closes `engine` (effClose with the engine itself) and deletes it; nothing when null.
void closePellixEngine(std::unique_ptr<pellixLib>& engine);

} // namespace instruments
