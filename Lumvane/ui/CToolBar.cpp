/*
 * Builds the tool bar's widgets and relays between them and the player. Buttons carry an id as a
 * component property, which buttonClicked turns into a call on the instrument or the editor. In
 * the other direction, preset messages refresh the labels and enable or disable save and delete,
 * and MIDI activity lights the lamp. The instrument is used from the constructor to the
 * destructor, so it must outlive the bar.
 */
#include "Lumvane/ui/CToolBar.h"

#include "Lumvane/IQuenvarInstrument.h"
#include "Lumvane/presets/CQPreset.h"
#include "Lumvane/ui/CImageButton.h"
#include "Lumvane/ui/CMidiChannel.h"
#include "Lumvane/ui/CMidiLed.h"
#include "Lumvane/ui/CQKnob.h"
#include "Lumvane/ui/IQuenvarEditor.h"
#include "Lumvane/ui/Images.h"
#include "Lumvane/ui/Layout.h"
#include "Lumvane/ui/Typeface.h"
#include "Lumvane/ui/WidgetSupport.h"

namespace layout = lumvane::ui::layout;


// The caller owns the returned label and has to delete it or, as the constructor does, hand it to
// a smart pointer.
juce::Label* createTextLabel()
{
    auto* label = new juce::Label(juce::String(), juce::String());
    label->setColour(juce::Label::textColourId, juce::Colours::white);
    label->setFont(lumvane::ui::interfaceFont(10.0f));
    return label;
}

