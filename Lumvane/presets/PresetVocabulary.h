// The preset field vocabulary as plain C strings: field names, column titles,
// which fields hold several values, yes and no, preset types, characteristics,
// instrument display names and the preset-list file type. The framework's wide
// string tables (PresetFields.h) are built from these; code without the
// framework uses them directly.
#pragma once

#include <cstddef>

namespace lumvane::vocabulary {

// Field indexes: the position of a field in kFieldNames.
enum Field : int
{
    kInstrumentName = 0,
    kPresetType = 1,
    kPresetCat = 2,
    kPresetName = 3,
    kPresetDesigner = 4,
    kFavourite = 5,
    kAvailable = 6,
    kCpuUsage = 7,
    kPresetUser = 8,
    kPresetRange = 9,
    kPresetPolyphony = 10,
    kPresetPolymode = 11,
    kPresetStep = 12,
    kPresetSync = 13,
};

constexpr int kNumFields = 14;
constexpr int kNumFieldTitles = 16;
constexpr int kNumTypes = 13;
constexpr int kNumCategories = 19;
constexpr int kNumInstruments = 7;
// Player parameters 0..16 carry stored preset values and associations.
constexpr int kNumPresetParameters = 17;

inline constexpr const char* kFieldNames[kNumFields] = {
    "instrument_name", "preset_type", "preset_cat", "preset_name", "preset_sdesigner",
    "favourite", "available", "cpu_usage", "preset_user", "preset_range",
    "preset_polyphony", "preset_polymode", "preset_step", "preset_sync",
};

inline constexpr const char* kFieldTitles[kNumFieldTitles] = {
    "INSTRUMENT", "TYPE", "CHARACTERISTICS", "PRESET NAME", "AUTHOR",
    "FAV.", "A", "CPU", "USER", "PITCH BEND RANGE",
    "POLYPHONY", "POLY MODE", "SEQ. STEP SIZE", "LFO MIDI SYNC.",
    "", "M",
};

inline constexpr bool kMultipleValueAllowed[kNumFields] = {
    false, false, true, false, false, false, false,
    false, false, false, false, false, false, false,
};

inline constexpr const char* kYes = "yes";
inline constexpr const char* kNo = "no";

// Entry 0 is empty so that a selection number n names entry n.
inline constexpr const char* kTypes[kNumTypes] = {
    "", "Bass", "Pad", "Lead", "EFX", "FM", "Brass",
    "Percussive", "Sequence", "Strings", "Guitar", "Organ", "Piano",
};

inline constexpr const char* kCategories[kNumCategories] = {
    "", "Bright", "Dark", "Aggressive", "Quiet", "Hard", "Soft", "Complex", "Simple", "Short",
    "Long", "Bizarre", "Acid", "Ambient", "Digital", "Ensemble", "Noise", "Soundtrack", "Funky",
};

// Indexed by instrument id.
inline constexpr const char* kInstrumentNames[kNumInstruments] = {
    "AMBREL", "CINDRAL", "SELTANE", "DASTREL", "VANTOR", "PELLIX", "ZORVANE",
};

// Exported preset lists: extension (without the point) and chooser pattern.
inline constexpr const char* kFileType = "bvpresets";
inline constexpr const char* kFileFilter = "*.bvpresets";

} // namespace lumvane::vocabulary
