// The factory preset list built into the player: one player file frame whose
// document is a "PresetList" of the factory presets. The generator in
// tools/factory makes it from the table of sound designs.
#pragma once

namespace BinaryPreset {
extern const char* factory_presets;
extern const int factory_presetsSize;
} // namespace BinaryPreset
