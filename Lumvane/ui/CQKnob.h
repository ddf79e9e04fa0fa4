// The rotary control of the instrument: a film strip of 64 pre-rendered
// frames bound to one player parameter (the control panel's knobs and wheels,
// the toolbar's tune knob). Dragged vertically or turned with the wheel it
// changes the player parameter inside a host gesture; values the editor
// delivers are shown without travelling back. A Command-press opens the
// MIDI-learn pop-up instead. With the spring active the knob returns to the
// centre after release, halving the distance every 100 ms.
#pragma once

#include "Lumvane/ui/IQuenvarEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

class IQuenvarInstrument;

class CQKnob : public juce::Slider, public IParameterListener, public juce::Timer
{
public:
    static constexpr int kTimerMs = 100;
    static constexpr juce::uint32 kHoverDelayMs = 1000;

    CQKnob(const juce::String& name, IQuenvarInstrument* instrument, IQuenvarEditor* editor, int parameter,
           const void* imageData, int imageSize);
    ~CQKnob() override;

    void setSpringActive(int active) { mSpringActive = active; }
    int getParameterId() const noexcept { return mParameter; }
    int getHighlight() const noexcept { return mHighlight; }
    // The film-strip frame the knob shows.
    int getFrame() const;

    void timerCallback() override;

    void setParameter(int id, float value) override;
    void setGhostValue(int id, float value) override;
    void setHighlight(int id, float value) override;

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint(juce::Graphics&) override;
    void valueChanged() override;
    void startedDragging() override;
    void stoppedDragging() override;

private:
    IQuenvarInstrument* mInstrument;
    IQuenvarEditor* mEditor;
    int mParameter;
    juce::Image mStrip;
    int mSpringActive = 0;
    bool mDragging = false;
    juce::uint32 mHoverStart = 0;
    int mHighlight = -1;
    // The press went to the MIDI-learn pop-up: its drags move nothing.
    bool mLearnPress = false;
    // Inside a wheel step that changes the value: a gesture of its own.
    bool mInWheelStep = false;
};
