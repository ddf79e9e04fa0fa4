// A vertical image fader bound to a player parameter: the thumb image slides
// over the component, and a faded second thumb shows where the controller
// keyboard's knob stands while it has not picked the value up (the ghost).
// Mouse handling as the knob's, without the spring.
#pragma once

#include "Lumvane/ui/IQuenvarEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

class IQuenvarInstrument;

class CQSlider : public juce::Slider, public IParameterListener, public juce::Timer
{
public:
    static constexpr int kTimerMs = 100;
    static constexpr juce::uint32 kHoverDelayMs = 1000;
    // A ghost this close to the value is taken as picked up.
    static constexpr float kPickUpDistance = 0.007874016f; // 1/127
    static constexpr float kGhostAlpha = 0.35f;

    CQSlider(const juce::String& name, IQuenvarInstrument* instrument, IQuenvarEditor* editor, int parameter,
             const void* imageData, int imageSize);
    ~CQSlider() override;

    bool isGhostShown() const noexcept { return mGhostShown; }
    float getGhostValue() const noexcept { return mGhostValue; }
    int getHighlight() const noexcept { return mHighlight; }
    // Where the thumb's top edge is drawn for `value`.
    int thumbY(double value) const;

    void timerCallback() override;

    void setParameter(int id, float value) override;
    void setGhostValue(int id, float value) override;
    void setHighlight(int id, float value) override;

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    void valueChanged() override;

private:
    IQuenvarInstrument* mInstrument;
    IQuenvarEditor* mEditor;
    int mParameter;
    juce::Image mThumb;
    juce::Image mGhostThumb;
    juce::uint32 mHoverStart = 0;
    int mHighlight = -1;
    bool mGhostShown = false;
    float mGhostValue = 0.0f;
    bool mLearnPress = false;
};
