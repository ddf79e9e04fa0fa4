// Measuring the presets of a library on the real engines: the level that brings
// the held chord to the loudness target without peaks above the ceiling, the
// cost class, and the figures of the listening sheet.
#pragma once

#include "tools/factory/FactoryLibrary.h"
#include "tools/factory/FactoryRender.h"

#include <string>
#include <vector>

namespace factory {

// The cost class 1..5 of a share of one core spent on the held chord.
int costClass(double load);

// Measures preset `p` on `box` (the engine of its instrument on the written
// stores). With a `wavFolder`, the final chord render is written there as WAV.
SMeasure measurePreset(CEngineBox& box, const SFactoryPreset& p, const std::string& wavFolder = {});

// Measures the presets at `indexes` in `jobs` processes; `dataFolder` holds the
// written stores and becomes XDG_DATA_HOME. False with the reason.
bool measurePresets(SLibrary& library, const std::vector<std::size_t>& indexes, const std::string& dataFolder,
                    int jobs, const std::string& wavFolder, std::string& error);

// Selects every preset on a fresh engine of its instrument reading the stores
// below `dataFolder`: its place must exist and hold its name (ZORVANE: its uid
// too). Fills each preset's performance values from the engine. False with every
// preset that fails.
bool verifyStores(SLibrary& library, const std::string& dataFolder, std::string& error);

} // namespace factory
