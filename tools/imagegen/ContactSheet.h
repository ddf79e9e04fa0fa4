// Sheets for people to look at: every image at 100 % with its name, strips
// laid out frame by frame and masks shown in the four LCD skins; and the pages
// over each skin's LCD colour.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace imagegen {

juce::Image contactSheet();
juce::Image pagePreviews();

} // namespace imagegen
