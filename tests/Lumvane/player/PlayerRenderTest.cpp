// The render path: the tempo handed to the engines, the two-block hand-over of a
// preset switch, and what the render thread may not do.
#include "PlayerFixture.h"

#include "common/AllocCounter.h"
#include "Lumvane/FindFolder.h"

#include <cmath>

namespace player_test {
namespace {

// The probe engine writes processedFrames + i on the left and its negation on the
// right; so a block's output tells the gain of every frame.
class PlayerRender : public PlayerTest
{
protected:
    // Probes as instruments 0 and 3, a preset of each; instrument 0's is current
    // and steady.
    void startOnTwoInstruments()
    {
        installProbes({0, 3});
        start({presetDesc(0, 1, "A1", "A1"), presetDesc(0, 2, "A2", "A2"), presetDesc(3, 1, "D1", "D1")});
        ASSERT_EQ(player->getCurrentPreset(), preset("A1")); // the start preset
        render(64);
        render(64);
        ASSERT_FALSE(player->isSwitching());
    }

    // The tempo answered to an engine's time request, or a negative value for none.
    double tempoSeenBy(int instrument, std::int32_t& flags)
    {
        audioMasterCallback callback = probe(instrument).hostCallback;
        const auto* info = reinterpret_cast<const VstTimeInfo*>(callback(nullptr, audioMasterGetTime, 0, 0, nullptr, 0.0f));
        flags = info != nullptr ? info->flags : 0;
        return info != nullptr ? info->tempo : -1.0;
    }
};

TEST_F(PlayerRender, TheHostsTempoElseTheClockEstimateElse120ReachesTheEngines)
{
    installProbes({0});
    start();
    std::int32_t flags = 0;

    host.position.bpm = 133.0;
    render(64);
    EXPECT_DOUBLE_EQ(tempoSeenBy(0, flags), 133.0);
    EXPECT_EQ(flags, 0x400);
    EXPECT_DOUBLE_EQ(player->getPositionInfo().bpm, 133.0);

    // A host that gives no tempo: 0, and the engines get no time information.
    host.position.bpm = 0.0;
    render(64);
    EXPECT_LT(tempoSeenBy(0, flags), 0.0);

    // No position at all: 120, 4/4.
    host.answerPosition = false;
    render(64);
    EXPECT_DOUBLE_EQ(tempoSeenBy(0, flags), 120.0);
    EXPECT_EQ(player->getPositionInfo().timeSigNumerator, 4);
    EXPECT_EQ(player->getPositionInfo().timeSigDenominator, 4);

    // ... unless MIDI clock gave an estimate, rounded to whole beats per minute.
    juce::MidiBuffer clocks;
    for (int i = 0; i < 24; ++i)
        clocks.addEvent(juce::MidiMessage::midiClock(), i);
    for (int quarter = 0; quarter < 4; ++quarter)
    {
        if (quarter > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(70));
        render(64, clocks);
    }
    const double estimate = player->getMidiManagerObject().getEstimatedTempo();
    ASSERT_GT(estimate, 0.0);
    EXPECT_DOUBLE_EQ(tempoSeenBy(0, flags), std::floor(estimate + 0.5));
}

// A switch between instruments: a fade-out block of the old slot with its MIDI
// replaced by one all-notes-off at frame 0, a fade-in block of the new slot, then
// steady output; whatever the block size. Gain of frame i in a block of n frames,
// as the framework's gain ramp applies it: from + i * (to - from) / n.
TEST_F(PlayerRender, ASwitchFadesOutFadesInThenPlaysSteadyAtEveryBlockSize)
{
    for (const int frames : {64, 512})
    {
        startOnTwoInstruments();
        CProbeLog& old = probe(0);
        CProbeLog& incoming = probe(3);
        player->setPreset(preset("D1"));
        EXPECT_TRUE(player->isSwitching());
        old.clearCalls();
        incoming.clearCalls();

        juce::MidiBuffer midi;
        midi.addEvent(juce::MidiMessage::noteOn(1, 64, 1.0f), 5);
        const auto expectRamp = [&](long base, float from, float to, const char* block) {
            for (int i = 0; i < frames; ++i)
            {
                const float gain = from + static_cast<float>(i) * (to - from) / static_cast<float>(frames);
                ASSERT_NEAR(left[i], static_cast<float>(base + i) * gain, 1e-3f * static_cast<float>(base + i + 1))
                    << block << " frame " << i << " of " << frames;
                ASSERT_EQ(right[i], -left[i]);
            }
        };

        const long oldBase = old.processedFrames;
        render(frames, midi);
        const std::vector<VstMidiEvent> events = eventsOf(old);
        ASSERT_EQ(events.size(), 1u) << frames;
        EXPECT_EQ(bytesOf(events[0]), std::make_tuple(0xB0, 0x7B, 0x00));
        EXPECT_EQ(events[0].deltaFrames, 0);
        EXPECT_EQ(countCalls(incoming, EProbeCall::kProcess), 0);
        expectRamp(oldBase, 1.0f, 0.0f, "fade-out");

        old.clearCalls();
        const long newBase = incoming.processedFrames;
        render(frames, midi);
        EXPECT_EQ(countCalls(old, EProbeCall::kProcess), 0);
        EXPECT_EQ(eventsOf(incoming).size(), 1u); // the block's own note
        expectRamp(newBase, 0.0f, 1.0f, "fade-in");
        EXPECT_FALSE(player->isSwitching());
        EXPECT_EQ(player->getCurrentInstrument(), player->getInstrument(3));

        render(frames);
        expectRamp(newBase + frames, 1.0f, 1.0f, "steady");
        stop();
        // The next start begins on the start preset, not on the last one.
        FindFolder::getPluginPrefFile().deleteFile();
    }
}

TEST_F(PlayerRender, ChoosingTheCurrentPresetAgainChangesNothing)
{
    startOnTwoInstruments();
    CProbeLog& current = probe(0);
    current.clearCalls();
    host.takeChanges();
    const int displayUpdates = host.displayUpdates;
    player->setPreset(preset("A1"));
    EXPECT_FALSE(player->isSwitching());
    EXPECT_EQ(current.count, 0);
    EXPECT_TRUE(host.takeChanges().empty());
    EXPECT_EQ(host.displayUpdates, displayUpdates);
}

TEST_F(PlayerRender, APresetOfTheSameInstrumentFadesTheSlotOutAndInWithItsValuesApplied)
{
    installProbes({0});
    SPresetDesc second = presetDesc(0, 2, "A2", "A2");
    second.stored = {{1, 0.875f}};
    start({presetDesc(0, 1, "A1", "A1"), second});
    render(64);
    render(64);
    CProbeLog& slot = probe(0);
    player->setPreset(preset("A2"));
    // Applied before the hand-over: Filter Cutoff on engine parameter 26.
    EXPECT_FLOAT_EQ(slot.parameters[26], 0.875f);
    slot.clearCalls();
    render(64);
    ASSERT_EQ(eventsOf(slot).size(), 1u); // fade-out: the all-notes-off
    slot.clearCalls();
    render(64);
    // Fade-in of the same slot: it first lets go of every held and sustained note.
    const std::vector<VstMidiEvent> events = eventsOf(slot);
    ASSERT_EQ(events.size(), 32u);
    EXPECT_FALSE(player->isSwitching());
}

// Notes held when an instrument fades out (here by the sustain pedal, on channel 2,
// beyond the fade-out's all-notes-off of channel 1) do not sound again when the
// instrument comes back: before it renders again its engine is told to let go of
// every held and sustained note.
TEST_F(PlayerRender, ASustainedNoteDoesNotSoundAgainWhenItsInstrumentReturns)
{
    startOnTwoInstruments();
    CProbeLog& ambrel = probe(0);
    juce::MidiBuffer held;
    held.addEvent(juce::MidiMessage::controllerEvent(2, 64, 127), 0);
    held.addEvent(juce::MidiMessage::noteOn(2, 60, 1.0f), 1);
    held.addEvent(juce::MidiMessage::noteOff(2, 60), 30);
    render(64, held);

    player->setPreset(preset("D1"));
    render(64);
    render(64);
    player->setPreset(preset("A2"));
    render(64); // instrument 3 fades out
    ambrel.clearCalls();
    render(64); // instrument 0 fades in

    // Before it renders again: pedal up and all notes off on every channel.
    const std::vector<VstMidiEvent> events = eventsOf(ambrel);
    ASSERT_EQ(events.size(), 32u);
    for (int channel = 0; channel < 16; ++channel)
    {
        const VstMidiEvent& pedal = events[static_cast<std::size_t>(2 * channel)];
        const VstMidiEvent& off = events[static_cast<std::size_t>(2 * channel + 1)];
        EXPECT_EQ(bytesOf(pedal), std::make_tuple(0xB0 | channel, 64, 0));
        EXPECT_EQ(bytesOf(off), std::make_tuple(0xB0 | channel, 123, 0));
        EXPECT_EQ(pedal.deltaFrames, 0);
    }
    int firstProcess = -1, lastEvent = -1;
    for (int i = 0; i < ambrel.count; ++i)
    {
        if (ambrel.calls[i].kind == EProbeCall::kProcess && firstProcess < 0)
            firstProcess = i;
        if (ambrel.calls[i].kind == EProbeCall::kDispatch)
            lastEvent = i;
    }
    EXPECT_LT(lastEvent, firstProcess);
}

TEST_F(PlayerRender, WithoutACurrentSlotTheFirstPresetIsCurrentAtOnce)
{
    start({presetDesc(5, 0, "H1")});
    ASSERT_EQ(player->getCurrentInstrument(), nullptr);
    render(64);
    EXPECT_EQ(*std::max_element(left.begin(), left.end()), 0.0f);
    player->setPreset(preset("H1"));
    EXPECT_FALSE(player->isSwitching());
    EXPECT_EQ(player->getCurrentInstrument(), player->getInstrument(5));
}

// A switch emits one host notification per macro parameter, equal to what the slot
// reads back after the preset's stored values and associations.
TEST_F(PlayerRender, ASwitchTellsTheHostTheSeventeenValuesTheSlotReadsBack)
{
    installProbes({0, 3});
    SPresetDesc target = presetDesc(3, 1, "D1");
    target.stored = {{0, 0.25f}, {9, 0.125f}};
    target.associations = {{5, 40}};
    start({presetDesc(0, 1, "A1"), target});
    render(64);
    render(64);
    probe(3).parameters[40] = 0.375f;
    host.takeChanges();

    player->setPreset(preset("D1"));
    const std::vector<CFakeHost::Change> changes = host.takeChanges();
    ASSERT_EQ(changes.size(), 17u);
    CQuenvarInstrument* slot = player->getInstrument(3);
    for (int macro = 0; macro < 17; ++macro)
    {
        EXPECT_EQ(changes[static_cast<std::size_t>(macro)].index, macro);
        EXPECT_FLOAT_EQ(changes[static_cast<std::size_t>(macro)].value, slot->getParameter(macro)) << macro;
    }
    EXPECT_FLOAT_EQ(changes[0].value, 0.25f);
    EXPECT_FLOAT_EQ(changes[9].value, 0.125f);
    EXPECT_FLOAT_EQ(changes[5].value, 0.375f);
    // While the host is told, nothing reaches a slot: each stored value is written once.
    int writesOfLevel = 0;
    for (int i = 0; i < probe(3).count; ++i)
        writesOfLevel += probe(3).calls[i].kind == EProbeCall::kSetParameter && probe(3).calls[i].a == 116 ? 1 : 0;
    EXPECT_EQ(writesOfLevel, 1);
}

TEST_F(PlayerRender, ASwitchWaitsForAHostThatDoesNotRender)
{
    startOnTwoInstruments();
    player->setPreset(preset("D1"));
    testing_support::deliverPendingMessages();
    EXPECT_TRUE(player->isSwitching());
    EXPECT_EQ(player->getCurrentInstrument(), player->getInstrument(0));
    render(64);
    render(64);
    EXPECT_FALSE(player->isSwitching());
    EXPECT_EQ(player->getCurrentInstrument(), player->getInstrument(3));
}

// The render thread allocates nothing, with a switch in flight as well.
TEST_F(PlayerRender, RenderingAllocatesNothingAcrossASwitch)
{
    if (!testing_support::allocationCountingEnabled())
        GTEST_SKIP() << "no allocation counting in this build";
    startOnTwoInstruments();
    player->getMidiManagerObject().startLearning(6);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 33, 64), 2);  // learned for Param2, then mapped
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, 1.0f), 3);
    midi.addEvent(juce::MidiMessage::pitchWheel(1, 9000), 7);
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 1, 90), 9);
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 7, 100), 11);  // mapped to Level
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 21, 127), 12); // Next Preset, a button
    std::size_t allocations = 0;
    const auto renderCounting = [&] {
        std::thread renderThread([&] {
            testing_support::AllocationScope scope;
            render(100, midi);
            allocations += scope.count();
        });
        renderThread.join();
    };
    renderCounting();
    player->setPreset(preset("D1"));
    renderCounting(); // fade-out
    renderCounting(); // fade-in
    renderCounting(); // steady
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(player->getMidiManagerObject().getCC2Param(6), 33);
}

} // namespace
} // namespace player_test
