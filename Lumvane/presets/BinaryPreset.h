// The factory preset list built into the player: one player file frame whose
// document is a "PresetList" of "Preset" elements.
#pragma once

namespace BinaryPreset {
extern const char* factory_presets;
extern const int factory_presetsSize;
} // namespace BinaryPreset
