// What the editor's widgets share: the integer component properties that tell
// apart the buttons and keys one handler serves, the player parameter names
// they show, and how they take an automation highlight.
#pragma once

#include "Lumvane/PlayerParameters.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace lumvane::ui {

// A button's action in the toolbar and the about panel.
inline const juce::Identifier kQuenvarIdProperty{"quenvar_id"};
// A snapshot pad's index.
inline const juce::Identifier kVariationNumberProperty{"variation number"};
// A key's distance in semitones from the lowest key.
inline const juce::Identifier kNoteIdProperty{"note_id"};

inline int intProperty(const juce::Component& component, const juce::Identifier& name, int whenAbsent)
{
    return component.getProperties().getWithDefault(name, whenAbsent);
}

// Entry `parameter` of sParamNames; empty outside the table.
inline juce::String playerParameterName(int parameter)
{
    if (parameter < 0 || parameter >= player_params::kNumPlayerParams || sParamNames[parameter] == nullptr)
        return {};
    return juce::String(sParamNames[parameter]);
}

// An automation highlight index from a GUI value (truncated; -1 none): true
// when it differs from `stored`, which then takes it.
inline bool takeHighlight(int& stored, float value)
{
    const int highlight = static_cast<int>(value);
    if (highlight == stored)
        return false;
    stored = highlight;
    return true;
}

} // namespace lumvane::ui
