/*
 * Fills and lays out a bubble that shows which MIDI controller drives one or two parameters, and
 * runs the learning of a new one. setParam stores the parameter pair, fills the fields and hides
 * the right column when there is no second parameter; the content size depends on that pair, so
 * setParam has to come before the setPosition that sizes the bubble. Clicks on the buttons arrive
 * in buttonClicked, which starts or stops a learn at the MIDI manager, and the result comes back
 * through midiLearned. mLearningParam ties the two together: it holds the parameter being learned,
 * or -1. The MIDI manager may be null, in which case the bubble still works but shows "none".
 */
#include "Lumvane/ui/CBubbleMidiSetting.h"

#include "Lumvane/FullPlugin.h"
#include "Lumvane/IQuenvarInstrument.h"
#include "Lumvane/ui/IQuenvarEditor.h"
#include "Lumvane/ui/Layout.h"
#include "Lumvane/wrapper/ParameterNames.h"

namespace {

constexpr int kNumPlayerParameters = 42; // entries of sParamNames
const juce::Identifier kIdProperty("quenvar_id");
const juce::String kLearn("Learn");
const juce::String kLearningText("Learning ...");

// The bounds test comes first so that the table is not read outside its entries: -1 and 42 both
// give an empty string, 41 is the last index looked up.
juce::String parameterName(int parameter)
{
    if (parameter < 0 || parameter >= kNumPlayerParameters || sParamNames[parameter] == nullptr)
        return {};
    return juce::String(sParamNames[parameter]);
}

} // namespace

CCCSelect::CCCSelect(IQuenvarInstrument* instrument, CQLookAndFeel& lookAndFeel)
    : CQLcdLabel(lookAndFeel),
      mInstrument(instrument)
{
    setTransparentBack(true);
    setJustificationType(juce::Justification::centred);
}

// The menu is opened for mParameter, so the owner has to call setParam on this field whenever the
// bubble is filled for another parameter.
void CCCSelect::mouseDown(const juce::MouseEvent&)
{
    if (auto* midi = mInstrument->getMidiManager())
        midi->showCCSelect(mParameter, *mLook);
}

CBubbleMidiSetting::CBubbleMidiSetting(IQuenvarInstrument* instrument, IQuenvarEditor* editor,
                                       CQLookAndFeel& lookAndFeel)
    : mInstrument(instrument),
      mEditor(editor),
      mParamLabelLeft({}, "Parameter: ", lookAndFeel),
      mParamLabelRight({}, "Parameter: ", lookAndFeel),
      mAssignedLabel({}, "Assigned Parameter: ", lookAndFeel),
      mCcLabelLeft({}, "Midi CC: ", lookAndFeel),
      mCcLabelRight({}, "Midi CC: ", lookAndFeel),
      mAssignedValue(lookAndFeel),
      mNameLeft(lookAndFeel),
      mNameRight(lookAndFeel),
      mCcLeft(instrument, lookAndFeel),
      mCcRight(instrument, lookAndFeel),
      mLearnLeft(kLearn, lookAndFeel),
      mLearnRight(kLearn, lookAndFeel),
      mLearnThird(kLearn, lookAndFeel),
      mClose(lookAndFeel)
{
    setInterceptsMouseClicks(true, true);
    for (auto* label : {&mParamLabelLeft, &mParamLabelRight, &mCcLabelLeft, &mCcLabelRight})
    {
        label->setJustificationType(juce::Justification::centredRight);
        label->setTransparentBack(true);
    }
    for (auto* label : {&mNameLeft, &mNameRight, &mAssignedLabel, &mAssignedValue})
        label->setTransparentBack(true);
    // The ids are stored on the buttons themselves, so that the one listener method can tell them
    // apart with a switch instead of comparing pointers.
    mLearnLeft.getProperties().set(kIdProperty, kLearnFirst);
    mLearnRight.getProperties().set(kIdProperty, kLearnSecond);
    mLearnThird.getProperties().set(kIdProperty, kLearnThird);
    mClose.getProperties().set(kIdProperty, kClose);
    for (juce::Button* button : {static_cast<juce::Button*>(&mLearnLeft), static_cast<juce::Button*>(&mLearnRight),
                                 static_cast<juce::Button*>(&mLearnThird), static_cast<juce::Button*>(&mClose)})
        button->addListener(this);
    for (juce::Component* child :
         {static_cast<juce::Component*>(&mParamLabelLeft), static_cast<juce::Component*>(&mNameLeft),
          static_cast<juce::Component*>(&mCcLabelLeft), static_cast<juce::Component*>(&mCcLeft),
          static_cast<juce::Component*>(&mLearnLeft), static_cast<juce::Component*>(&mParamLabelRight),
          static_cast<juce::Component*>(&mNameRight), static_cast<juce::Component*>(&mCcLabelRight),
          static_cast<juce::Component*>(&mCcRight), static_cast<juce::Component*>(&mLearnRight),
          static_cast<juce::Component*>(&mAssignedLabel), static_cast<juce::Component*>(&mAssignedValue),
          static_cast<juce::Component*>(&mLearnThird), static_cast<juce::Component*>(&mClose)})
        addAndMakeVisible(child);
    // These two registrations are undone in the destructor; one added here needs its counterpart
    // there.
    if (auto* midi = mInstrument->getMidiManager())
        midi->addMidiManagerListener(this);
    CFullPlugin::addParamChangeListener(this);
}

