// A one-line text naming the engine parameter that the current instrument
// assigns to one player parameter ("none" when it assigns none), refreshed on
// every change of the current preset.
#pragma once

#include "Lumvane/presets/IPresetManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

class IQuenvarInstrument;
class IQuenvarEditor;
class CQLookAndFeel;

class CParamLCD : public juce::Component, public PresetManagerListener
{
public:
    CParamLCD(IQuenvarInstrument* instrument, IQuenvarEditor* editor, int parameter, CQLookAndFeel& lookAndFeel);
    ~CParamLCD() override;

    void presetManagerMessage(int what, int a, int b, const void* p) override;
    void deviseName();
    const juce::String& getText() const noexcept { return mText; }

    void paint(juce::Graphics&) override;

private:
    IQuenvarInstrument* mInstrument;
    IQuenvarEditor* mEditor;
    CQLookAndFeel* mLook;
    int mParameter;
    juce::String mText;
};
