// Measuring the presets of a library on the real engines: the level that brings
// the held chord to the loudness target without peaks above the ceiling, the
// cost class, and the figures of the listening sheet.
#pragma once

#include "tools/factory/FactoryLibrary.h"
#include "tools/factory/FactoryRender.h"

#include <string>
#include <vector>

namespace factory {

// Measures preset `p` on `box` (the engine of its instrument on the written
// stores). With a `wavFolder`, the final chord render is written there as WAV.
SMeasure measurePreset(CEngineBox& box, const SFactoryPreset& p, const std::string& wavFolder = {});

// Measures the presets at `indexes` in `jobs` processes; `dataFolder` holds the
// written stores and becomes XDG_DATA_HOME. False with the reason.
bool measurePresets(SLibrary& library, const std::vector<std::size_t>& indexes, const std::string& dataFolder,
                    int jobs, const std::string& wavFolder, std::string& error);

// What a reviewer should look at: presets outside the loudness window, peaks at
// the ceiling, tails beyond 8 s, and characteristics the figures do not bear
// out ("Dark" above its instrument's median centroid, "Bright" below it, "Short"
// that takes more than a second to decay, "Long" that neither sustains nor
// releases for two seconds). One line per finding.
std::vector<std::string> reviewFindings(const SLibrary& library);

// Selects every preset on a fresh engine of its instrument reading the stores
// below `dataFolder`: its place must exist and hold its name (ZORVANE: its uid
// too). Fills each preset's performance values from the engine. False with every
// preset that fails.
bool verifyStores(SLibrary& library, const std::string& dataFolder, std::string& error);

} // namespace factory
