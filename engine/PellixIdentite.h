// Store identity of the built-in engine's banks. Every bank store of the engine carries
// the same file codes, chunk name and export data; only its root folder and the
// registry key of another platform differ.
#pragma once

#include "QuenvarPresets/PluginSpecific.h"

#include <memory>

constexpr const char* kPellixFirstChunkName = "PELLIX";
constexpr int kPellixFileCreator = MakeFourCharCode('Q', 'p', 'e', 'l');
constexpr int kPellixFileTypeBank = MakeFourCharCode('M', 'p', 'e', 'l');
constexpr const char* kPellixExportExtension = ".pellixbank";
constexpr const char* kPellixFileTypeFilter = "Pellix Preset File (*.pellixbank)|*.pellixbank||";

// The identity of one bank store below Application Support, rooted at `root`
// ("Quenvar:Brimvale:Vantor" and the like).
std::unique_ptr<PluginSpecific> MakePellixIdentity(const char* root, const char* registryKey);
