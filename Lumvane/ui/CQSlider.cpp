/*
 * Paints the fader from one image and decides when the ghost shows. setGhostValue shows it if it
 * lies away from the value, setParameter drops it once the two are close, and paint places both
 * thumbs through thumbY.
 */
#include "Lumvane/ui/CQSlider.h"

#include <cmath>

namespace {

bool withinPickUp(double a, double b)
{
    return std::abs(a - b) < static_cast<double>(CQSlider::kPickUpDistance);
}

} // namespace

CQSlider::CQSlider(const juce::String& name, IQuenvarInstrument* instrument, IQuenvarEditor* editor, int parameter,
                   const void* imageData, int imageSize)
    : CParameterSlider(name, instrument, editor, parameter, juce::Slider::LinearVertical),
      mThumb(juce::ImageCache::getFromMemory(imageData, imageSize))
{
    if (mThumb.isValid())
    {
        // Cached images are shared, so the fading is done on a copy; otherwise the real thumb
        // would fade too.
        mGhostThumb = mThumb.createCopy();
        mGhostThumb.multiplyAllAlphas(kGhostAlpha);
    }
}

int CQSlider::thumbY(double value) const
{
    // Value 1 is at the top. With a height of 100 and a thumb of 20, 0.25 gives 0.75 * 80 = 60.
    return static_cast<int>((1.0 - value) * static_cast<double>(getHeight() - mThumb.getHeight()));
}

void CQSlider::paint(juce::Graphics& g)
{
    if (!mThumb.isValid())
        return;
    g.drawImageAt(mThumb, 0, thumbY(getValue()));
    if (mGhostShown)
        g.drawImageAt(mGhostThumb, 0, thumbY(mGhostValue));
    drawHighlight(g, 6, 0, getWidth() - 13, getHeight() - 1);
}

void CQSlider::setParameter(int id, float value)
{
    // Tested before the base class receives the new value.
    if (mGhostShown && withinPickUp(getValue(), mGhostValue))
        mGhostShown = false;
    CParameterSlider::setParameter(id, value);
    repaint();
}

void CQSlider::setGhostValue(int, float value)
{
    mGhostValue = value;
    mGhostShown = !withinPickUp(value, getValue());
    repaint();
}

void CQSlider::mouseExit(const juce::MouseEvent& e)
{
    juce::Slider::mouseExit(e);
    stopTimer();
    mEditor->hideBubbleParam();
}

void CQSlider::timerCallback()
{
    checkHover();
}
