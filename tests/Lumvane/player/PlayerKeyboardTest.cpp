// The player and the controller keyboard: found by the player's start-up,
// configured, told the player's values and every preset change, its octave
// shift followed, its SysEx kept from the engines, and every port used on the
// message thread whatever thread starts the player or switches presets.
#include "PlayerKeyboardFixture.h"

namespace player_test {
namespace {

using keyboard_test::Bytes;
using keyboard_test::device;
using testing_support::deliverPendingMessages;

std::vector<SPresetDesc> twoPresets()
{
    SPresetDesc first = presetDesc(0, 0, "P0", "A");
    SPresetDesc second = presetDesc(3, 0, "P3", "B");
    for (int param = 0; param <= 14; ++param)
    {
        first.stored[param] = (10.5f + 3.0f * static_cast<float>(param)) / 127.0f;
        second.stored[param] = (100.5f - 5.0f * static_cast<float>(param)) / 127.0f;
    }
    return {first, second};
}

std::vector<Bytes> concat(std::vector<Bytes> a, const std::vector<Bytes>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class PlayerKeyboard : public PlayerKeyboardTest
{
};

TEST_F(PlayerKeyboard, ItIsFoundConfiguredAndToldEveryPresetsValues)
{
    installProbes({0, 3});
    createWithKeyboard(twoPresets());
    player->prepareToPlay(44100.0, 512);
    ASSERT_EQ(player->getCurrentPreset(), preset("P0"));
    render(64); // the start preset's hand-over
    render(64);
    exchange();

    EXPECT_EQ(rig.probes(), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(keyboardManager().isFound());
    EXPECT_EQ(keyboardManager().getDeviceOutputName(), "Out C");
    // The configuration request, the values, the octave request, the LEDs off.
    std::vector<Bytes> expected = {device(orv::kGroupControllerNumber, orv::kRequest, {0})};
    expected = concat(expected, valuesNow());
    expected.push_back(device(orv::kGroupOctaveShift, orv::kRequest, {}));
    for (int led = 99; led <= 106; ++led)
        expected.push_back(device(orv::kGroupLedState, orv::kSet, {led, 0}));
    EXPECT_EQ(rig.sentToKeyboard(), expected);
    EXPECT_EQ(player->getParameter(39), static_cast<float>(kOctaveShift)) << "the keyboard's octave shift";

    // A preset change sends the new values.
    const std::vector<Bytes> firstValues = valuesNow();
    rig.ports.clearSent();
    player->setPreset(preset("P3"));
    EXPECT_EQ(rig.sentToKeyboard(), valuesNow());
    EXPECT_NE(valuesNow(), firstValues);
    render(64);
    render(64);

    // Every block carried a note on and off; the keyboard's SysEx reached no
    // engine: they had the notes and the switch's notes-off controllers only.
    int notes = 0;
    for (const int instrument : {0, 3})
        for (const VstMidiEvent& event : eventsOf(probe(instrument)))
        {
            const auto [status, data1, data2] = bytesOf(event);
            notes += status == 0x90 || status == 0x80 ? 1 : 0;
            EXPECT_TRUE(status == 0x90 || status == 0x80 || ((status & 0xF0) == 0xB0 && (data1 == 64 || data1 >= 120)))
                << instrument << ": " << status << " " << data1 << " " << data2;
        }
    EXPECT_EQ(notes, 20) << "ten blocks of two notes";
    EXPECT_FALSE(sentOffTheMessageThread);
}

// A host that starts the player, or restores a preset, from a thread of its
// own: the search and the values wait for the message thread.
TEST_F(PlayerKeyboard, FromAnotherThreadThePortsWaitForTheMessageThread)
{
    installProbes({0, 3});
    createWithKeyboard(twoPresets());
    std::thread hostThread([&] { player->prepareToPlay(44100.0, 512); });
    hostThread.join();
    EXPECT_TRUE(rig.probes().empty());
    deliverPendingMessages();
    EXPECT_EQ(rig.probes(), (std::vector<int>{0}));
    exchange();
    ASSERT_TRUE(keyboardManager().isFound());

    rig.ports.clearSent();
    std::thread restoring([&] { player->setPreset(preset("P3")); });
    restoring.join();
    EXPECT_TRUE(rig.sentToKeyboard().empty());
    deliverPendingMessages();
    EXPECT_EQ(rig.sentToKeyboard(), valuesNow());
    EXPECT_FALSE(sentOffTheMessageThread);
}

} // namespace
} // namespace player_test
