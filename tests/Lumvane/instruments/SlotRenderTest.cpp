/*
 * Renders blocks through a plugin slot and compares what the loaded probe engine logged with
 * expected tables. The fixture loads the probe and keeps a pointer to its call log. A test puts
 * MIDI into a front end's buffer, calls processBlock, then reads slices and events back from the
 * log in call order. The log and the front end's buffer outlive a single render, so tests that
 * loop over cases clear what they reuse before each one. The last test uses no fixture, because it
 * needs a slot whose engine failed to load.
 */
#include "SlotFixture.h"

#include "common/AllocCounter.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using testing_support::CFakeFrontEnd;
using testing_support::countCalls;
using testing_support::TempFolders;

class SlotRender : public testing::Test
{
protected:
    // The probe's output is a ramp that counts on from processedFrames, so it is zeroed here to
    // make frame i of the first render hold the value i.
    void SetUp() override
    {
        log = testing_support::loadProbe(folders, slot, "ambrel.plugin", true);
        ASSERT_NE(log, nullptr);
        log->processedFrames = 0;
    }

    // Renders `frames` frames with the front end's MIDI into a stereo buffer.
    juce::AudioSampleBuffer render(int frames, bool accumulate = false, float prefill = 0.0f, int channels = 2)
    {
        juce::AudioSampleBuffer output(channels, frames);
        for (int c = 0; c < channels; ++c)
            juce::FloatVectorOperations::fill(output.getWritePointer(c), prefill, frames);
        slot.processBlock(juce::AudioSampleBuffer(), output, accumulate, frontEnd);
        return output;
    }

    std::vector<long> sliceFrames() const
    {
        std::vector<long> frames;
        for (int i = 0; i < log->count; ++i)
            if (log->calls[i].kind == EProbeCall::kProcess)
                frames.push_back(log->calls[i].a);
        return frames;
    }

    // (slice the event was sent before, deltaFrames) of every event the engine received.
    std::vector<std::pair<int, int>> deliveries() const
    {
        std::vector<std::pair<int, int>> out;
        int slice = 0;
        for (int i = 0; i < log->count; ++i)
        {
            const CProbeCall& call = log->calls[i];
            if (call.kind == EProbeCall::kProcess)
                ++slice;
            else if (call.kind == EProbeCall::kDispatch && call.a == effProcessEvents)
                out.emplace_back(slice, call.event.deltaFrames);
        }
        return out;
    }

    // Members are destroyed in reverse order, so the slot goes before the folders its plugin was
    // loaded from.
    TempFolders folders;
    CPluginProxy<0> slot;
    CProbeLog* log = nullptr;
    CFakeFrontEnd frontEnd{nullptr};
};

TEST_F(SlotRender, CutsBlocksIntoSlicesOfAtMost44Frames)
{
    struct Case { int frames; std::vector<long> slices; };
    const Case cases[] = {
        {0, {}},
        {1, {1}},
        {30, {30}},
        {44, {44}},
        {45, {44, 1}},
        {88, {44, 44}},
        {100, {44, 44, 12}},
        {512, {44, 44, 44, 44, 44, 44, 44, 44, 44, 44, 44, 28}},
    };
    for (const Case& c : cases)
    {
        // Both resets are needed: sliceFrames reads the log from its start, and the ramp has to
        // begin at 0 again for the sample checks. 512 frames make eleven slices of 44, which is
        // 484, and a last one of 28.
        log->clearCalls();
        log->processedFrames = 0;
        // The prefill of 9 shows two things at once: without accumulate the first two channels are
        // overwritten, and the third keeps its 9.
        const juce::AudioSampleBuffer out = render(c.frames, false, 9.0f, 3);
        EXPECT_EQ(sliceFrames(), c.slices) << c.frames << " frames";
        for (int i = 0; i < c.frames; ++i)
        {
            // Exact comparison works because whole numbers this small have exact float values. A
            // ramp restarting at each slice would fail at frame 44.
            ASSERT_EQ(out.getSample(0, i), static_cast<float>(i)) << c.frames << " frames, frame " << i;
            ASSERT_EQ(out.getSample(1, i), -static_cast<float>(i));
            ASSERT_EQ(out.getSample(2, i), 9.0f) << "a third channel stays untouched";
        }
        for (int i = 0; i < log->count; ++i)
        {
            if (log->calls[i].kind == EProbeCall::kProcess)
            {
                EXPECT_TRUE(log->calls[i].inputsNull);
            }
        }
    }
}

TEST_F(SlotRender, AccumulateAddsToTheOutput)
{
    // No reset is needed before this single render, since SetUp has just zeroed the ramp.
    const juce::AudioSampleBuffer out = render(100, true, 1.5f);
    for (int i = 0; i < 100; ++i)
    {
        ASSERT_EQ(out.getSample(0, i), 1.5f + static_cast<float>(i));
        ASSERT_EQ(out.getSample(1, i), 1.5f - static_cast<float>(i));
    }
}

