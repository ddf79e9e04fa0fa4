// What the knob and the fader share: a slider over 0..1 in steps of 0.001
// bound to one player parameter. Values the editor delivers are shown without
// notification, so they never travel back; the user's changes reach the
// player, a press or a wheel step inside a host gesture. A Command-press opens
// the MIDI-learn pop-up instead and moves nothing. The value pop-up shows on a
// press (click preference) or after the pointer has rested more than a second
// (rest preference), timed by a 100 ms timer.
#pragma once

#include "Lumvane/ui/IQuenvarEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

class IQuenvarInstrument;

class CParameterSlider : public juce::Slider, public IParameterListener, public juce::Timer
{
public:
    static constexpr int kTimerMs = 100;
    static constexpr juce::uint32 kHoverDelayMs = 1000;

    ~CParameterSlider() override;

    int getParameterId() const noexcept { return mParameter; }
    int getHighlight() const noexcept { return mHighlight; }

    void setParameter(int id, float value) override;
    void setGhostValue(int id, float value) override;
    // Only the slider's own parameter: the truncated index, -1 for none.
    void setHighlight(int id, float value) override;

    void valueChanged() override;
    void mouseEnter(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void startedDragging() override;
    void stoppedDragging() override;

protected:
    CParameterSlider(const juce::String& name, IQuenvarInstrument* instrument, IQuenvarEditor* editor, int parameter,
                     juce::Slider::SliderStyle style);

    // A plain press begins and its release ends.
    virtual void pressStarting() {}
    virtual void pressEnded() {}
    // Shows the value pop-up once the pointer has rested long enough.
    void checkHover();
    // The automation frame over (x, y, w, h), if there is a highlight.
    void drawHighlight(juce::Graphics&, int x, int y, int w, int h);

    IQuenvarInstrument* mInstrument;
    IQuenvarEditor* mEditor;
    int mParameter;
    juce::uint32 mHoverStart = 0; // 0: no hover pending
    int mHighlight = -1;

private:
    // The press went to the MIDI-learn pop-up: its drags move nothing.
    bool mLearnPress = false;
    // Inside a wheel step; the slider brackets the steps that change the value.
    bool mInWheelStep = false;
    bool mPressed = false;
};
