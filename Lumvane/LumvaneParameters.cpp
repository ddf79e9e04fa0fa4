// The player parameters: what the host sees, and what every get and set does.
#include "Lumvane/Lumvane.h"

#include "Lumvane/MessageThread.h"
#include "Lumvane/PlayerParameters.h"
#include "Lumvane/instruments/QuenvarInstrument.h"
#include "Lumvane/presets/CQPreset.h"
#include "Lumvane/ui/IQuenvarEditor.h"

#include <algorithm>

using namespace player_params;

// Routes each parameter number to whatever holds or handles it. Macro values live in an instrument
// slot, tune and octave shift in atomics of the player, and other numbers trigger snapshot, preset
// or editor commands. setParameter does the work directly, while parameterChanged goes through the
// host for macros, the only parameters counted here. Macro reads and writes use the answering
// slot, whereas the queries about the engine use the current one. Changed values are passed to
// reportToEditor so that the display can follow.
int Lumvane::getNumParameters() { return kParamNumParams; }

// Names exist for every player parameter; the host asks for 0..16.
juce::String Lumvane::getParameterName(int index)
{
    // This bound protects the name table and covers more than the macros; outside it the name is
    // empty.
    if (index < 0 || index >= kNumPlayerParams)
        return {};
    return juce::String::fromUTF8(sParamNames[index]);
}

// Always the current slot, also while a preset switch is in progress.
juce::String Lumvane::getParameterText(int index)
{
    if (!isMacro(index))
        return {};
    CQuenvarInstrument* slot = getCurrentInstrument();
    if (slot == nullptr)
        return "0";
    // Two decimals: 0.456 is shown as "0.46".
    return juce::String(slot->getParameter(index), 2);
}

// A macro without a slot falls through to the end, like an unknown index: 0 once the player is
// initialised, otherwise initialisation runs first.
float Lumvane::getParameter(int index)
{
    if (isMacro(index))
        if (CQuenvarInstrument* slot = getAnsweringInstrument())
            return slot->getParameter(index);
    if (index == kGeneralTune)
        return mGeneralTune.load(std::memory_order_relaxed);
    if (index == kOctaveShift)
        return mOctaveShift.load(std::memory_order_relaxed);
    if (isInitialised())
        return 0.0f;
    // The second call ends only because initialize() is expected to make isInitialised() true;
    // without that the recursion would not stop.
    initialize();
    return getParameter(index);
}

void Lumvane::setOctaveShift(float value)
{
    // The limited value is both stored and reported, so the editor never shows a shift outside -3
    // to 3.
    const float shift = std::clamp(value, -3.0f, 3.0f);
    mOctaveShift.store(shift, std::memory_order_relaxed);
    reportToEditor(kOctaveShift, shift);
}

void Lumvane::setParameter(int index, float value)
{
    if (isMacro(index))
    {
        // A negative macro value reaches no slot and leaves the recalled snapshot alone; it is
        // only reported to the editor.
        if (value >= 0.0f)
        {
            // Once a macro moves, the state no longer matches the recalled snapshot. Clearing the
            // number lets recallSnapShot accept the same snapshot again.
            mRecalledSnap.store(-1, std::memory_order_relaxed);
            // While a switch is being prepared nothing reaches a slot; once it is
            // handed over, the incoming slot takes the value.
            if (!mSwitching.load(std::memory_order_acquire))
            {
                CQuenvarInstrument* slot = getAnsweringInstrument();
                if (slot != nullptr)
                    slot->setParameter(index, value);
            }
        }
        reportToEditor(index, value);
        return;
    }
    if (index >= kFirstSnapshotRecall && index < kFirstSnapshotRecall + MAX_PRESET_VARIATION)
    {
        // Acts as a button: above 0.5 it fires, anything else is ignored. The work is posted, not
        // done here, as this can be called from a thread that must not load presets.
        if (value > 0.5f)
            recallSnapShot(index - kFirstSnapshotRecall, true);
        return;
    }
    if (index >= kFirstSnapshotSave && index < kFirstSnapshotSave + MAX_PRESET_VARIATION)
    {
        if (value > 0.5f)
            saveSnapShot(index - kFirstSnapshotSave, true);
        return;
    }
    switch (index)
    {
    case kNextPreset:
    case kPreviousPreset:
    {
        std::atomic<bool>& latch = index == kNextPreset ? mNextPresetLatch : mPreviousPresetLatch;
        // The latch makes one press give one step while the value stays high. The series 1.0, 1.0,
        // 0.2, 0.9 steps at the first and the last value; exactly 0.5 neither fires nor releases.
        if (value > 0.5f && !latch.exchange(true))
        {
            if (index == kNextPreset)
                changeToNextPreset(true);
            else
                changeToPreviousPreset(true);
        }
        else if (value < 0.5f)
            latch.store(false);
        return;
    }
    case kBrowse:
    case kBrowseActivate:
        // The editor is the message thread's; nothing else may call it.
        if (lumvane::isMessageThread())
            if (IQuenvarEditor* editor = activeQuenvarEditor())
            {
                // Only the sign counts: the focus moves one step forward or back, and 0 moves
                // nothing.
                if (index == kBrowse && value != 0.0f)
                    editor->browseFocus(value > 0.0f ? 1 : -1);
                else if (index == kBrowseActivate && value > 0.0f)
                    editor->browseAction();
            }
        return;
    case kGeneralTune:
    {
        // Kept in the player as well as in the slot, so getParameter can answer without a slot.
        mGeneralTune.store(value, std::memory_order_relaxed);
        CQuenvarInstrument* const current = getCurrentInstrument();
        if (current != nullptr)
            current->setGeneralTune(value);
        // A slot already handed over but not heard yet keeps the new tune too.
        const CSlotHandOver::State handOver = mHandOver.state();
        if (handOver.step != CSlotHandOver::EStep::kIdle)
            if (CQuenvarInstrument* incoming = getInstrument(handOver.incoming); incoming != current && incoming != nullptr)
                incoming->setGeneralTune(value);
        reportToEditor(index, value);
        return;
    }
    case kOctaveShift:
        setOctaveShift(value);
        return;
    case kOctaveShiftUp:
    case kOctaveShiftDown:
        // The step goes back through kOctaveShift to be limited and reported there: up from 3 asks
        // for 4 and stays at 3.
        if (value > 0.0f)
            setParameter(kOctaveShift,
                         mOctaveShift.load(std::memory_order_relaxed) + (index == kOctaveShiftUp ? 1.0f : -1.0f));
        else
            reportToEditor(index, value);
        return;
    default:
        // 17, 42 and up (the editor's highlight and ghost channels among them).
        reportToEditor(index, value);
        return;
    }
}

