// Every image of the catalogue by name, drawn on first use and kept, so that
// composite images (pages, transitions, the contact sheet) reuse the control
// images they show.
#pragma once

#include "Lumvane/ui/ImageCatalogue.h"

#include <juce_graphics/juce_graphics.h>

#include <string>
#include <vector>

namespace imagegen {

struct Entry
{
    const char* name;
    int width, height, frames;
    lumvane::ui::PngColour colour;
};

const std::vector<Entry>& catalogue();
const Entry& entry(const std::string& name);

// The drawn image of `name` (at the catalogue's size).
const juce::Image& image(const std::string& name);

// Lets go of every drawn image.
void releaseImages();

} // namespace imagegen
