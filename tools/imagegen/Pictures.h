// Pictures drawn as alpha masks (the editor fills them with the LCD fore
// colour): the instrument pictures of the id card, the about panel's logos,
// frames and toggles, the close cross and the controller connect splash;
// and the start-up splash.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace imagegen {

// Instrument 0..6.
juce::Image instrumentPicture(int instrument);
juce::Image makerLogo();
juce::Image productLogo();
juce::Image aboutFrame();
juce::Image aboutToggle(bool on);
juce::Image closeCross();
juce::Image connectSplash();
juce::Image startSplash();

} // namespace imagegen
