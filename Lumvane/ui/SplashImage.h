// The start-up picture of the splash screen (472 x 265).
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace lumvane::ui {

constexpr int kSplashWidth = 472;
constexpr int kSplashHeight = 265;

// The splash picture, drawn once and then kept by the image cache.
juce::Image splashImage();

} // namespace lumvane::ui
