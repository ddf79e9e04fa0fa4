// The interface's typeface: DejaVu Sans (Debian's fonts-dejavu-core), named
// in every font the interface makes and set as the sans-serif face of its
// look-and-feels, so text never depends on what the system's font matching
// picks.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace lumvane::ui {

inline constexpr const char* kSansSerifTypeface = "DejaVu Sans";

inline void useInterfaceTypeface(juce::LookAndFeel& lookAndFeel)
{
    lookAndFeel.setDefaultSansSerifTypefaceName(kSansSerifTypeface);
}

// A font of the interface typeface by name, whatever the default look-and-feel.
inline juce::Font interfaceFont(float height, int style = juce::Font::plain)
{
    return juce::Font(kSansSerifTypeface, height, style);
}

} // namespace lumvane::ui
