// Arbitrary bytes as the host's MIDI and the user's map edits: no crash, no
// undefined behaviour, the instruments get only what may reach them, and the
// map keeps one controller per parameter.
// Input: chunks led by a byte choosing the chunk (mod 10): 0..4 a block of
// events (a count, then per event a length byte, a position and its bytes),
// 5 a map change, 6 learning, 7 the channel, 8 and 9 the timer.
#include "StubFilter.h"

#include "Lumvane/midi/CMidiManager.h"

#include <cstdlib>

namespace {

class Filter final : public StubFilter
{
public:
    int getNumParameters() override { return 17; }
    float getParameter(int) override { return 0.5f; }
    void setParameter(int, float) override {}
};

// What may reach the instruments: voice messages but program change, the
// modulation wheel, sustain, channel mode, all notes off, mapped controllers,
// start, stop and continue.
bool mayReachTheInstruments(const juce::MidiMessageMetadata& m)
{
    const int status = m.data[0];
    if (status == 0xFA || status == 0xFB || status == 0xFC)
        return m.numBytes == 1;
    const int kind = status & 0xF0;
    if (status < 0x80 || status >= 0xF0 || kind == 0xC0)
        return false;
    const int expected = kind == 0xD0 ? 2 : 3;
    return m.numBytes == expected && m.data[1] < 0x80 && (expected == 2 || m.data[2] < 0x80);
}

void check(const std::uint8_t* data, std::size_t size)
{
    Filter filter;
    CMidiManager manager(&filter);
    manager.loadFromFile(juce::File());
    std::size_t at = 0;
    const auto next = [&]() -> int { return at < size ? data[at++] : 0; };
    juce::MidiBuffer midi;
    while (at < size)
    {
        const int chunk = next() % 10;
        if (chunk <= 4)
        {
            midi.clear();
            for (int events = next() % 32; events > 0 && at < size; --events)
            {
                const int length = 1 + next() % 24;
                const int position = next();
                const int available = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(length), size - at));
                if (available > 0)
                    midi.addEvent(data + at, available, position);
                at += static_cast<std::size_t>(available);
            }
            manager.processMidi(midi);
            for (const juce::MidiMessageMetadata m : manager.getInstrumentMidi())
            {
                if (!mayReachTheInstruments(m))
                    std::abort();
                if ((m.data[0] & 0xF0) == 0xB0 && m.data[1] != 64 && m.data[1] < 120)
                {
                    juce::MidiMessage controller = m.getMessage();
                    manager.processControlEvent(controller);
                }
            }
        }
        else if (chunk == 5)
        {
            const int cc = next() % 130 - 2;
            const int param = next() % 44 - 1;
            manager.setCC2Param(cc, param);
        }
        else if (chunk == 6)
            manager.startLearning(next() % 44 - 1);
        else if (chunk == 7)
            manager.setMidiChannel(next() % 18 - 1);
        else
            manager.timerCallback();
    }
    // One controller per parameter, one parameter per controller.
    bool taken[128] = {};
    for (int param = 0; param < CMidiManager::kNumParameters; ++param)
    {
        const int cc = manager.getCC2Param(param);
        if (cc < -1 || cc > 127 || (cc >= 0 && taken[cc]))
            std::abort();
        if (cc >= 0)
            taken[cc] = true;
    }
    manager.timerCallback();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A message queue for what the manager posts; deleting it at the end drops
    // the undelivered messages.
    juce::MessageManager::getInstance();
    check(data, size);
    juce::MessageManager::deleteInstance();
    return 0;
}