// Unregisters while the child components still exist, because the callbacks write to the labels
// and buttons.
CBubbleMidiSetting::~CBubbleMidiSetting()
{
    CFullPlugin::removeParamChangeListener(this);
    if (auto* midi = mInstrument->getMidiManager())
        midi->removeMidiManagerListener(this);
}

// Controller 0 is a real number and is shown as "0"; a negative one means that nothing is assigned
// and gives "none".
void CBubbleMidiSetting::showController(CCCSelect& field, int cc)
{
    field.setText(cc < 0 ? juce::String("none") : juce::String(cc), juce::dontSendNotification);
}

// Toggle state and caption change together here, since buttonClicked later reads the toggle state
// to decide between starting and stopping. No notification is sent, so resetting a button from
// code does not come back as a click.
void CBubbleMidiSetting::setLearn(CLcdButton& button, bool on)
{
    button.setToggleState(on, juce::dontSendNotification);
    button.setButtonText(on ? kLearningText : kLearn);
}

// Ends the learn at the manager and brings both column buttons and mLearningParam back to rest.
// The third button is left alone, as its learn does not go through the manager.
void CBubbleMidiSetting::stopRunningLearn()
{
    if (auto* midi = mInstrument->getMidiManager())
        midi->stopLearning();
    setLearn(mLearnLeft, false);
    setLearn(mLearnRight, false);
    mLearningParam = -1;
}

void CBubbleMidiSetting::setParam(int first, int second)
{
    // A learn survives being filled again for the same pair and also a negative first, so hiding
    // does not cancel it here. Started with 5 and -1 shown, it goes on after setParam(-1, -1) and
    // setParam(5, -1), but setParam(7, -1) stops it. This must run before the fields are refilled.
    if (mLearningParam >= 0 && first >= 0 && (first != mLearnShownFirst || second != mLearnShownSecond))
        stopRunningLearn();

    // Stored even when first is negative, so that midiLearned no longer finds a shown parameter to
    // update.
    mFirst = first;
    mSecond = second;
    mLearning = false;
    if (first < 0)
        return;

    auto* midi = mInstrument->getMidiManager();
    mNameLeft.setText(parameterName(first), juce::dontSendNotification);
    showController(mCcLeft, midi != nullptr ? midi->getCC2Param(first) : -1);
    mCcLeft.setParam(first);

    // Just -1 means "no second parameter"; getContentSize makes the same test, and the two have to
    // agree or the column and the width will not match.
    const bool two = second != -1;
    if (two)
    {
        mNameRight.setText(parameterName(second), juce::dontSendNotification);
        showController(mCcRight, midi != nullptr ? midi->getCC2Param(second) : -1);
        mCcRight.setParam(second);
    }
    for (juce::Component* child : {static_cast<juce::Component*>(&mParamLabelRight), static_cast<juce::Component*>(&mNameRight),
                                   static_cast<juce::Component*>(&mCcLabelRight), static_cast<juce::Component*>(&mCcRight),
                                   static_cast<juce::Component*>(&mLearnRight)})
        child->setVisible(two);
    // The constructor made all children visible, so the assigned-parameter row has to be hidden
    // here at each fill.
    mAssignedLabel.setVisible(false);
    mAssignedValue.setVisible(false);
    mLearnThird.setVisible(false);
    layOut();
}

void CBubbleMidiSetting::getContentSize(int& width, int& height)
{
    using namespace lumvane::ui::layout;
    width = mSecond == -1 ? kMidiPopupSingleWidth : kMidiPopupDoubleWidth;
    height = kMidiPopupHeight;
}

void CBubbleMidiSetting::paintContent(juce::Graphics&, int, int) {}

// The content area can shift inside the bubble without a change of size: above the target it
// starts 4 pixels from the top, below it 12, because the arrow is then on top. Such a change
// reaches the children through moved, not resized.
void CBubbleMidiSetting::moved()
{
    layOut();
}

void CBubbleMidiSetting::resized()
{
    layOut();
}

