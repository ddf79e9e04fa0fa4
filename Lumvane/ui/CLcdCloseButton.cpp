#include "Lumvane/ui/CLcdCloseButton.h"

#include "Lumvane/ui/Images.h"

CLcdCloseButton::CLcdCloseButton(CQLookAndFeel& lookAndFeel)
    : juce::ImageButton(juce::String()),
      mLook(&lookAndFeel)
{
    lookAndFeelChanged();
}

void CLcdCloseButton::lookAndFeelChanged()
{
    const juce::Colour fore = mLook->getLcdForeColour(-1);
    // Opaque overlays: the framework then draws only the tinted mask.
    setImages(true, false, true, LUMVANE_IMAGE(close_button), 1.0f, fore, {}, 1.0f, fore.brighter(0.2f), {}, 1.0f,
              fore.brighter(0.4f), 0.0f);
}
