// PNG encoding through libpng with an exact colour type: 8 bits per channel,
// RGB, RGB with alpha or grey with alpha, no time or text chunks, fixed
// compression settings, so the same pixels always give the same bytes.
#pragma once

#include "Lumvane/ui/ImageCatalogue.h"

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <vector>

namespace imagegen {

// `image` is an ARGB or RGB image. For PngColour::rgb every pixel must be
// opaque; for greyAlpha the colour is reduced to its luminance.
std::vector<std::uint8_t> encodePng(const juce::Image& image, lumvane::ui::PngColour colour);

} // namespace imagegen
