// The id card of the current preset: the picture of its instrument, tinted in
// the LCD fore colour, and under it the preset name, the current instrument's
// polyphony and the author, centred.
#pragma once

#include "Lumvane/presets/IPresetManager.h"
#include "Lumvane/ui/CQLcdLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

class CQPreset;
class IQuenvarInstrument;

class CPresetIdCard : public juce::Component, public PresetManagerListener
{
public:
    static constexpr int kNumPictures = 7;
    static constexpr int kLineHeight = 12;

    CPresetIdCard(IQuenvarInstrument* player, CQLookAndFeel& look);
    ~CPresetIdCard() override;

    // Nothing for null.
    void updateCard(CQPreset* preset);

    int getInstrumentShown() const { return mInstrument; }
    juce::Point<int> getPicturePosition() const { return {mPictureX, mPictureY}; }
    CQLcdLabel& nameLine() { return mName; }
    CQLcdLabel& polyphonyLine() { return mPolyphony; }
    CQLcdLabel& authorLine() { return mAuthor; }

    void presetManagerMessage(int what, int a, int b, const void* p) override;
    void paint(juce::Graphics&) override;
    void resized() override;
    void lookAndFeelChanged() override {}

private:
    IQuenvarInstrument* mPlayer;
    IPresetManager* mPresets;
    CQLookAndFeel& mLook;
    CQLcdLabel mName, mAuthor, mPolyphony;
    int mInstrument = 0;
    int mPictureX = 0, mPictureY = 0;
    juce::Image mPictures[kNumPictures];
};
