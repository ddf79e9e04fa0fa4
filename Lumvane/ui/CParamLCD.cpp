/*
 * Shows a cached name for one player parameter: the name is read from the instrument at
 * construction and again on message 3, and paint() draws the stored copy without asking the
 * instrument.
 */
#include "Lumvane/ui/CParamLCD.h"

#include "Lumvane/IQuenvarInstrument.h"
#include "Lumvane/ui/Typeface.h"

CParamLCD::CParamLCD(IQuenvarInstrument* instrument, IQuenvarEditor* editor, int parameter, CQLookAndFeel& lookAndFeel)
    : mInstrument(instrument),
      mEditor(editor),
      mLook(&lookAndFeel),
      mParameter(parameter)
{
    // Without a preset manager the name is still looked up below, but no message refreshes it.
    if (auto* presets = mInstrument->getPresetManager())
        presets->addPresetManagerListener(this);
    deviseName();
}

CParamLCD::~CParamLCD()
{
    if (auto* presets = mInstrument->getPresetManager())
        presets->removePresetManagerListener(this);
}

void CParamLCD::deviseName()
{
    mText = mInstrument->getPlugParameterLongName(mParameter, false);
}

void CParamLCD::presetManagerMessage(int what, int, int, const void*)
{
    if (what != 3)
        return;
    deviseName();
    repaint();
}

void CParamLCD::paint(juce::Graphics& g)
{
    g.setColour(juce::Colours::white.withAlpha(0.8f));
    g.setFont(lumvane::ui::interfaceFont(12.0f));
    g.drawText(mText, getLocalBounds(), juce::Justification::centredLeft, true);
}