// Places the children relative to the content area. The right column repeats the left one 130
// pixels further on (8 and 138, 61 and 191, 33 and 163) and is placed even while hidden.
void CBubbleMidiSetting::layOut()
{
    const auto content = getContentArea();
    const int x = content.getX();
    const int y = content.getY();
    mParamLabelLeft.setBounds(x + 8, y + 23, 50, 15);
    mNameLeft.setBounds(x + 61, y + 23, 70, 15);
    mCcLabelLeft.setBounds(x + 8, y + 43, 50, 15);
    mCcLeft.setBounds(x + 61, y + 43, 70, 15);
    mLearnLeft.setBounds(x + 33, y + 68, 60, 15);
    mParamLabelRight.setBounds(x + 138, y + 23, 50, 15);
    mNameRight.setBounds(x + 191, y + 23, 70, 15);
    mCcLabelRight.setBounds(x + 138, y + 43, 50, 15);
    mCcRight.setBounds(x + 191, y + 43, 70, 15);
    mLearnRight.setBounds(x + 163, y + 68, 60, 15);
    mAssignedLabel.setBounds(x + 8, y + 98, 80, 15);
    mAssignedValue.setBounds(x + 18, y + 118, 120, 15);
    mLearnThird.setBounds(x + 33, y + 143, 60, 15);
    // Anchored to the right edge, so the cross follows the width: its right side is at 123 in a
    // content 130 wide and at 263 in one 270 wide. Its size is left as it is.
    mClose.setTopRightPosition(x + content.getWidth() - 7, y + 8);
}

// At y = -30 the bubble moves down by 30 and ends at 0. A top edge already inside the parent
// causes no move.
void CBubbleMidiSetting::ensureIsVisible()
{
    if (getY() < 0)
        moveKeepingArrow(0, -getY());
}

void CBubbleMidiSetting::buttonClicked(juce::Button* button)
{
    // A button without the property gives -1 and falls through to the default case.
    const int id = button->getProperties().getWithDefault(kIdProperty, -1);
    auto* midi = mInstrument->getMidiManager();
    switch (id)
    {
        case kLearnFirst:
        case kLearnSecond:
        {
            auto& pressed = id == kLearnFirst ? mLearnLeft : mLearnRight;
            // An active toggle means that this button's learn is running, so the click cancels it.
            if (pressed.getToggleState())
            {
                setLearn(pressed, false);
                mLearningParam = -1;
                if (midi != nullptr)
                    midi->stopLearning();
            }
            else
            {
                // One learn runs at a time, so the other column's button is reset before this one
                // is switched on.
                setLearn(id == kLearnFirst ? mLearnRight : mLearnLeft, false);
                setLearn(pressed, true);
                mLearningParam = id == kLearnFirst ? mFirst : mSecond;
                // The pair on display is remembered, not just the learned parameter, because
                // setParam compares both to decide whether the learn may go on.
                mLearnShownFirst = mFirst;
                mLearnShownSecond = mSecond;
                if (midi != nullptr)
                    midi->startLearning(mLearningParam);
            }
            break;
        }
        // Flips a local flag only; the manager is not told, and the next parameterChanged ends
        // this state.
        case kLearnThird:
            setLearn(mLearnThird, !mLearnThird.getToggleState());
            mLearning = mLearnThird.getToggleState();
            break;
        // The learn has to be ended explicitly here, because filling the bubble with a negative
        // first would leave it running.
        case kClose:
            setLearn(mLearnLeft, false);
            setLearn(mLearnRight, false);
            setLearn(mLearnThird, false);
            mLearningParam = -1;
            if (midi != nullptr)
                midi->stopLearning();
            mEditor->hideBubbleMidi();
            break;
        default:
            break;
    }
}

void CBubbleMidiSetting::midiActivity() {}

// Works in two steps: the first ends the tracked learn whatever is on display, the second
// refreshes the field of a parameter that is shown. With 12 learned and shown on the left, cc 74
// resets the buttons and puts "74" in the left field. The tests for parameter >= 0 matter because
// -1 is the resting value of mLearningParam and mSecond and would otherwise match.
void CBubbleMidiSetting::midiLearned(int parameter, int cc)
{
    if (parameter >= 0 && parameter == mLearningParam)
    {
        setLearn(mLearnLeft, false);
        setLearn(mLearnRight, false);
        mLearningParam = -1;
    }
    if (parameter >= 0 && parameter == mFirst)
    {
        showController(mCcLeft, cc);
        setLearn(mLearnLeft, false);
    }
    else if (parameter >= 0 && parameter == mSecond)
    {
        showController(mCcRight, cc);
        setLearn(mLearnRight, false);
    }
    repaint();
}

void CBubbleMidiSetting::noteOnOff(int, int) {}

void CBubbleMidiSetting::midiConfigChanged() {}

// The event is not examined: whichever parameter changed, the third button's learn is over.
void CBubbleMidiSetting::parameterChanged(ParamChangeEvent)
{
    setLearn(mLearnThird, false);
    mLearning = false;
    repaint();
}