// Works in a fixed order: create the widgets, place them, show the current preset, then register
// as a listener. Registering last means that a message finds all widgets in place.
CToolBar::CToolBar(IQuenvarInstrument* instrument, IQuenvarEditor* editor, CQLookAndFeel& lookAndFeel)
    : mBackground(LUMVANE_IMAGE(tb_fond)),
      mInstrument(instrument),
      mEditor(editor),
      mLook(&lookAndFeel)
{
    // The id has to be stored here because buttonClicked identifies a button by this property
    // alone; without it the lookup falls back to 0.
    const auto addButton = [this](CImageButton& button, int id) {
        button.getProperties().set(lumvane::ui::kQuenvarIdProperty, id);
        addAndMakeVisible(button);
        button.addListener(this);
    };

    mSaveAs = std::make_unique<CImageButton>(lookAndFeel, false);
    mSaveAs->setImages(LUMVANE_IMAGE_DATA(tb_saveas_up), LUMVANE_IMAGE_DATA(tb_saveas_down));
    addButton(*mSaveAs, kSaveAs);
    // Delete and save take a third image for their disabled state, since these two are switched
    // off when the current preset is not a user preset.
    mDelete = std::make_unique<CImageButton>(lookAndFeel, false);
    mDelete->setImages(LUMVANE_IMAGE_DATA(tb_delete_up), LUMVANE_IMAGE_DATA(tb_delete_down),
                       LUMVANE_IMAGE_DATA(tb_delete_disable));
    addButton(*mDelete, kDelete);
    mSave = std::make_unique<CImageButton>(lookAndFeel, false);
    mSave->setImages(LUMVANE_IMAGE_DATA(tb_save_up), LUMVANE_IMAGE_DATA(tb_save_down),
                     LUMVANE_IMAGE_DATA(tb_save_disable));
    addButton(*mSave, kSave);

    mName.reset(createTextLabel());
    mInstrumentName.reset(createTextLabel());
    mType.reset(createTextLabel());
    for (auto* label : {mName.get(), mInstrumentName.get(), mType.get()})
        addAndMakeVisible(label);

    // Previous and next are also given a player parameter, but their clicks still arrive in
    // buttonClicked through the id like those of the other buttons.
    mPrevious = std::make_unique<CMidiImageButton>(lookAndFeel, instrument, editor, player_params::kPreviousPreset);
    mPrevious->setImages(LUMVANE_IMAGE_DATA(tb_up_up), LUMVANE_IMAGE_DATA(tb_up_down));
    addButton(*mPrevious, kPrevious);
    mNext = std::make_unique<CMidiImageButton>(lookAndFeel, instrument, editor, player_params::kNextPreset);
    mNext->setImages(LUMVANE_IMAGE_DATA(tb_down_up), LUMVANE_IMAGE_DATA(tb_down_down));
    addButton(*mNext, kNext);

    mImport = std::make_unique<CImageButton>(lookAndFeel, false);
    mImport->setImages(LUMVANE_IMAGE_DATA(tb_import_up), LUMVANE_IMAGE_DATA(tb_import_down));
    addButton(*mImport, kImport);
    mExport = std::make_unique<CImageButton>(lookAndFeel, false);
    mExport->setImages(LUMVANE_IMAGE_DATA(tb_export_up), LUMVANE_IMAGE_DATA(tb_export_down));
    addButton(*mExport, kExport);

    mChannel = std::make_unique<CMidiChannel>(instrument, lookAndFeel);
    mChannel->setColour(juce::Label::textColourId, juce::Colours::white);
    addAndMakeVisible(*mChannel);
    mMidiLamp = std::make_unique<CMidiLed>(LUMVANE_IMAGE_DATA(tb_midi_led));
    addAndMakeVisible(*mMidiLamp);

    mTune = std::make_unique<CQKnob>(lumvane::ui::playerParameterName(player_params::kGeneralTune), instrument, editor,
                                     player_params::kGeneralTune, LUMVANE_IMAGE_DATA(tb_knob_tune));
    addAndMakeVisible(*mTune);

    // Data and size pairs, so that the loop can pick the images by index. Both arrays must list
    // the pages in the same order.
    const std::pair<const char*, int> pageUp[3] = {{BinaryBitmap::tb_page1_up_png, BinaryBitmap::tb_page1_up_pngSize},
                                                   {BinaryBitmap::tb_page2_up_png, BinaryBitmap::tb_page2_up_pngSize},
                                                   {BinaryBitmap::tb_page3_up_png, BinaryBitmap::tb_page3_up_pngSize}};
    const std::pair<const char*, int> pageDown[3] = {
        {BinaryBitmap::tb_page1_down_png, BinaryBitmap::tb_page1_down_pngSize},
        {BinaryBitmap::tb_page2_down_png, BinaryBitmap::tb_page2_down_pngSize},
        {BinaryBitmap::tb_page3_down_png, BinaryBitmap::tb_page3_down_pngSize}};
    for (int i = 0; i < 3; ++i)
    {
        mPages[i] = std::make_unique<CImageButton>(lookAndFeel, false);
        mPages[i]->setImages(pageUp[i].first, pageUp[i].second, pageDown[i].first, pageDown[i].second);
        // Relies on the three page ids being consecutive from kFullPage. The button index is not
        // the editor's page number: button 0 has kFullPage, which opens page 2.
        addButton(*mPages[i], kFullPage + i);
    }

    // Only the corner is set for the image widgets, so their size has to come from the widgets
    // themselves. The labels and the channel field get full bounds from the layout.
    mSave->setTopLeftPosition(layout::kToolbarSave.x, layout::kToolbarSave.y);
    mSaveAs->setTopLeftPosition(layout::kToolbarSaveAs.x, layout::kToolbarSaveAs.y);
    mDelete->setTopLeftPosition(layout::kToolbarDelete.x, layout::kToolbarDelete.y);
    mName->setBounds(layout::kToolbarName.rect());
    mInstrumentName->setBounds(layout::kToolbarInstrument.rect());
    mType->setBounds(layout::kToolbarType.rect());
    mPrevious->setTopLeftPosition(layout::kToolbarPrevious.x, layout::kToolbarPrevious.y);
    mNext->setTopLeftPosition(layout::kToolbarNext.x, layout::kToolbarNext.y);
    mExport->setTopLeftPosition(layout::kToolbarExport.x, layout::kToolbarExport.y);
    mImport->setTopLeftPosition(layout::kToolbarImport.x, layout::kToolbarImport.y);
    mChannel->setBounds(layout::kToolbarChannel.rect());
    mMidiLamp->setTopLeftPosition(layout::kToolbarMidiLamp.x, layout::kToolbarMidiLamp.y);
    mTune->setTopLeftPosition(layout::kToolbarTuneKnob.x, layout::kToolbarTuneKnob.y);
    mPages[0]->setTopLeftPosition(layout::kToolbarPage1.x, layout::kToolbarPage1.y);
    mPages[1]->setTopLeftPosition(layout::kToolbarPage2.x, layout::kToolbarPage2.y);
    mPages[2]->setTopLeftPosition(layout::kToolbarPage3.x, layout::kToolbarPage3.y);

    CQPreset* current = mInstrument->getCurrentPreset();
    const bool user = current != nullptr && current->mIsUser;
    // Save needs a user preset with changes, delete any user preset. An unmodified user preset
    // therefore enables delete only, and with no current preset both are off and the labels stay
    // empty.
    mSave->setEnabled(user && current->mModified);
    mDelete->setEnabled(user);
    if (current != nullptr)
        showPreset(*current);

    // Either manager may be null, in which case the bar goes without its messages.
    if (auto* presets = mInstrument->getPresetManager())
        presets->addPresetManagerListener(this);
    if (auto* midi = mInstrument->getMidiManager())
        midi->addMidiManagerListener(this);
}