// Before initialisation is complete, and for anything but a macro, the value is set without
// telling the host.
void Lumvane::parameterChanged(int index, float value)
{
    if (isInitialisationComplete() && isMacro(index))
        setParameterNotifyingHost(index, value);
    else
        setParameter(index, value);
}

void Lumvane::associateParameter(int playerIndex, int engineIndex)
{
    CQuenvarInstrument* slot = getCurrentInstrument();
    if (slot == nullptr)
        return;
    // The preset records the link too, so it belongs to the preset and not just to the slot
    // playing it.
    if (mCurrentPreset != nullptr)
        mCurrentPreset->setParamAssoc(playerIndex, engineIndex);
    slot->associateParameter(playerIndex, engineIndex);
    // Sends the macro's value out again, now under the new link.
    parameterChanged(playerIndex, getParameter(playerIndex));
}

int Lumvane::getNumPlugParameters()
{
    CQuenvarInstrument* slot = getCurrentInstrument();
    return slot != nullptr ? slot->getNumParameters() : 0;
}

bool Lumvane::isParameterPertinent(int engineIndex)
{
    CQuenvarInstrument* slot = getCurrentInstrument();
    return slot != nullptr && slot->isParameterPertinent(engineIndex) != 0;
}

juce::String Lumvane::getPlugParameterName(int index, bool isEngineIndex)
{
    CQuenvarInstrument* slot = getCurrentInstrument();
    return slot != nullptr ? slot->getParameterName(index, isEngineIndex) : juce::String();
}

juce::String Lumvane::getPlugParameterLongName(int index, bool isEngineIndex)
{
    CQuenvarInstrument* slot = getCurrentInstrument();
    return slot != nullptr ? slot->getParameterLongName(index, isEngineIndex) : juce::String();
}

void Lumvane::getPolyphony(int& voices, bool& unison)
{
    // Without a slot both arguments keep what the caller put in them, so they need a value
    // beforehand.
    if (CQuenvarInstrument* slot = getCurrentInstrument())
        slot->getPolyphony(voices, unison);
}

int Lumvane::getPerfParCapability(int type)
{
    CQuenvarInstrument* slot = getCurrentInstrument();
    return slot != nullptr ? slot->getPerfParCapability(type) : 0;
}

int Lumvane::getPerfParValue(int type)
{
    CQuenvarInstrument* slot = getCurrentInstrument();
    return slot != nullptr ? slot->getPerfParValue(type) : 0;
}

// Reaches the current slot only. During a switch setXmlState therefore writes to the incoming slot
// itself.
void Lumvane::setPerfParValue(int type, int value)
{
    if (CQuenvarInstrument* slot = getCurrentInstrument())
        slot->setPerfParValue(type, value);
}

// Set for the class and not for one slot, so it needs no slot to exist; processBlock calls it once
// per block.
void Lumvane::setEstimatedTempo(double bpm) { CQuenvarInstrument::setEstimatedTempo(bpm); }
