// The embedded images through the framework's image cache: decoded once, the
// same shared image for every later request. The cache hands out images by
// value (reference counted), so holders simply keep the juce::Image.
#pragma once

#include "Lumvane/ui/BinaryBitmap.h"

#include <juce_graphics/juce_graphics.h>

namespace lumvane::ui {

inline juce::Image embeddedImage(const char* data, int size)
{
    return juce::ImageCache::getFromMemory(data, size);
}

} // namespace lumvane::ui

// embeddedImage of BinaryBitmap::name_png with its byte length.
#define LUMVANE_IMAGE(name) ::lumvane::ui::embeddedImage(BinaryBitmap::name##_png, BinaryBitmap::name##_pngSize)
// The two arguments (data, byte length) of BinaryBitmap::name_png, for the
// widgets that take an image as data and size.
#define LUMVANE_IMAGE_DATA(name) BinaryBitmap::name##_png, BinaryBitmap::name##_pngSize
