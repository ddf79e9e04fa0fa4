/*
 * Shows a picture and three text lines for the current preset and keeps them up to date from the
 * preset manager's messages. updateCard() gathers everything: the voices come from the player, the
 * instrument and texts from the preset. It then redoes the layout, and paint() only draws the
 * picture at the position stored there.
 */
#include "Lumvane/ui/CPresetIdCard.h"

#include "Lumvane/IQuenvarInstrument.h"
#include "Lumvane/presets/CQPreset.h"
#include "Lumvane/presets/PresetFields.h"
#include "Lumvane/ui/Images.h"

namespace voc = lumvane::vocabulary;

CPresetIdCard::CPresetIdCard(IQuenvarInstrument* player, CQLookAndFeel& look)
    : mPlayer(player),
      mPresets(player->getPresetManager()),
      mLook(look),
      mName(look),
      mAuthor(look),
      mPolyphony(look),
      mPictures{LUMVANE_IMAGE(synth_ambrel), LUMVANE_IMAGE(synth_cindral), LUMVANE_IMAGE(synth_seltane),
                LUMVANE_IMAGE(synth_dastrel), LUMVANE_IMAGE(synth_vantor),  LUMVANE_IMAGE(synth_halcyn),
                LUMVANE_IMAGE(synth_zorvane)}
{
    mPresets->addPresetManagerListener(this);
    for (auto* line : {&mName, &mAuthor, &mPolyphony})
    {
        line->setJustificationType(juce::Justification::centred);
        addAndMakeVisible(line);
    }
    updateCard(mPlayer->getCurrentPreset());
}

CPresetIdCard::~CPresetIdCard()
{
    mPresets->removePresetManagerListener(this);
}

void CPresetIdCard::updateCard(CQPreset* preset)
{
    // A null preset leaves the card as it was, with the last preset still shown.
    if (preset == nullptr)
        return;
    int voices = 1;
    bool unison = false;
    mPlayer->getPolyphony(voices, unison);
    int id = 0;
    preset->getInstrumentId(id);
    // The id indexes mPictures, so the order of the pictures in the constructor is the order of
    // the instrument ids. An id outside the range takes the nearest end: 9 gives picture 6, -1
    // gives picture 0.
    mInstrument = juce::jlimit(0, kNumPictures - 1, id);

    const auto attribute = [preset](int field) -> const juce::String& {
        return preset->getAttribute(sFieldsNames[static_cast<size_t>(field)]);
    };
    mName.setText("PRESET : " + attribute(voc::kPresetName).toUpperCase(), juce::dontSendNotification);
    mPolyphony.setText("POLYPHONY : " + juce::String(voices) + (unison ? " UNISON" : ""), juce::dontSendNotification);
    mAuthor.setText(sFieldsTitle[voc::kPresetDesigner] + " : " + attribute(voc::kPresetDesigner).toUpperCase(),
                    juce::dontSendNotification);
    // The pictures may differ in width, so the centring is worked out again for the new one.
    resized();
    repaint();
}

void CPresetIdCard::presetManagerMessage(int what, int, int b, const void* p)
{
    auto* preset = static_cast<CQPreset*>(const_cast<void*>(p));
    // A rename reaches the card only for the preset it shows.
    if (what == 3 || (what == 1 && b == voc::kPresetName && preset == mPlayer->getCurrentPreset()))
        updateCard(preset);
}

void CPresetIdCard::paint(juce::Graphics& g)
{
    g.setColour(mLook.getLcdForeColour(-1));
    // The final true uses the picture's alpha as a mask filled with the current colour, so the
    // colour must be set first.
    g.drawImageAt(mPictures[mInstrument], mPictureX, mPictureY, true);
}

void CPresetIdCard::resized()
{
    const int w = getWidth(), h = getHeight();
    // The lines are stacked up from the bottom edge: at a height of 100 they start at 64, 76 and
    // 88.
    mName.setBounds(0, h - 3 * kLineHeight, w, kLineHeight);
    mPolyphony.setBounds(0, h - 2 * kLineHeight, w, kLineHeight);
    mAuthor.setBounds(0, h - kLineHeight, w, kLineHeight);
    mPictureX = (w - mPictures[mInstrument].getWidth()) / 2;
    mPictureY = 0;
}
