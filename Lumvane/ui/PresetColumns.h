// The columns of the preset list, shared by its header, its lines and its
// rows: the field each column shows and its width weight. Column i is
// floor(W * weight_i / 13) wide for a row width W, each column divided on its
// own, so the remainders are left over at the right.
#pragma once

#include "Lumvane/presets/PresetVocabulary.h"

namespace preset_columns {

struct Column
{
    int field;
    int weight;
};

inline constexpr int kNumColumns = 5;
inline constexpr int kTotalWeight = 13;

inline constexpr Column skIdRow[kNumColumns] = {
    {lumvane::vocabulary::kPresetName, 5},
    {lumvane::vocabulary::kInstrumentName, 3},
    {lumvane::vocabulary::kPresetType, 3},
    {lumvane::vocabulary::kCpuUsage, 1},
    {lumvane::vocabulary::kFavourite, 1},
};

constexpr int width(int column, int rowWidth)
{
    return rowWidth * skIdRow[column].weight / kTotalWeight;
}

constexpr int left(int column, int rowWidth)
{
    int x = 0;
    for (int i = 0; i < column; ++i)
        x += width(i, rowWidth);
    return x;
}

} // namespace preset_columns
