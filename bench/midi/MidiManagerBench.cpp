// The MIDI manager's render-thread walk of one block of host MIDI: a block of
// 512 frames as a keyboard player sends it (notes, the wheels, mapped knobs),
// and blocks of 256 and 4,096 messages of every kind (controllers mapped,
// unmapped and buttons, the wheels, MIDI clock), each followed by the slot's
// hand-back of the mapped controllers. The message thread's drain runs outside the timing.
#include "Lumvane/midi/CMidiManager.h"

#include <benchmark/benchmark.h>

namespace {

juce::MidiBuffer playedBlock()
{
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100)), 10);
    midi.addEvent(juce::MidiMessage::pitchWheel(1, 9000), 100);
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 1, 64), 200);
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 74, 90), 300); // Filter Cutoff
    midi.addEvent(juce::MidiMessage::noteOff(1, 60), 400);
    return midi;
}

// `count` messages of every kind over 512 frames.
juce::MidiBuffer denseBlock(int count)
{
    juce::MidiBuffer midi;
    for (int i = 0; i < count; ++i)
    {
        const int position = i * 512 / count;
        switch (i % 8)
        {
        case 0: midi.addEvent(juce::MidiMessage::noteOn(1, 36 + i % 48, static_cast<juce::uint8>(90)), position); break;
        case 1: midi.addEvent(juce::MidiMessage::noteOff(1, 36 + (i + 40) % 48), position); break;
        case 2: midi.addEvent(juce::MidiMessage::controllerEvent(1, 7, i % 128), position); break;   // Level
        case 3: midi.addEvent(juce::MidiMessage::controllerEvent(1, 22, i % 128), position); break;  // Snapshot 1
        case 4: midi.addEvent(juce::MidiMessage::controllerEvent(1, 30 + i % 60, 1), position); break; // unmapped
        case 5: midi.addEvent(juce::MidiMessage::pitchWheel(1, (i * 61) % 16384), position); break;
        case 6: midi.addEvent(juce::MidiMessage::midiClock(), position); break;
        default: midi.addEvent(juce::MidiMessage::channelPressureChange(1, i % 128), position); break;
        }
    }
    return midi;
}

void walk(benchmark::State& state, const juce::MidiBuffer& block)
{
    CMidiManager manager(nullptr);
    manager.loadFromFile(juce::File());
    juce::MidiBuffer in;
    in.ensureSize(64 * 1024);
    for (auto _ : state)
    {
        state.PauseTiming();
        in.clear();
        in.addEvents(block, 0, -1, 0);
        manager.timerCallback();
        state.ResumeTiming();
        manager.processMidi(in);
        for (const juce::MidiMessageMetadata m : manager.getInstrumentMidi())
            if ((m.data[0] & 0xF0) == 0xB0 && m.data[1] != 64 && m.data[1] < 120)
            {
                juce::MidiMessage controller(m.data[0], m.data[1], m.data[2]);
                manager.processControlEvent(controller);
            }
        benchmark::DoNotOptimize(manager.getInstrumentMidi().data.size());
    }
    state.SetItemsProcessed(state.iterations() * block.getNumEvents());
}

void BM_PlayedBlock(benchmark::State& state) { walk(state, playedBlock()); }
void BM_DenseBlock(benchmark::State& state) { walk(state, denseBlock(static_cast<int>(state.range(0)))); }

} // namespace

BENCHMARK(BM_PlayedBlock);
BENCHMARK(BM_DenseBlock)->Arg(256)->Arg(4096); // a dense block, and a flood
