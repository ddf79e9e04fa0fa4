// A vertical image fader bound to a player parameter: the thumb image slides
// over the component, and a faded second thumb shows where the controller
// keyboard's knob stands while it has not picked the value up (the ghost).
#pragma once

#include "Lumvane/ui/CParameterSlider.h"

class CQSlider : public CParameterSlider
{
public:
    // A ghost this close to the value is taken as picked up.
    static constexpr float kPickUpDistance = 0.007874016f; // 1/127
    static constexpr float kGhostAlpha = 0.35f;

    CQSlider(const juce::String& name, IQuenvarInstrument* instrument, IQuenvarEditor* editor, int parameter,
             const void* imageData, int imageSize);

    bool isGhostShown() const noexcept { return mGhostShown; }
    float getGhostValue() const noexcept { return mGhostValue; }
    // Where the thumb's top edge is drawn for `value`.
    int thumbY(double value) const;

    void setParameter(int id, float value) override;
    void setGhostValue(int id, float value) override;

    void timerCallback() override;
    void mouseExit(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

private:
    juce::Image mThumb;
    juce::Image mGhostThumb;
    bool mGhostShown = false;
    float mGhostValue = 0.0f;
};