TEST_F(SlotRender, MessagesReachTheSliceTheyFallIn)
{
    struct Case { int frames; std::vector<int> positions; std::vector<std::pair<int, int>> expected; };
    // Position p inside the block gives slice p / 44 and frame p % 44: 483 becomes (10, 43) and
    // 484 becomes (11, 0). In the 512-frame case the last slice has 28 frames, so 9999 lands on
    // frame 27. A block of 0 frames has no slice, so nothing is delivered.
    const Case cases[] = {
        // The last slice takes every message at or beyond the block's end at its last frame.
        {100, {50, 120}, {{1, 6}, {2, 11}}},
        {88, {90}, {{1, 43}}},
        {30, {29, 35}, {{0, 29}, {0, 29}}},
        {0, {5}, {}},
        {1, {0, 0, 3}, {{0, 0}, {0, 0}, {0, 0}}},
        {44, {0, 43, 44, 100}, {{0, 0}, {0, 43}, {0, 43}, {0, 43}}},
        {45, {43, 44, 45, 300}, {{0, 43}, {1, 0}, {1, 0}, {1, 0}}},
        {512, {0, 43, 44, 87, 88, 483, 484, 511, 512, 9999},
         {{0, 0}, {0, 43}, {1, 0}, {1, 43}, {2, 0}, {10, 43}, {11, 0}, {11, 27}, {11, 27}, {11, 27}}},
        // A message placed before the block goes at the first frame.
        {50, {-5, 2}, {{0, 0}, {0, 2}}},
    };
    for (const Case& c : cases)
    {
        log->clearCalls();
        frontEnd.buffer.clear();
        for (int p : c.positions)
            frontEnd.buffer.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100)), p);
        render(c.frames);
        EXPECT_EQ(deliveries(), c.expected) << c.frames << " frames";
    }
}

TEST_F(SlotRender, EventsCarryTheMessagesFirstThreeBytes)
{
    struct Case { std::vector<juce::uint8> bytes; juce::uint8 expected[3]; };
    const Case cases[] = {
        {{0x93, 60, 100}, {0x93, 60, 100}},
        {{0x80, 61, 0}, {0x80, 61, 0}},
        {{0xE2, 0x00, 0x40}, {0xE2, 0x00, 0x40}}, // pitch bend
        {{0xC3, 0x05}, {0xC3, 0x05, 0}},          // program change: two bytes
        {{0xD0, 0x40}, {0xD0, 0x40, 0}},          // channel pressure: two bytes
        {{0xFA}, {0xFA, 0, 0}},                   // start: one byte
        {{0xB0, 64, 127}, {0xB0, 64, 127}},       // sustain pedal
        {{0xB5, 123, 0}, {0xB5, 123, 0}},         // all notes off
    };
    for (const Case& c : cases)
    {
        log->clearCalls();
        frontEnd.buffer.clear();
        // The raw bytes are added with their own length, so the one- and two-byte messages show
        // that the unused event bytes are filled with 0. Position 7 of a 20-frame block lies in
        // the only slice, so deltaFrames stays 7.
        frontEnd.buffer.addEvent(c.bytes.data(), static_cast<int>(c.bytes.size()), 7);
        render(20);
        // Reading calls[0] below relies on this count, and on the event being sent before its
        // slice is processed.
        ASSERT_EQ(countCalls(*log, EProbeCall::kDispatch), 1);
        const CProbeCall& call = log->calls[0];
        EXPECT_EQ(call.a, effProcessEvents);
        EXPECT_EQ(call.b, 0);
        EXPECT_EQ(call.c, 0);
        EXPECT_EQ(call.value, 0.0f);
        EXPECT_EQ(call.numEvents, 1);
        EXPECT_TRUE(call.secondEventNull);
        const VstMidiEvent& e = call.event;
        EXPECT_EQ(e.type, kVstMidiType);
        EXPECT_EQ(e.byteSize, 24);
        EXPECT_EQ(e.deltaFrames, 7);
        EXPECT_EQ(e.flags, 0);
        EXPECT_EQ(e.noteLength, 0);
        EXPECT_EQ(e.noteOffset, 0);
        // The cast matters because plain char may be signed, and a status such as 0x93 would then
        // compare as a negative number.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(static_cast<juce::uint8>(e.midiData[i]), c.expected[i]) << "byte " << i;
        EXPECT_EQ(e.midiData[3], 0);
        EXPECT_EQ(e.detune, 0);
        EXPECT_EQ(e.noteOffVelocity, 0);
        EXPECT_EQ(e.reserved1, 0);
        EXPECT_EQ(e.reserved2, 0);
    }
}

