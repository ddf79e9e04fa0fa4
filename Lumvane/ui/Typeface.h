// The interface's typeface: DejaVu Sans (Debian's fonts-dejavu-core), set
// explicitly as the sans-serif face of every look-and-feel of the editor, so
// text never depends on what the system's font matching picks.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace lumvane::ui {

inline constexpr const char* kSansSerifTypeface = "DejaVu Sans";

inline void useInterfaceTypeface(juce::LookAndFeel& lookAndFeel)
{
    lookAndFeel.setDefaultSansSerifTypefaceName(kSansSerifTypeface);
}

} // namespace lumvane::ui
