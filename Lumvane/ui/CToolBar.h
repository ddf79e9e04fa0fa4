// The bar at the top of the editor: save, save as and delete of the current
// user preset; its name, instrument and type; previous and next preset;
// export and import; the MIDI receive channel and activity lamp; the general
// tune knob; and the three page buttons. One click handler serves every
// button, told apart by its "quenvar_id" property.
//
// Save and delete are enabled for user presets only. At start save waits for
// changed values; after a preset change it is enabled for any user preset,
// and an attribute change of the current preset (its name, type,
// characteristics) enables it again. Attribute changes of other presets
// leave it alone.
#pragma once

#include "Lumvane/midi/IMidiManager.h"
#include "Lumvane/presets/IPresetManager.h"
#include "Lumvane/ui/CPanel.h"

#include <memory>

class IQuenvarInstrument;
class IQuenvarEditor;
class CQLookAndFeel;
class CQPreset;
class CImageButton;
class CMidiImageButton;
class CMidiLed;
class CMidiChannel;
class CQKnob;

// A white text label of the toolbar (font height 10); the caller owns it.
juce::Label* createTextLabel();

class CToolBar : public CPanel,
                 public juce::Button::Listener,
                 public PresetManagerListener,
                 public IMidiManagerListener
{
public:
    // "quenvar_id" of the buttons.
    enum Id
    {
        kSaveAs = 4,
        kDelete = 5,
        kSave = 6,
        kEditPreset = 7, // no toolbar button carries it
        kImport = 8,
        kExport = 9,
        kPrevious = 11,
        kNext = 12,
        kFullPage = 13,
        kSynthPage = 14,
        kPresetPage = 15,
    };
    static constexpr int kMidiLampMs = 500;

    CToolBar(IQuenvarInstrument* instrument, IQuenvarEditor* editor, CQLookAndFeel& lookAndFeel);
    ~CToolBar() override;

    void buttonClicked(juce::Button*) override;
    void presetManagerMessage(int what, int a, int b, const void* p) override;
    void midiActivity() override;
    void midiLearned(int param, int cc) override;
    void noteOnOff(int note, int on) override;
    void midiConfigChanged() override;
    void paint(juce::Graphics&) override;

    CImageButton& saveButton() { return *mSave; }
    CImageButton& saveAsButton() { return *mSaveAs; }
    CImageButton& deleteButton() { return *mDelete; }
    CMidiImageButton& previousButton() { return *mPrevious; }
    CMidiImageButton& nextButton() { return *mNext; }
    CImageButton& importButton() { return *mImport; }
    CImageButton& exportButton() { return *mExport; }
    CImageButton& pageButton(int index) { return *mPages[index]; }
    juce::Label& nameLabel() { return *mName; }
    juce::Label& instrumentLabel() { return *mInstrumentName; }
    juce::Label& typeLabel() { return *mType; }
    CMidiLed& midiLamp() { return *mMidiLamp; }
    CMidiChannel& channelLabel() { return *mChannel; }
    CQKnob& tuneKnob() { return *mTune; }

private:
    void showPreset(const CQPreset& preset);

    juce::Image mBackground;
    IQuenvarInstrument* mInstrument;
    IQuenvarEditor* mEditor;
    std::unique_ptr<CImageButton> mSaveAs;
    std::unique_ptr<CImageButton> mSave;
    std::unique_ptr<CImageButton> mDelete;
    std::unique_ptr<juce::Label> mName;
    std::unique_ptr<juce::Label> mInstrumentName;
    std::unique_ptr<juce::Label> mType;
    std::unique_ptr<CMidiImageButton> mPrevious;
    std::unique_ptr<CMidiImageButton> mNext;
    std::unique_ptr<CImageButton> mImport;
    std::unique_ptr<CImageButton> mExport;
    std::unique_ptr<CMidiLed> mMidiLamp;
    std::unique_ptr<CMidiChannel> mChannel;
    std::unique_ptr<CQKnob> mTune;
    std::unique_ptr<CImageButton> mPages[3];
    CQLookAndFeel* mLook;
};
