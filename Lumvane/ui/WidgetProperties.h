// The integer component properties that tell apart the buttons and keys one
// handler serves, and the player parameter names the widgets show.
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

} // namespace lumvane::ui
