#include "Lumvane/instruments/QuenvarInstrument.h"
#include "Lumvane/instruments/ZorvaneEx.h"

// Preset selection waits for the preset model.
void CQuenvarInstrument::setPreset(CQPreset*) {}
void CQuenvarInstrument::adaptProgramFor(const CQPreset&) {}
void CZorvaneEx::setPreset(CQPreset*) {}
