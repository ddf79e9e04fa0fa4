// Shared drawing material of the interface images: the palette, the fonts,
// the brushed panel, bevels, lamps and the compositing helpers. One light
// comes from the top left everywhere: raised parts have a highlight on their
// top and left edges and a shade on their bottom and right edges.
#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>

namespace imagegen {

namespace colours {
const juce::Colour panel{38, 40, 44};
const juce::Colour panelDark{26, 27, 30};
const juce::Colour backplate{19, 20, 22};
const juce::Colour raised{52, 55, 61};
const juce::Colour raisedDark{43, 45, 50};
const juce::Colour recess{16, 17, 19};
const juce::Colour amber{255, 170, 60};
const juce::Colour amberUnlit{38, 26, 9};
const juce::Colour print{200, 204, 210};
const juce::Colour printDim{128, 132, 140};
const juce::Colour ivory{236, 232, 222};
const juce::Colour ebony{30, 30, 34};
const juce::Colour highlight = juce::Colours::white.withAlpha(0.09f);
const juce::Colour shade = juce::Colours::black.withAlpha(0.42f);
} // namespace colours

// Loads the regular and bold faces from font files; every text of the images
// is set in these.
void loadFonts(const juce::File& regular, const juce::File& bold);
juce::Font sans(float height);
juce::Font bold(float height);

// A transparent ARGB image.
juce::Image blank(int width, int height);

// A repeatable pseudo-random value in [-1, 1] for integer coordinates.
float hashNoise(int x, int y, std::uint32_t seed);

// Fills `area` of the image with `base` and a fine vertical brushed grain.
// The grain depends on page coordinates: (originX, originY) is the page
// position of the image's (0, 0), so panels drawn apart match.
void fillBrushed(juce::Image& image, juce::Rectangle<int> area, juce::Colour base, int originX = 0, int originY = 0);

// 1-pixel highlight on the top and left edges, shade on the bottom and right
// edges of a rounded rectangle; `inverted` swaps them (a pressed part).
void drawBevel(juce::Graphics& g, juce::Rectangle<float> area, float corner, bool inverted = false,
               float strength = 1.0f);

// The rim of a window sunk into the panel: a raised chamfer outside and an
// inner shadow on the top and left walls, light on the bottom and right.
void drawSunkenRim(juce::Graphics& g, juce::Rectangle<float> window, float corner);

// Inner shadow drawn inside `window` (for windows whose inside is
// transparent: only shadow alpha is added).
void drawInnerShadow(juce::Graphics& g, juce::Rectangle<float> window, float corner, float depth = 1.0f);

// Makes the pixels inside `path` transparent (anti-aliased edge).
void punchHole(juce::Image& image, const juce::Path& path);

// Silkscreen text: light grey caps with a faint dark offset below.
void drawPrint(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, const juce::Font& font,
               juce::Justification justification = juce::Justification::centred,
               juce::Colour colour = colours::print);

// A text with extra spacing between letters, centred on `centre`.
void drawSpaced(juce::Graphics& g, const juce::String& text, juce::Point<float> centre, const juce::Font& font,
                float extraSpacing, juce::Colour colour);

// A small cross-head screw.
void drawScrew(juce::Graphics& g, juce::Point<float> centre, float radius = 3.5f);

// A round lamp: lit amber with its glow, or the same hue unlit.
void drawLamp(juce::Graphics& g, juce::Point<float> centre, float radius, bool lit);

// Copies `source` into `dest` at (x, y) (source-over).
void drawAt(juce::Graphics& g, const juce::Image& source, int x, int y);

// Frame `frame` of a vertical strip of `frames` frames.
juce::Image frameOf(const juce::Image& strip, int frames, int frame);

// Stacks frames vertically into one strip.
juce::Image stack(const juce::Array<juce::Image>& frames);

// Multiplies every pixel's alpha by the mask's alpha: shapes drawn into the
// mask become the only visible part.
juce::Image withMask(const juce::Image& image, const juce::Image& mask);

// White where `image` is opaque: a mask with the alpha of the image.
juce::Image whiteMask(const juce::Image& alphaSource);

// Smooth step 0..1.
float ease(float t);

} // namespace imagegen
