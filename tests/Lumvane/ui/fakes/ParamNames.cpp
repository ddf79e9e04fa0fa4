// The player parameter names for test programs that do not link the player.
// A weak definition: a program that links the player uses the player's table.
#include "Lumvane/wrapper/ParameterNames.h"

__attribute__((weak)) extern const char* const sParamNames[] = {
    "Level", "Filter Cutoff", "Filter Resonance", "LFO Rate", "LFO Amnt", "Param1", "Param2", "Param3", "Param4",
    "Chorus", "Delay", "Attack", "Decay", "Sustain", "Release", "Mod Wheel", "Pitch Wheel", "",
    "Snapshot 1", "Snapshot 2", "Snapshot 3", "Snapshot 4", "Snapshot 5", "Snapshot 6", "Snapshot 7", "Snapshot 8",
    "General tune", "Save Snapshot 1", "Save Snapshot 2", "Save Snapshot 3", "Save Snapshot 4", "Save Snapshot 5",
    "Save Snapshot 6", "Save Snapshot 7", "Save Snapshot 8", "Next Preset", "Previous Preset", "Filter Browse",
    "Filter Activate", "Octave Shift", "Octave Shift Inc", "Octave Shift Dec",
};
