// The rotary control of the instrument: a film strip of 64 pre-rendered
// frames bound to one player parameter (the control panel's knobs and wheels,
// the toolbar's tune knob), dragged vertically or turned with the wheel. With
// the spring active it returns to the centre after release, halving the
// distance every 100 ms.
#pragma once

#include "Lumvane/ui/CParameterSlider.h"

class CQKnob : public CParameterSlider
{
public:
    CQKnob(const juce::String& name, IQuenvarInstrument* instrument, IQuenvarEditor* editor, int parameter,
           const void* imageData, int imageSize);

    void setSpringActive(int active) { mSpringActive = active; }
    // The film-strip frame the knob shows.
    int getFrame() const;

    void timerCallback() override;
    void mouseExit(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

private:
    void pressStarting() override;
    void pressEnded() override;

    juce::Image mStrip;
    int mSpringActive = 0;
    bool mDragging = false;
};
