// What the two slots of the built-in engine (instruments 4 and 5) share: the roots and
// registry keys of their bank stores, and the ending of their engine.
#pragma once

#include "engine/PellixIdentite.h"
#include "engine/pellixLib.h"

#include <memory>

namespace instruments {

constexpr const char* kHalcynRoot = "Quenvar:Brimvale:Halcyn";
constexpr const char* kHalcynRegistryKey = "Software\\Quenvar\\Brimvale\\Halcyn";
constexpr const char* kVantorRoot = "Quenvar:Brimvale:Vantor";
constexpr const char* kVantorRegistryKey = "Software\\Quenvar\\Brimvale\\Vantor";

// Closes `engine` (effClose with the engine itself) and deletes it; nothing when null.
void closePellixEngine(std::unique_ptr<pellixLib>& engine);

} // namespace instruments