TEST_F(SlotRender, OnlyPedalAndChannelModeControllersReachTheEngine)
{
    CFakeFrontEnd recording(log);
    // The two lists meet at the edges of the rule: 63 and 65 around the pedal's 64, and 119 just
    // below the channel mode range starting at 120.
    const int toEngine[] = {64, 120, 121, 123, 127};
    const int toFrontEnd[] = {0, 1, 7, 63, 65, 100, 119};
    // Positions 50 and 60 both fall in the second slice (frames 44 to 87), so the front end should
    // see its messages after exactly one process call. The values 10 and 11 tell the two groups
    // apart.
    for (int cc : toEngine)
        recording.buffer.addEvent(juce::MidiMessage::controllerEvent(2, cc, 10), 50);
    for (int cc : toFrontEnd)
        recording.buffer.addEvent(juce::MidiMessage::controllerEvent(2, cc, 11), 60);
    recording.buffer.addEvent(juce::MidiMessage::pitchWheel(2, 9000), 61);

    juce::AudioSampleBuffer output(2, 100);
    slot.processBlock(juce::AudioSampleBuffer(), output, false, recording);

    std::vector<int> engineControllers;
    int pitchBends = 0;
    for (int i = 0; i < log->count; ++i)
    {
        const VstMidiEvent& e = log->calls[i].event;
        if (log->calls[i].kind != EProbeCall::kDispatch)
            continue;
        if ((e.midiData[0] & 0xF0) == 0xB0)
            engineControllers.push_back(e.midiData[1]);
        else if ((e.midiData[0] & 0xF0) == 0xE0)
            ++pitchBends;
    }
    EXPECT_EQ(engineControllers, std::vector<int>(std::begin(toEngine), std::end(toEngine)));
    EXPECT_EQ(pitchBends, 1);

    ASSERT_EQ(recording.count, static_cast<int>(std::size(toFrontEnd)));
    for (int i = 0; i < recording.count; ++i)
    {
        EXPECT_EQ(recording.seen[i].size, 3);
        // JUCE counts channels from 1, so channel 2 appears as the low nibble 1 in 0xB1.
        EXPECT_EQ(recording.seen[i].bytes[0], 0xB1);
        EXPECT_EQ(recording.seen[i].bytes[1], toFrontEnd[i]);
        EXPECT_EQ(recording.seen[i].bytes[2], 11);
        EXPECT_EQ(recording.seen[i].processCallsBefore, 1) << "met before the second slice";
    }
}

TEST_F(SlotRender, RenderPathAllocatesNothing)
{
    CFakeFrontEnd recording(log);
    // The last position is 39 * 13 = 507, still inside the block. Even steps send controller 7 to
    // the front end and odd ones send 64 to the engine, so each render hands over 20.
    for (int i = 0; i < 40; ++i)
    {
        recording.buffer.addEvent(juce::MidiMessage::noteOn(1, 40 + i, static_cast<juce::uint8>(90)), i * 13);
        recording.buffer.addEvent(juce::MidiMessage::controllerEvent(1, i % 2 == 0 ? 7 : 64, 3), i * 13);
    }
    recording.buffer.addEvent(juce::MidiMessage::programChange(1, 3), 600);
    // The buffers are built before the scope opens, so that their own allocations are not counted.
    juce::AudioSampleBuffer output(2, 512);
    juce::AudioSampleBuffer input;
    log->clearCalls();

    std::size_t allocations = 0;
    {
        testing_support::AllocationScope scope;
        slot.processBlock(input, output, false, recording);
        slot.processBlock(input, output, true, recording);
        // The count is taken while the scope is alive and checked after it, which keeps the test
        // framework's allocations out.
        allocations = scope.count();
    }
    EXPECT_EQ(allocations, 0u);
    // Two blocks of 512 frames at 12 slices each make 24 process calls, and 20 controllers a block
    // make the 40 below.
    EXPECT_EQ(countCalls(*log, EProbeCall::kProcess), 24);
    EXPECT_EQ(recording.count, 40);
}

TEST(SlotWithoutEngine, RendersSilenceAndAnswersNothing)
{
    TempFolders folders; // nothing installed
    CPluginProxy<2> slot;
    testing::internal::CaptureStdout();
    EXPECT_NE(slot.loadPlugin(), 0);
    testing::internal::GetCapturedStdout();

    CFakeFrontEnd frontEnd(nullptr);
    frontEnd.buffer.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100)), 3);
    juce::AudioSampleBuffer output(2, 50);
    output.clear();
    // One loud sample in a cleared buffer proves that the slot writes silence itself and does not
    // merely leave the output alone.
    output.setSample(0, 10, 4.0f);
    slot.processBlock(juce::AudioSampleBuffer(), output, false, frontEnd);
    EXPECT_EQ(output.getMagnitude(0, 50), 0.0f);
    EXPECT_EQ(slot.dispatch(effProcessEvents, 0, 0, nullptr, 0.0f), 0);
    EXPECT_EQ(slot.getNumParameters(), 0);
    EXPECT_EQ(slot.getParameter(0), 0.0f);
}

} // namespace
