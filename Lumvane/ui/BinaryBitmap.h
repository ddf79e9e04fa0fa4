// The editor's images as complete PNG files compiled into the program (made at
// build time by tools/imagegen; the catalogue is ImageCatalogue.h). Every image
// has a pointer to its first byte and its exact byte length, for example
// BinaryBitmap::fond_png and BinaryBitmap::fond_pngSize; callers pass both to
// juce::ImageCache::getFromMemory, which decodes each image once.
#pragma once

#include "Lumvane/ui/ImageCatalogue.h"

namespace BinaryBitmap {

#define LUMVANE_DECLARE_IMAGE(name, width, height, frames, colour) \
    extern const char* name##_png;                                 \
    extern const int name##_pngSize;
LUMVANE_UI_IMAGES(LUMVANE_DECLARE_IMAGE)
#undef LUMVANE_DECLARE_IMAGE

} // namespace BinaryBitmap
