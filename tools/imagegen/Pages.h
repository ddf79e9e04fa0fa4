// The page backgrounds and the page-transition frames. The transitions are
// made from the page scenes: the page images with the controls of the control
// panel drawn in at rest, moved between their places on the two pages.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace imagegen {

juce::Image fullPage();   // browser and control panel; the LCD window transparent
juce::Image synthPage();  // control panel only; opaque
juce::Image presetPage(); // browser only
// Full page to preset page, frames 0..5; full page to synth page, frames 0..4.
juce::Image fullToPresetFrame(int frame);
juce::Image fullToSynthFrame(int frame);
// A page (0 synth, 1 preset, 2 full) with the control panel's controls drawn
// in at rest, as the transitions show it.
juce::Image dressedPage(int page);
// The toolbar with its buttons, lamp and knob.
juce::Image dressedToolbar();

} // namespace imagegen
