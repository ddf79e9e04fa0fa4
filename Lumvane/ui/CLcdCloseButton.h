// The small close cross of the pop-ups and the about panel: the close_button
// image as a mask tinted in the LCD fore colour (brighter under the mouse and
// while pressed), 12 x 12 pixels.
#pragma once

#include "Lumvane/ui/CQLookAndFeel.h"

class CLcdCloseButton : public juce::ImageButton
{
public:
    explicit CLcdCloseButton(CQLookAndFeel& lookAndFeel);

    // Re-tints the images for the current skin.
    void lookAndFeelChanged() override;

private:
    CQLookAndFeel* mLook;
};