CToolBar::~CToolBar()
{
    // Both managers were given a pointer to this bar, so it has to be withdrawn before the widgets
    // that the callbacks use are destroyed.
    if (auto* presets = mInstrument->getPresetManager())
        presets->removePresetManagerListener(this);
    if (auto* midi = mInstrument->getMidiManager())
        midi->removeMidiManagerListener(this);
}

// Upper case is for display only; the preset's attributes keep their spelling. The texts are set
// without notification, so filling them in does not look like an edit to a label listener.
void CToolBar::showPreset(const CQPreset& preset)
{
    mInstrumentName->setText(preset.getAttribute("instrument_name").toUpperCase(), juce::dontSendNotification);
    mType->setText(preset.getAttribute("preset_type").toUpperCase(), juce::dontSendNotification);
    mName->setText(preset.getAttribute("preset_name").toUpperCase(), juce::dontSendNotification);
}

void CToolBar::buttonClicked(juce::Button* button)
{
    // A button without the property yields 0, the fallback given here.
    switch (lumvane::ui::intProperty(*button, lumvane::ui::kQuenvarIdProperty, 0))
    {
        case kSaveAs: mInstrument->newPreset(); break;
        case kDelete: mInstrument->deletePreset(); break;
        case kSave: mInstrument->saveCurrentPreset(); break;
        case kEditPreset: mEditor->showPresetEditor(true); break;
        case kImport: mInstrument->importPresets(); break;
        case kExport: mInstrument->exportPresets(); break;
        case kPrevious: mInstrument->changeToPreviousPreset(false); break;
        case kNext: mInstrument->changeToNextPreset(false); break;
        case kFullPage: mEditor->changeToPage(2); break;
        case kSynthPage: mEditor->changeToPage(0); break;
        case kPresetPage: mEditor->changeToPage(1); break;
        default: break;
    }
}

// The pointer is read as a preset before the message number is looked at, so p must be a CQPreset
// or null for every message that arrives.
void CToolBar::presetManagerMessage(int what, int, int, const void* p)
{
    const auto* preset = static_cast<const CQPreset*>(p);
    const bool user = preset != nullptr && preset->mIsUser;
    if (what == 1 || what == 6)
    {
        // Messages 1 and 6 can concern a preset other than the current one, which must not affect
        // the save button. Delete is left alone, as the current preset stays the same.
        if (preset != nullptr && preset == mInstrument->getCurrentPreset())
            mSave->setEnabled(user);
    }
    else if (what == 3)
    {
        // A null preset leaves the previous texts in the labels but switches both buttons off.
        if (preset != nullptr)
            showPreset(*preset);
        mSave->setEnabled(user);
        mDelete->setEnabled(user);
    }
}

void CToolBar::midiActivity()
{
    if (mMidiLamp != nullptr)
        mMidiLamp->lightOn(kMidiLampMs);
}

// Of the MIDI callbacks here, only midiActivity changes anything in the bar.
void CToolBar::midiLearned(int, int) {}

void CToolBar::noteOnOff(int, int) {}

void CToolBar::midiConfigChanged() {}

void CToolBar::paint(juce::Graphics& g)
{
    // Filled first so that no area is left undrawn where the picture does not reach or when it is
    // not valid.
    g.fillAll(juce::Colours::black);
    if (mBackground.isValid())
        g.drawImageAt(mBackground, 0, 0);
}
