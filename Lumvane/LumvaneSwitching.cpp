// Preset switching: the slot of the new preset is prepared completely on the
// message thread, its values are reported, and the audio hand-over is left to the
// render thread (LumvaneRender.cpp).
#include "Lumvane/Lumvane.h"

#include "Lumvane/MessageThread.h"
#include "Lumvane/PlayerParameters.h"
#include "Lumvane/instruments/QuenvarInstrument.h"
#include "Lumvane/presets/CPresetManager.h"
#include "Lumvane/presets/CQPreset.h"

#include <chrono>
#include <cstdio>
#include <thread>

using namespace player_params;

namespace {

// Sets the flag for its lifetime and clears it on every way out.
class CSwitchInProgress
{
public:
    CSwitchInProgress(std::atomic<bool>& flag, std::atomic<CQuenvarInstrument*>& preparing, CQuenvarInstrument* slot)
        : mFlag(flag), mPreparing(preparing)
    {
        mPreparing.store(slot, std::memory_order_release);
        mFlag.store(true, std::memory_order_release);
    }
    ~CSwitchInProgress()
    {
        mFlag.store(false, std::memory_order_release);
        mPreparing.store(nullptr, std::memory_order_release);
    }

private:
    std::atomic<bool>& mFlag;
    std::atomic<CQuenvarInstrument*>& mPreparing;
};

} // namespace

bool Lumvane::isSwitching() const
{
    return mSwitching.load(std::memory_order_acquire) || mHandOver.isPending();
}

CQuenvarInstrument* Lumvane::getAnsweringInstrument() const
{
    if (CQuenvarInstrument* preparing = mPreparingInstrument.load(std::memory_order_acquire))
        return preparing;
    const CSlotHandOver::State handOver = mHandOver.state();
    if (handOver.step != CSlotHandOver::EStep::kIdle)
        return getInstrument(handOver.incoming);
    return getCurrentInstrument();
}

// Waits at most once, for up to 100 ms, for the render thread to finish an
// unfinished switch; goes on whatever it has done.
void Lumvane::waitForHandOver()
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kSwitchWaitMs);
    while (isSwitching() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void Lumvane::setPreset(CQPreset* preset)
{
    if (isSwitching())
        waitForHandOver();
    if (preset == nullptr || preset == mCurrentPreset)
        return;

    int instrumentId = -1;
    preset->getInstrumentId(instrumentId);
    CQuenvarInstrument* const slot = getInstrument(instrumentId);
    if (slot == nullptr)
    {
        std::printf("No instrument %d for preset %s\n", instrumentId, preset->mIds.c_str());
        std::fflush(stdout);
        return;
    }

    mRecalledSnap.store(-1, std::memory_order_relaxed);
    setCurrentSnap(-1);

    {
        const CSwitchInProgress switching(mSwitching, mPreparingInstrument, slot);

        // A slot that renders (current, fading out or incoming) is not reprogrammed
        // while it renders.
        CQuenvarInstrument* const current = getCurrentInstrument();
        const bool rendering = slot == current || mHandOver.involves(instrumentId);
        if (rendering)
            suspendProcessing(true);

        slot->loadDefaultMapping();
        slot->setPreset(preset);
        slot->forceParameters();
        slot->setGeneralTune(mGeneralTune.load(std::memory_order_relaxed));
        for (int macro = 0; macro < kParamNumParams; ++macro)
        {
            int engineParameter = -1;
            if (preset->getParamAssoc(macro, engineParameter))
                slot->associateParameter(macro, engineParameter);
        }
        for (int macro = 0; macro < kParamNumParams; ++macro)
        {
            const float stored = preset->getParameter(macro);
            if (stored >= 0.0f)
                slot->setParameter(macro, stored);
            const float value = slot->getParameter(macro);
            parameterChanged(macro, value); // shown and told to the host; no slot is written again
            if (lumvane::isMessageThread())
                mMidiManager.getMapper().informDeviceOfParameterChange(macro, value);
        }
        if (!lumvane::isMessageThread())
            informKeyboardOfValues();

        if (rendering)
            suspendProcessing(false);

        mCurrentPreset = preset;
        if (current != nullptr)
            mHandOver.publish(current->getInstrumentId(), instrumentId);
        else
            mCurrentInstrument.store(slot, std::memory_order_release);
    }

    if (mPresetManager != nullptr)
        mPresetManager->setCurrentPreset(mCurrentPreset);
    hostUpdateDisplay();
}

void Lumvane::changeToNextPreset(bool posted) { changeToNeighbour(1, posted); }

void Lumvane::changeToPreviousPreset(bool posted) { changeToNeighbour(-1, posted); }

// The preset `step` places away in the result list; nothing past either end, and
// nothing before the current preset when it is not in the list.
void Lumvane::changeToNeighbour(int step, bool posted)
{
    if (posted)
    {
        postMessage(new CPlayerMessage(step > 0 ? kPostNextPreset : kPostPreviousPreset, 0));
        return;
    }
    if (mPresetManager == nullptr)
        return;
    const int index = mPresetManager->getIndiceForPreset(mCurrentPreset);
    if (index < 0 && step < 0)
        return;
    if (CQPreset* neighbour = mPresetManager->getPreset(index + step))
        setPreset(neighbour);
}

void Lumvane::presetManagerMessage(int what, int, int b, const void* p)
{
    if (what != 1)
        return;
    if (b == lumvane::vocabulary::kFavourite)
        savePreferredPresets(true);
    if (p != nullptr && static_cast<const CQPreset*>(p)->mIsUser)
        saveUserPresets();
}
