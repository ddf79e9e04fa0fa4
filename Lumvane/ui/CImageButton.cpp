/*
 * Embedded image data becomes drawables here, which JUCE's DrawableButton copies and draws. A
 * plain button needs its images only during setImages, so they are locals there. A toggle button
 * keeps its two masks as members, because lookAndFeelChanged has to tint them and hand them over
 * again. The MIDI variant only diverts Command presses from the normal mouse handling.
 */
#include "Lumvane/ui/CImageButton.h"

#include "Lumvane/ui/CQLookAndFeel.h"
#include "Lumvane/ui/IQuenvarEditor.h"

namespace {

// Null data gives a null drawable, which is how an optional state, such as the disabled image, is
// left out.
std::unique_ptr<juce::DrawableImage> drawableOf(const void* data, int size)
{
    if (data == nullptr)
        return nullptr;
    auto drawable = std::make_unique<juce::DrawableImage>();
    drawable->setImage(juce::ImageCache::getFromMemory(data, size));
    return drawable;
}

} // namespace

CImageButton::CImageButton(CQLookAndFeel& lookAndFeel, bool toggleMode)
    : juce::DrawableButton(juce::String(), juce::DrawableButton::ImageRaw),
      mLook(&lookAndFeel),
      mToggleMode(toggleMode)
{
}

CImageButton::~CImageButton() = default;

void CImageButton::setImages(const void* up, int upSize, const void* down, int downSize, const void* disabled,
                             int disabledSize)
{
    const auto normal = drawableOf(up, upSize);
    const auto pressed = drawableOf(down, downSize);
    const auto off = drawableOf(disabled, disabledSize);
    // DrawableButton needs a normal image. Without one the button keeps its size and its earlier
    // images.
    if (normal == nullptr)
        return;
    setSize(normal->getWidth(), normal->getHeight());
    juce::DrawableButton::setImages(normal.get(), nullptr, pressed.get(), off.get());
}

void CImageButton::setImages(const void* up, int upSize, const void* down, int downSize)
{
    setImages(up, upSize, down, downSize, nullptr, 0);
}

void CImageButton::setToggleImages(const void* off, int offSize, const void* on, int onSize)
{
    mOff = drawableOf(off, offSize);
    mOn = drawableOf(on, onSize);
    if (mOff == nullptr || mOn == nullptr)
        return;
    setSize(mOff->getWidth(), mOff->getHeight());
    // Full opacity under an opaque overlay colour: only the tinted mask is drawn.
    mOff->setOpacity(1.0f);
    mOn->setOpacity(1.0f);
    // Tints and installs the masks now, since no skin change need follow. Outside toggle mode this
    // installs nothing.
    lookAndFeelChanged();
}

void CImageButton::lookAndFeelChanged()
{
    juce::DrawableButton::lookAndFeelChanged();
    if (!mToggleMode || mOff == nullptr || mOn == nullptr)
        return;
    setColour(juce::DrawableButton::backgroundColourId, juce::Colours::transparentBlack);
    setColour(juce::DrawableButton::backgroundOnColourId, juce::Colours::transparentBlack);
    const juce::Colour fore = mLook->getLcdForeColour(-1);
    mOff->setOverlayColour(fore);
    mOn->setOverlayColour(fore);
    // The base class copies the drawables, so the tint must be set before this call, and a new
    // tint shows only once they are passed again.
    juce::DrawableButton::setImages(mOff.get(), nullptr, nullptr, nullptr, mOn.get());
}

CMidiImageButton::CMidiImageButton(CQLookAndFeel& lookAndFeel, IQuenvarInstrument* instrument, IQuenvarEditor* editor,
                                   int parameter)
    : CImageButton(lookAndFeel, false),
      mInstrument(instrument),
      mEditor(editor),
      mParameter(parameter)
{
}

void CMidiImageButton::mouseDown(const juce::MouseEvent& e)
{
    // A Command-press skips the base handler, so the button does not go down.
    if (e.mods.isCommandDown())
        mEditor->showBubbleMidi(mParameter, this, -1);
    else
        CImageButton::mouseDown(e);
}

void CMidiImageButton::mouseUp(const juce::MouseEvent& e)
{
    if (!e.mods.isCommandDown())
        CImageButton::mouseUp(e);
    else if (isDown())
        setState(juce::Button::buttonNormal); // pressed plainly, released with Command: no click
}
