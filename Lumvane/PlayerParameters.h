// The player parameter numbers and their names.
//
//   0..16  macro parameters, also the host parameters
//   17     no function
//   18..25 recall snapshot 1..8        27..34 save snapshot 1..8
//   26     general tune                35, 36 next, previous preset
//   37     move the browse focus       38     activate the focused browse button
//   39     octave shift (-3..3)        40, 41 octave shift up, down
#pragma once

#include "Lumvane/wrapper/ParameterNames.h"

namespace player_params {

constexpr int kParamNumParams = 17; // the macro (host) parameters 0..16
constexpr int kModWheel = 15;
constexpr int kPitchWheel = 16;
constexpr int kFirstSnapshotRecall = 18;
constexpr int kGeneralTune = 26;
constexpr int kFirstSnapshotSave = 27;
constexpr int kNextPreset = 35;
constexpr int kPreviousPreset = 36;
constexpr int kBrowse = 37;
constexpr int kBrowseActivate = 38;
constexpr int kOctaveShift = 39;
constexpr int kOctaveShiftUp = 40;
constexpr int kOctaveShiftDown = 41;
constexpr int kNumPlayerParams = 42; // entries of sParamNames

inline bool isMacro(int index) { return index >= 0 && index < kParamNumParams; }

} // namespace player_params
