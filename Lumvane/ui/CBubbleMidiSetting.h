// The MIDI-learn pop-up: for one player parameter (130 pixels wide) or two
// (270, the filter column's browse parameters) it shows the MIDI controller
// assigned to each, lets the user pick one from the MIDI manager's menu
// (CCCSelect) or learn it from the next controller that moves, and closes
// with its close cross. It takes the mouse clicks for itself.
//
// A Learn button shows "Learning ..." exactly while the MIDI manager learns
// that button's parameter: starting a learn resets the other button, and
// filling the pop-up for other parameters stops a learn that is running.
#pragma once

#include "Lumvane/ParamChangeEvent.h"
#include "Lumvane/midi/IMidiManager.h"
#include "Lumvane/ui/CBubble.h"
#include "Lumvane/ui/CLcdButton.h"
#include "Lumvane/ui/CLcdCloseButton.h"
#include "Lumvane/ui/CQLcdLabel.h"

class IQuenvarInstrument;
class IQuenvarEditor;

// The controller number of one parameter; a click opens the MIDI manager's
// controller menu for it.
class CCCSelect : public CQLcdLabel
{
public:
    CCCSelect(IQuenvarInstrument* instrument, CQLookAndFeel& lookAndFeel);

    void setParam(int parameter) { mParameter = parameter; }
    int getParam() const noexcept { return mParameter; }

    void mouseDown(const juce::MouseEvent&) override;

private:
    IQuenvarInstrument* mInstrument;
    int mParameter = -1;
};

class CBubbleMidiSetting : public CBubble,
                           public IMidiManagerListener,
                           public juce::Button::Listener,
                           public ParamChangeListener
{
public:
    static constexpr int kLearnFirst = 0;
    static constexpr int kLearnSecond = 1;
    static constexpr int kLearnThird = 2;
    static constexpr int kClose = 3;

    CBubbleMidiSetting(IQuenvarInstrument* instrument, IQuenvarEditor* editor, CQLookAndFeel& lookAndFeel);
    ~CBubbleMidiSetting() override;

    // Fills the pop-up for `first` and, unless -1, `second`. A negative first
    // only records that nothing is shown.
    void setParam(int first, int second);
    int getFirstParam() const noexcept { return mFirst; }
    int getSecondParam() const noexcept { return mSecond; }

    // Moves the pop-up down inside its parent when its top is above the
    // parent's, keeping the arrow on the control.
    void ensureIsVisible();

    void moved() override;
    void resized() override;
    void buttonClicked(juce::Button*) override;

    void midiActivity() override;
    void midiLearned(int parameter, int cc) override;
    void noteOnOff(int note, int on) override;
    void midiConfigChanged() override;

    void parameterChanged(ParamChangeEvent event) override;

    // The children, for layout checks and tests.
    CQLcdLabel& parameterLabel(int column) { return column == 0 ? mParamLabelLeft : mParamLabelRight; }
    CQLcdLabel& ccLabel(int column) { return column == 0 ? mCcLabelLeft : mCcLabelRight; }
    CQLcdLabel& nameField(int column) { return column == 0 ? mNameLeft : mNameRight; }
    CCCSelect& ccField(int column) { return column == 0 ? mCcLeft : mCcRight; }
    CLcdButton& learnButton(int index) { return index == 0 ? mLearnLeft : index == 1 ? mLearnRight : mLearnThird; }
    CLcdCloseButton& closeButton() { return mClose; }
    bool isLearningFlagSet() const noexcept { return mLearning; }

protected:
    void getContentSize(int& width, int& height) override;
    void paintContent(juce::Graphics&, int width, int height) override;

private:
    void layOut();
    void showController(CCCSelect& field, int cc);
    void setLearn(CLcdButton& button, bool on);
    void stopRunningLearn();

    int mFirst = -1;
    int mSecond = -1;
    IQuenvarInstrument* mInstrument;
    IQuenvarEditor* mEditor;
    CQLcdLabel mParamLabelLeft;
    CQLcdLabel mParamLabelRight;
    CQLcdLabel mAssignedLabel;
    CQLcdLabel mCcLabelLeft;
    CQLcdLabel mCcLabelRight;
    CQLcdLabel mAssignedValue;
    CQLcdLabel mNameLeft;
    CQLcdLabel mNameRight;
    CCCSelect mCcLeft;
    CCCSelect mCcRight;
    CLcdButton mLearnLeft;
    CLcdButton mLearnRight;
    CLcdButton mLearnThird;
    CLcdCloseButton mClose;
    bool mLearning = false;
    // The parameter the MIDI manager learns for a Learn button (-1 none), and
    // the parameters shown when that learn started.
    int mLearningParam = -1;
    int mLearnShownFirst = -1;
    int mLearnShownSecond = -1;
};
