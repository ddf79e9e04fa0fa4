// The stand-in engines' render path: MIDI at its frame within the slices, the sustain
// pedal and the channel-mode messages, sample-rate changes, and no allocation.
#include "EngineFixture.h"

#include "common/AllocCounter.h"

#include <gtest/gtest.h>

namespace engines_test {
namespace {

class EngineRender : public CEngineTest
{
};

// The first frame at which the signal exceeds `threshold`, or -1.
int onset(const std::vector<float>& x, float threshold = 1e-4f)
{
    for (std::size_t i = 0; i < x.size(); ++i)
        if (std::fabs(x[i]) > threshold)
            return static_cast<int>(i);
    return -1;
}

TEST_P(EngineRender, SilentUntilTheNoteAndStartsAtItsFrame)
{
    for (const int frame : {0, 300, 1000})
    {
        auto s = load();
        const SStereo out = render(*s, 4096, {{frame, noteOn(60, 127)}});
        const int start = onset(out.mono());
        ASSERT_GE(start, 0) << "note at " << frame;
        // Events take effect at the 32-frame block boundary nearest to them.
        EXPECT_GE(start, frame - 16);
        EXPECT_LT(start, frame + 400) << "note at " << frame;
    }
}

TEST_P(EngineRender, BlockSizeDoesNotMatter)
{
    // Slices of 44 frames or fewer, however the host cuts its blocks: the notes start
    // within one 32-frame block of each other and sound alike.
    const std::vector<SMidiAt> midi = {{0, noteOn(60)}, {2000, noteOn(64)}, {6000, noteOff(60)}};
    auto a = load();
    const SStereo big = render(*a, 12000, midi, 512);
    auto b = load();
    const SStereo odd = render(*b, 12000, midi, 45);
    ASSERT_EQ(big.left.size(), odd.left.size());
    EXPECT_NEAR(onset(big.left), onset(odd.left), 32);
    for (double from = 0.05; from < 0.25; from += 0.05)
    {
        const double x = rms(slice(big.mono(), from, from + 0.05));
        const double y = rms(slice(odd.mono(), from, from + 0.05));
        EXPECT_NEAR(x / y, 1.0, 0.15) << "at " << from << " s";
    }
}

TEST_P(EngineRender, SustainPedalHoldsReleasedNotes)
{
    const auto tail = [&](bool pedal) {
        auto s = load();
        s->setParameter(9, 0.0f);  // chorus
        s->setParameter(10, 0.0f); // delay
        s->setParameter(14, 0.1f); // short release
        std::vector<SMidiAt> midi = {{0, noteOn(60)}, {11025, noteOff(60)}};
        if (pedal)
            midi.push_back({100, juce::MidiMessage::controllerEvent(1, 64, 127)});
        return rms(slice(render(*s, 44100, midi).mono(), 0.6, 1.0));
    };
    EXPECT_LT(tail(false), 1e-4);
    EXPECT_GT(tail(true), 0.005);
}

TEST_P(EngineRender, ChannelModeMessagesEndNotes)
{
    struct Case
    {
        int controller;
        bool immediate; // all sound off cuts at once; the others release
    };
    for (const Case c : {Case{120, true}, Case{123, false}, Case{126, false}})
    {
        auto s = load();
        s->setParameter(9, 0.0f);
        s->setParameter(10, 0.0f);
        s->setParameter(14, 0.3f);
        const SStereo out = render(*s, 26000,
                                   {{0, noteOn(60)}, {0, noteOn(64)}, {11025, juce::MidiMessage::controllerEvent(1, c.controller, 0)}});
        const std::vector<float> m = out.mono();
        EXPECT_GT(rms(slice(m, 0.15, 0.25)), 0.005) << c.controller;
        EXPECT_LT(rms(slice(m, 0.5, 0.59)), 1e-4) << c.controller;
        if (c.immediate)
        {
            EXPECT_LT(rms(slice(m, 0.252, 0.27)), 1e-4) << c.controller;
        }
    }
}

TEST_P(EngineRender, SampleRateChangesKeepPitch)
{
    for (const float rate : {48000.0f, 96000.0f, 44100.0f})
    {
        slot->setSampleRate(rate);
        CFrontEnd frontEnd;
        juce::AudioSampleBuffer buffer(2, 512);
        std::vector<float> out;
        frontEnd.buffer.addEvent(noteOn(69), 0);
        for (int i = 0; i < static_cast<int>(0.45 * rate) / 512; ++i)
        {
            slot->processBlock(juce::AudioSampleBuffer(), buffer, false, frontEnd);
            frontEnd.buffer.clear();
            out.insert(out.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + 512);
        }
        frontEnd.buffer.addEvent(juce::MidiMessage::controllerEvent(1, 120, 0), 0);
        slot->processBlock(juce::AudioSampleBuffer(), buffer, false, frontEnd);
        // Measured as if at 44.1 kHz: the period in samples scales with the rate.
        const auto from = static_cast<long>(0.25 * rate);
        const std::vector<float> steady(out.begin() + from, out.begin() + from + static_cast<long>(0.18 * rate));
        const double f0 = fundamentalNear(steady, 440.0 * kRate / rate) * rate / kRate;
        EXPECT_NEAR(f0 / 440.0, 1.0, 0.006) << rate;
    }
}

TEST_P(EngineRender, RenderPathAllocatesNothing)
{
    if (!testing_support::allocationCountingEnabled())
        GTEST_SKIP() << "allocations are not counted in this build";
    CFrontEnd frontEnd;
    std::vector<juce::AudioSampleBuffer> buffers;
    for (const int size : {1, 44, 45, 512, 1000})
        buffers.emplace_back(2, size);
    const juce::MidiMessage messages[] = {
        noteOn(60),
        noteOn(64, 30),
        juce::MidiMessage::pitchWheel(1, 12000),
        juce::MidiMessage::channelPressureChange(1, 90),
        juce::MidiMessage::aftertouchChange(1, 64, 70),
        juce::MidiMessage::controllerEvent(1, 64, 127),
        noteOff(60),
        juce::MidiMessage::controllerEvent(1, 64, 0),
        juce::MidiMessage::controllerEvent(1, 7, 90), // stays with the front end
        noteOn(67),
        juce::MidiMessage::controllerEvent(1, 123, 0),
        noteOn(72),
        juce::MidiMessage::controllerEvent(1, 120, 0),
    };
    for (const juce::MidiMessage& m : messages)
        frontEnd.buffer.addEvent(m, 0);
    // Everything the render thread touches is prepared before the scope.
    for (auto& b : buffers)
        slot->processBlock(juce::AudioSampleBuffer(), b, false, frontEnd);

    testing_support::AllocationScope scope;
    for (int round = 0; round < 20; ++round)
    {
        for (auto& b : buffers)
            slot->processBlock(juce::AudioSampleBuffer(), b, round % 2 == 1, frontEnd);
        slot->setParameter(1, 0.05f * static_cast<float>(round));
        slot->setParameter(16, 0.5f + 0.02f * static_cast<float>(round));
    }
    EXPECT_EQ(scope.count(), 0u);
}

TEST_P(EngineRender, OutputStaysFiniteUnderExtremeSettings)
{
    for (int macro = 0; macro < CQuenvarInstrument::kNumMacros; ++macro)
        slot->setParameter(macro, macro % 2 == 0 ? 1.0f : 0.0f);
    slot->setGeneralTune(4.0f); // far beyond the range: the tune is written unclamped
    std::vector<SMidiAt> midi;
    for (int n = 0; n < 40; ++n)
        midi.push_back({n * 100, noteOn(20 + 2 * n, 127)});
    const SStereo out = render(*slot, 22050, midi);
    for (const float v : out.left)
        ASSERT_TRUE(std::isfinite(v));
    EXPECT_LT(rms(out.left), 10.0);
}

INSTANTIATE_TEST_SUITE_P(StandIn, EngineRender, testing::ValuesIn(instruments()), instrumentName);

// Several slots of one bundle play independently, and each closes its own engine.
TEST(StandInBundles, InstancesOfOneBundleAreIndependent)
{
    testing_support::TempFolders folders;
    installEngine(folders, "ambrel.plugin");
    auto first = makeSlot(0);
    auto second = makeSlot(0);
    ASSERT_EQ(first->loadPlugin(), 0);
    ASSERT_EQ(second->loadPlugin(), 0);
    first->setSampleRate(static_cast<float>(kRate));
    second->setSampleRate(static_cast<float>(kRate));
    first->setParameter(1, 0.1f);
    EXPECT_FLOAT_EQ(first->getParameter(1), 0.1f);
    EXPECT_NE(second->getParameter(1), 0.1f);
    const SStereo a = render(*first, 20000, {{0, noteOn(60)}});
    const SStereo silent = render(*second, 20000);
    EXPECT_GT(rms(a.left), 0.001);
    EXPECT_EQ(rms(silent.left), 0.0);
    first.reset(); // closes its engine; the other plays on
    EXPECT_GT(rms(render(*second, 20000, {{0, noteOn(60)}}).left), 0.001);
}

} // namespace
} // namespace engines_test
