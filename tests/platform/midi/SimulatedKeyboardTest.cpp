// The simulated controller keyboard: what it answers, what it records, its
// latency and its silence.
#include "Lumvane/midi/OrvSysex.h"
#include "platform/midi/SimulatedKeyboard.h"

#include <gtest/gtest.h>

namespace {

using namespace platform::midi;
using Bytes = std::vector<std::uint8_t>;

void tell(SimulatedKeyboard& keyboard, const Bytes& bytes) { keyboard.receive(bytes.data(), bytes.size()); }
// Builds requests and expected answers alike, so the tests can compare whole messages byte for
// byte.
Bytes device(orv::Group g, orv::Operation o, std::initializer_list<int> data) { return orv::deviceMessage(g, o, data); }

TEST(SimulatedKeyboard, AnswersTheIdentityRequestAsAMemberOfTheFamily)
{
    // Time moves only through advance. It stands still here, so the answers are due at once under
    // the default options.
    ManualClock clock;
    for (int member : {1, 2, 3})
    {
        SimulatedKeyboard::Options options;
        options.member = member;
        options.version[0] = 3;
        SimulatedKeyboard keyboard(clock, options);
        tell(keyboard, orv::identityRequest());
        const auto answers = keyboard.takeDue();
        ASSERT_EQ(answers.size(), 1u);
        orv::SysexData d;
        ASSERT_TRUE(orv::sysexData(answers[0].data(), static_cast<int>(answers[0].size()), d));
        EXPECT_TRUE(orv::isIdentityReply(d));
        // The model combines two parts as high * 256 + low: member 1 gives 257, members 2 and 3
        // give 512 and 768.
        EXPECT_EQ(orv::keyboardModel(d), member == 1 ? 257 : member * 256);
        EXPECT_EQ(keyboard.identityRequests(), 1);
    }
    SimulatedKeyboard keyboard(clock);
    tell(keyboard, {0xF0, 0x7E, 0x05, 0x06, 0x01, 0xF7}); // another device number
    EXPECT_TRUE(keyboard.takeAll().empty());
}

TEST(SimulatedKeyboard, AnswersControllerNumberValueAndOctaveRequests)
{
    using namespace orv;
    ManualClock clock;
    SimulatedKeyboard keyboard(clock);
    // Gives item 3 a value that the later request has to return.
    keyboard.setItemValue(3, 90);
    tell(keyboard, device(kGroupControllerNumber, kRequest, {1}));
    tell(keyboard, device(kGroupControllerNumber, kRequest, {99})); // no such item: no answer
    tell(keyboard, device(kGroupItemValue, kRequest, {3}));
    // The set itself is not answered. It shows only through the request after it, which returns
    // the same 0x7E.
    tell(keyboard, device(kGroupOctaveShift, kSet, {0x7E}));
    tell(keyboard, device(kGroupOctaveShift, kRequest, {}));
    // Five messages give three answers, in the order of their requests: item 99 and the octave set
    // add none.
    EXPECT_EQ(keyboard.takeDue(), (std::vector<Bytes>{device(kGroupControllerNumber, kResponse, {1, 74}),
                                                      device(kGroupItemValue, kResponse, {3, 90}),
                                                      device(kGroupOctaveShift, kResponse, {0x7E})}));

    // Item 0 asks for all items at once, and one message answers with 25 pairs of item and
    // controller number.
    tell(keyboard, device(kGroupControllerNumber, kRequest, {0}));
    const auto all = keyboard.takeDue();
    ASSERT_EQ(all.size(), 1u);
    SysexData d;
    sysexData(all[0].data(), static_cast<int>(all[0].size()), d);
    ASSERT_TRUE(isOperation(d, kGroupControllerNumber, kResponse));
    EXPECT_EQ(controllerNumberPairs(d), 25);
    // The pairs start at byte 6, so bytes 6 and 7 are item 1 and its controller number 74, the
    // same as in the single answer above.
    EXPECT_EQ(d[6], 1) << "in item order";
    EXPECT_EQ(d[7], 74);
}

TEST(SimulatedKeyboard, RecordsEverySet)
{
    using namespace orv;
    ManualClock clock;
    SimulatedKeyboard keyboard(clock);
    tell(keyboard, device(kGroupItemValue, kSet, {48, 100}));
    tell(keyboard, device(kGroupItemValue, kSet, {1, 63}));
    tell(keyboard, device(kGroupLedState, kSet, {99, 0}));
    tell(keyboard, device(kGroupMidiChannel, kSet, {4}));
    // Value 0x7F of setting 2 is recorded as relative mode on, 0x01 as off.
    tell(keyboard, device(kGroupGlobalSetting, kSet, {2, 0x7F}));
    tell(keyboard, device(kGroupGlobalSetting, kSet, {2, 0x01}));
    tell(keyboard, device(kGroupControllerNumber, kSet, {1, 30}));
    // A plain note is no set, yet it counts among the eight messages received.
    tell(keyboard, {0x90, 60, 100});
    EXPECT_EQ(keyboard.itemValueSets(), (std::vector<std::pair<int, int>>{{48, 100}, {1, 63}}));
    // A set is not only logged: it also changes the value the keyboard holds for the item.
    EXPECT_EQ(keyboard.itemValue(48), 100);
    EXPECT_EQ(keyboard.ledSets(), (std::vector<std::pair<int, int>>{{99, 0}}));
    EXPECT_EQ(keyboard.channelSets(), std::vector<int>{4});
    EXPECT_EQ(keyboard.relativeModeSets(), (std::vector<bool>{true, false}));
    EXPECT_EQ(keyboard.controllerNumberSets(), (std::vector<std::pair<int, int>>{{1, 30}}));
    EXPECT_EQ(keyboard.controllerNumber(1), 30);
    EXPECT_EQ(keyboard.received().size(), 8u);
    EXPECT_TRUE(keyboard.takeAll().empty()) << "sets are not answered";
}

TEST(SimulatedKeyboard, AnswersWaitForTheLatencySilenceAnswersNothing)
{
    // A start other than zero shows that the wait is measured from the request's arrival: sent at
    // 5000 with 40 ms latency, the answer is due at 5040.
    ManualClock clock(5000);
    SimulatedKeyboard::Options options;
    options.replyLatencyMs = 40;
    SimulatedKeyboard keyboard(clock, options);
    tell(keyboard, orv::identityRequest());
    clock.advance(39);
    EXPECT_TRUE(keyboard.takeDue().empty());
    // The answer is queued, not lost: at 5039 it is waiting and one millisecond later it can be
    // taken.
    EXPECT_EQ(keyboard.waiting(), 1u);
    clock.advance(1);
    EXPECT_EQ(keyboard.takeDue().size(), 1u);

    keyboard.setSilent(true);
    tell(keyboard, orv::identityRequest());
    keyboard.sendItemValue(2, 70);         // of its own accord: sent all the same
    // Channels count from 1 here but from 0 in the status byte, so channel 3 gives 0xB2.
    keyboard.sendControlChange(3, 74, 12); // channel 3
    // By now an answer to the identity request would be due, so its absence comes from the silence
    // and not from the latency.
    clock.advance(40);
    EXPECT_EQ(keyboard.takeDue(), (std::vector<Bytes>{device(orv::kGroupItemValue, orv::kResponse, {2, 70}),
                                                      Bytes{0xB2, 74, 12}}));
    // Sending a value of its own accord also updates the stored one, as if the control had been
    // moved.
    EXPECT_EQ(keyboard.itemValue(2), 70);
}

} // namespace
