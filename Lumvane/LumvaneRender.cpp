// The audio callback: MIDI, tempo, the hand-over between slots, rendering.
// Render thread: no lock, no allocation, no posting.
#include "Lumvane/Lumvane.h"

#include "Lumvane/instruments/QuenvarInstrument.h"

#include <cmath>

namespace {

// A gain ramp over the whole block on every output channel, once per distinct
// channel buffer (a host with one buffer hands the same memory twice). The gain
// of frame i is from + i * (to - from) / n.
void rampOutput(AudioSampleBuffer& output, float from, float to)
{
    const int n = output.getNumSamples();
    for (int channel = 0; channel < output.getNumChannels(); ++channel)
    {
        const float* samples = output.getReadPointer(channel);
        bool seen = false;
        for (int earlier = 0; earlier < channel && !seen; ++earlier)
            seen = output.getReadPointer(earlier) == samples;
        if (!seen)
            output.applyGainRamp(channel, 0, n, from, to);
    }
}

} // namespace

void Lumvane::processBlock(const AudioSampleBuffer& input, AudioSampleBuffer& output, bool accumulateOutput,
                           juce::MidiBuffer& midiMessages)
{
    mMidiManager.processMidi(midiMessages);

    AudioFilterBase::CurrentPositionInfo position;
    if (getCurrentPositionInfo(position))
        mPositionInfo = position;
    else
    {
        mPositionInfo = AudioFilterBase::CurrentPositionInfo();
        mPositionInfo.bpm = 120.0;
        mPositionInfo.timeSigNumerator = 4;
        mPositionInfo.timeSigDenominator = 4;
        const double estimate = mMidiManager.getEstimatedTempo();
        if (estimate > 0.0)
            mPositionInfo.bpm = std::floor(estimate + 0.5);
    }
    setEstimatedTempo(mPositionInfo.bpm);

    const CSlotHandOver::State handOver = mHandOver.state();
    if (handOver.step != CSlotHandOver::EStep::kIdle)
    {
        renderHandOver(handOver, input, output, accumulateOutput);
        return;
    }
    if (CQuenvarInstrument* slot = getCurrentInstrument())
        slot->processBlock(input, output, accumulateOutput, mMidiManager);
    else if (!accumulateOutput)
        output.clear();
}

void Lumvane::renderHandOver(const CSlotHandOver::State& state, const AudioSampleBuffer& input,
                             AudioSampleBuffer& output, bool accumulateOutput)
{
    if (state.step == CSlotHandOver::EStep::kFadeOut)
    {
        // The block's MIDI is dropped: only one all-notes-off reaches the slot.
        mMidiManager.replaceWithAllNotesOff();
        if (CQuenvarInstrument* slot = getInstrument(state.fadingOut))
        {
            slot->processBlock(input, output, accumulateOutput, mMidiManager);
            slot->releaseHeldNotesBeforeNextBlock();
            if (!accumulateOutput)
                rampOutput(output, 1.0f, 0.0f);
        }
        else if (!accumulateOutput)
            output.clear();
        mHandOver.fadedOut(state);
        return;
    }
    CQuenvarInstrument* slot = getInstrument(state.incoming);
    if (slot != nullptr)
    {
        mCurrentInstrument.store(slot, std::memory_order_release);
        slot->processBlock(input, output, accumulateOutput, mMidiManager);
        if (!accumulateOutput)
            rampOutput(output, 0.0f, 1.0f);
    }
    else if (!accumulateOutput)
        output.clear();
    mHandOver.fadedIn(state);
}
