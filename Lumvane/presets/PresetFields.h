// The shared preset field vocabulary as the framework's strings: field names and
// column titles (indexed by field), which fields hold several values, yes and no,
// preset types and characteristics (indexed by selection number), instrument
// display names (indexed by instrument id) and the preset-list file type.
//
// Inline variables: every translation unit that includes this header sees them
// initialised before its own static objects.
#pragma once

#include "Lumvane/presets/PresetVocabulary.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>
#include <utility>

namespace lumvane::vocabulary::detail {

template <std::size_t N, std::size_t... I>
std::array<juce::String, N> toStrings(const char* const (&table)[N], std::index_sequence<I...>)
{
    return {{juce::String(table[I])...}};
}

template <std::size_t N>
std::array<juce::String, N> toStrings(const char* const (&table)[N])
{
    return toStrings(table, std::make_index_sequence<N>());
}

} // namespace lumvane::vocabulary::detail

inline const std::array<juce::String, lumvane::vocabulary::kNumFields> sFieldsNames =
    lumvane::vocabulary::detail::toStrings(lumvane::vocabulary::kFieldNames);

inline const std::array<juce::String, lumvane::vocabulary::kNumFieldTitles> sFieldsTitle =
    lumvane::vocabulary::detail::toStrings(lumvane::vocabulary::kFieldTitles);

inline constexpr const bool (&sMultipleValueAllowed)[lumvane::vocabulary::kNumFields] =
    lumvane::vocabulary::kMultipleValueAllowed;

inline const juce::String kValueYes(lumvane::vocabulary::kYes);
inline const juce::String kValueNo(lumvane::vocabulary::kNo);

inline const std::array<juce::String, lumvane::vocabulary::kNumTypes> sTypes =
    lumvane::vocabulary::detail::toStrings(lumvane::vocabulary::kTypes);

inline const std::array<juce::String, lumvane::vocabulary::kNumCategories> sCategories =
    lumvane::vocabulary::detail::toStrings(lumvane::vocabulary::kCategories);

inline const std::array<juce::String, lumvane::vocabulary::kNumInstruments> sInstrumentNames =
    lumvane::vocabulary::detail::toStrings(lumvane::vocabulary::kInstrumentNames);

inline const juce::String kPresetFileType(lumvane::vocabulary::kFileType);
inline const juce::String kPresetFileFilter(lumvane::vocabulary::kFileFilter);
