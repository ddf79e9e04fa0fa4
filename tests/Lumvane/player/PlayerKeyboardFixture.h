// The player with the simulated controller keyboard on the third of three fake
// MIDI outputs and a hand-driven clock: the player's own start-up looks for it,
// and the keyboard's answers come back as a host brings them, inside the MIDI
// of blocks rendered on a render thread.
#pragma once

#include "PlayerFixture.h"
#include "Lumvane/midi/KeyboardTestSupport.h"

#include "Lumvane/MessageThread.h"

namespace player_test {

class PlayerKeyboardTest : public PlayerTest
{
protected:
    static constexpr int kOctaveShift = -2;

    PlayerKeyboardTest() : rig(keyboardOptions())
    {
        rig.ports.setSendObserver([this](int, const std::uint8_t*, std::size_t) {
            if (!lumvane::isMessageThread())
                sentOffTheMessageThread = true;
        });
    }
    // The player goes first: it still sends to the keyboard while it closes.
    ~PlayerKeyboardTest() override { stop(); }

    static platform::midi::SimulatedKeyboard::Options keyboardOptions()
    {
        platform::midi::SimulatedKeyboard::Options options;
        options.octaveShift = kOctaveShift;
        return options;
    }

    OrvManager& keyboardManager() { return player->getMidiManagerObject().getMapper().getManager(); }

    // create(), with the fake outputs and the clock in place before the start-up.
    void createWithKeyboard(const std::vector<SPresetDesc>& factory)
    {
        create(factory);
        keyboardManager().setPortSystem(rig.ports);
        keyboardManager().setClock(rig.clock);
    }

    // The keyboard's due answers, with a note on and off, in one block rendered
    // on a render thread; then what that raised, on the message thread.
    void deliverAnswers()
    {
        juce::MidiBuffer midi;
        for (const keyboard_test::Bytes& m : rig.keyboard.takeDue())
            midi.addEvent(m.data(), static_cast<int>(m.size()), 1);
        midi.addEvent(juce::MidiMessage::noteOn(1, 60, 1.0f), 2);
        midi.addEvent(juce::MidiMessage::noteOff(1, 60), 3);
        std::thread renderThread([&] { render(64, midi); });
        renderThread.join();
        player->getMidiManagerObject().getMapper().getForwarder().deliverQueued();
    }

    // Detection steps 201 ms apart, each followed by the answers: enough for
    // the whole search, the configuration and the octave shift.
    void exchange()
    {
        for (int step = 0; step < 10; ++step)
        {
            rig.clock.advance(201);
            keyboardManager().detectionTick();
            deliverAnswers();
        }
    }

    // The item-value sets the keyboard takes for the player's values now: items
    // 48 and 1..14 for parameters 0..14, each value x 127.
    std::vector<keyboard_test::Bytes> valuesNow()
    {
        std::vector<keyboard_test::Bytes> out;
        for (int param = 0; param <= 14; ++param)
        {
            const int value = static_cast<int>(static_cast<double>(player->getParameter(param)) * 127.0);
            out.push_back(keyboard_test::device(orv::kGroupItemValue, orv::kSet, {param == 0 ? 48 : param, value}));
        }
        return out;
    }

    keyboard_test::KeyboardRig rig;
    std::atomic<bool> sentOffTheMessageThread{false};
};

} // namespace player_test
