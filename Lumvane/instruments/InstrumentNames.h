// Display names of the seven instruments, by instrument id.
#pragma once

#include <juce_core/juce_core.h>

inline const juce::String sInstrumentNames[7] = {"AMBREL", "CINDRAL", "SELTANE", "DASTREL",
                                                  "VANTOR", "PELLIX",  "ZORVANE"};
