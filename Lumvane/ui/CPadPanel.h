// The snapshot pads of the synth page: four image buttons bound to the recall
// parameters 18..21 (snapshots 1..4). A click recalls, a Shift-click stores,
// a Command-click opens the MIDI-learn pop-up for the recall parameter and a
// Command-Shift-click for the store parameter (27..30). A pad's lamp follows
// the player's current snapshot, reported as GUI parameters 18..25.
#pragma once

#include "Lumvane/ui/CPanel.h"
#include "Lumvane/ui/IQuenvarEditor.h"

class IQuenvarInstrument;

class CPadButton : public juce::ImageButton, public IParameterListener, public juce::Button::Listener
{
public:
    CPadButton(IQuenvarInstrument* instrument, IQuenvarEditor* editor, int parameter);
    ~CPadButton() override;

    int getParameterId() const noexcept { return mParameter; }
    bool isLit() const noexcept { return mLit; }
    int getHighlight() const noexcept { return mHighlight; }
    void setLightOn(bool on);

    // The lamp colours and the lamp rectangle behind the image's window.
    static const juce::Colour& onColour();
    static const juce::Colour& offColour();
    static const juce::Rectangle<int>& lampArea();
    // The frame colour of a highlight, or none (transparent) for other values.
    static juce::Colour highlightColour(int highlight);

    void buttonClicked(juce::Button*) override;
    void setParameter(int id, float value) override;
    void setGhostValue(int id, float value) override;
    void setHighlight(int id, float value) override;

    void paintButton(juce::Graphics&, bool isMouseOver, bool isButtonDown) override;

private:
    IQuenvarInstrument* mInstrument;
    IQuenvarEditor* mEditor;
    int mParameter;
    int mHighlight = -1;
    bool mLit = false;
};

class CPadPanel : public CPanel
{
public:
    static constexpr int kNumPads = 4;

    CPadPanel(IQuenvarInstrument* instrument, IQuenvarEditor* editor);
    ~CPadPanel() override;

    // Does nothing.
    void updateButtons();

    CPadButton& pad(int index) { return *mPads[static_cast<size_t>(index)]; }

private:
    IQuenvarInstrument* mInstrument;
    IQuenvarEditor* mEditor;
    std::unique_ptr<CPadButton> mPads[kNumPads];
};
