// The generator's helpers for the README's main job: a host state that selects a
// factory preset, renders of presets on their engines, levels of WAV files.
#pragma once

namespace factory {

int demoState(int argc, char** argv);
int demoWavInfo(int argc, char** argv);

} // namespace factory
