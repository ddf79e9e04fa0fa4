// The control images: knobs, wheels, keys, pads, lamps and buttons of the
// control panel and the toolbar.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace imagegen {

// Angle in radians (0 = straight up, clockwise positive) of knob frame
// 0..63: -150 to +150 degrees with frame 31 straight up.
float knobAngle(int frame);

// A 64-frame knob strip of frames width x height. `bipolar` draws the value
// arc from the centre instead of from the start.
juce::Image knobStrip(int width, int height, bool bipolar);
// The toolbar's small tune knob.
juce::Image tuneKnobStrip();
// A 64-frame wheel strip of 36 x 81 frames; frame 31 is the rest position.
juce::Image wheelStrip();

// Key image `index` (0..12, as the keyboard's image table): its frames
// stacked. `keyX` is the key's x in the keyboard, for the shadow of the black
// key to its left.
juce::Image whiteKeyStrip(int index, int keyX);
juce::Image blackKeyStrip(int index);

// Pads and octave buttons with their transparent lamp windows.
juce::Image padImage(int pad, bool down);
juce::Image octaveButtonImage(bool up, bool down);
juce::Image sliderThumb();
// The control panel's logo button image.
juce::Image logoButton();

// The toolbar background and its buttons; buttons carry the background under
// them, so they are opaque.
juce::Image toolbarBackground();
enum class ToolIcon
{
    save,
    saveAs,
    remove,
    importInto,
    exportOut,
    up,
    down,
    page1,
    page2,
    page3,
};
enum class ToolState
{
    up,
    down,
    disabled,
};
juce::Image toolbarButton(ToolIcon icon, ToolState state, juce::Rectangle<int> placeInToolbar);
juce::Image midiLampStrip();

} // namespace imagegen
