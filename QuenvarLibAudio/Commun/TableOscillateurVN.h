// The wave-table oscillator's 128 single-cycle waves of 128 samples, in [-1, 1].
//
// Wave w occupies entries 128 w .. 128 w + 127. Waves 0..95 are reachable (95
// selects noise and its data is never read); waves 96..127 repeat 0..31.
// Generated at build time; the recipe of every wave is in Generation/GenerateurTables.cpp.
#pragma once

inline constexpr int kNbOndesVN = 128;
inline constexpr int kTailleOndeVN = 128;

extern const float _sTableOscillateurVN[kNbOndesVN * kTailleOndeVN];
