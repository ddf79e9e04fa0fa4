// The keyboard protocol's messages: every builder's bytes and size, every
// recogniser and field reader at its size limits, the identity reply and the
// model numbers. Messages are built from the maker id constant.
#include "KeyboardTestSupport.h"

#include "Lumvane/midi/OrvMidiMessage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using keyboard_test::Bytes;
using keyboard_test::hex;

// F0, the maker id, the family, then `tail`, then F7.
Bytes device(const Bytes& tail)
{
    // The five fixed bytes and the closing F7 add six to the tail, so a three byte tail makes a
    // nine byte message. The data sizes named in these tests leave out F0 and F7: they are the
    // tail's length plus four, 7 for that same message.
    Bytes m{0xF0, orv::kMakerId[0], orv::kMakerId[1], orv::kMakerId[2], 0x02};
    for (std::uint8_t b : tail)
        m.push_back(b);
    m.push_back(0xF7);
    return m;
}

Bytes bytesOf(const juce::MidiMessage& m) { return Bytes(m.getRawData(), m.getRawData() + m.getRawDataSize()); }

// juce::MidiMessage copies the bytes it is given, so a temporary vector may be passed. The time
// stamp stays at its default of zero.
juce::MidiMessage midi(const Bytes& b) { return juce::MidiMessage(b.data(), static_cast<int>(b.size())); }

struct BuilderCase
{
    const char* name;
    // Held as a function so that the builder runs inside the test body, under its own case, and
    // not while the parameter table is being filled.
    std::function<juce::MidiMessage()> build;
    Bytes tail; // after the id and family
    // Written out by hand beside the tail. It must equal the tail's length plus six, so a byte
    // forgotten in one column shows up against the other.
    int size;
};

// GoogleTest finds this by argument dependent lookup, so it has to stay in the namespace of
// BuilderCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const BuilderCase& c, std::ostream* out) { *out << c.name; }

class Builders : public ::testing::TestWithParam<BuilderCase>
{
};

TEST_P(Builders, MakeTheirBytesWithTimeStampZero)
{
    const BuilderCase& c = GetParam();
    const juce::MidiMessage m = c.build();
    EXPECT_EQ(hex(bytesOf(m)), hex(device(c.tail)));
    EXPECT_EQ(m.getRawDataSize(), c.size);
    EXPECT_EQ(m.getTimeStamp(), 0.0);
}

using M = OrvMidiMessage;
// Values leave as seven bit data: 200 is 0xC8 and loses its top bit to become 0x48, and an octave
// shift of -1 becomes 0x7F. Relative mode is sent as 0x7F for on and 0x01 for off, not as 1 and 0.
// The last argument puts each case's name into the test's name, so the names must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    All, Builders,
    ::testing::Values(
        BuilderCase{"ControllerNumberRequest", [] { return M::ControllerNumberRequest(5); }, {0x01, 0x01, 0x05}, 9},
        BuilderCase{"ControllerNumberResponse", [] { return M::ControllerNumberResponse(1, 74); }, {0x01, 0x02, 0x01, 0x4A}, 10},
        BuilderCase{"ControllerNumber", [] { return M::ControllerNumber(49, 112); }, {0x01, 0x03, 0x31, 0x70}, 10},
        BuilderCase{"ItemValueRequest", [] { return M::ItemValueRequest(48); }, {0x02, 0x01, 0x30}, 9},
        BuilderCase{"ItemValueSet", [] { return M::ItemValueSet(1, 63); }, {0x02, 0x03, 0x01, 0x3F}, 10},
        BuilderCase{"ItemValueSetMasked", [] { return M::ItemValueSet(14, 200); }, {0x02, 0x03, 0x0E, 0x48}, 10},
        BuilderCase{"MidiChannelRequest", [] { return M::MidiChannelRequest(); }, {0x03, 0x01}, 8},
        BuilderCase{"MidiChannelSet", [] { return M::MidiChannelSet(9); }, {0x03, 0x03, 0x09}, 9},
        BuilderCase{"OctaveShiftRequest", [] { return M::OctaveShiftRequest(); }, {0x04, 0x01}, 8},
        BuilderCase{"OctaveShiftSetDown", [] { return M::OctaveShiftSet(-1); }, {0x04, 0x03, 0x7F}, 9},
        BuilderCase{"OctaveShiftSetUp", [] { return M::OctaveShiftSet(2); }, {0x04, 0x03, 0x02}, 9},
        BuilderCase{"LedStateRequest", [] { return M::LedStateReqest(100); }, {0x08, 0x01, 0x64}, 9},
        BuilderCase{"LedStateSet", [] { return M::LedStateSet(106, 0); }, {0x08, 0x03, 0x6A, 0x00}, 10},
        BuilderCase{"RelativeModeRequest", [] { return M::RelativeModeRequest(); }, {0x09, 0x01, 0x02}, 9},
        BuilderCase{"RelativeModeOn", [] { return M::RelativeModeSet(true); }, {0x09, 0x03, 0x02, 0x7F}, 10},
        BuilderCase{"RelativeModeOff", [] { return M::RelativeModeSet(false); }, {0x09, 0x03, 0x02, 0x01}, 10}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OrvIdentity, RequestIsTheUniversalOneToAllDevices)
{
    // hex() leaves a space after the last byte too, which the expected text has to keep.
    EXPECT_EQ(hex(orv::identityRequest()), "F0 7E 7F 06 01 F7 ");
}

// Which recognisers answer true, as letters: d device message, then
// C/c controller number request/response, V/v item value, M/m MIDI channel,
// R/r relative mode, O/o octave shift, L/l LED state.
std::string recognised(const Bytes& bytes)
{
    const OrvMidiMessage m(midi(bytes));
    std::string s;
    if (m.isOrvSysex())
        s += 'd';
    // All twelve are asked whatever isOrvSysex() said, and their letters are kept in this order. A
    // message that two recognisers accept would give two letters and fail its row, where stopping
    // at the first match would hide the second.
    const std::pair<char, bool> tests[] = {
        {'C', m.isControllerNumberRequest()}, {'c', m.isControllerNumberResponse()},
        {'V', m.isItemValueRequest()},        {'v', m.isItemValueResponse()},
        {'M', m.isMidiChannelRequest()},      {'m', m.isMidiChannelResponse()},
        {'R', m.isRelativeModeRequest()},     {'r', m.isRelativeModeResponse()},
        {'O', m.isOctaveShiftRequest()},      {'o', m.isOctaveShiftResponse()},
        {'L', m.isLedStateRequest()},         {'l', m.isLedStateResponse()},
    };
    for (const auto& [letter, result] : tests)
        if (result)
            s += letter;
    return s;
}

TEST(OrvRecognisers, AnswerForTheirGroupOperationAndSize)
{
    // A recogniser's yes does not promise readable fields. An item value response is accepted at
    // data size 7, yet both of its field readers return -1 at that size, so a caller has to check
    // for -1 as well.
    const struct
    {
        Bytes bytes;
        const char* expected;
    } cases[] = {
        {device({0x01, 0x01, 0x00}), "dC"},
        {device({0x01, 0x02, 0x01, 0x4A}), "dc"},
        {device({0x01, 0x02}), "d"}, // data size 6: too short for any
        {device({0x02, 0x01, 0x30}), "dV"},
        {device({0x02, 0x02, 0x05, 0x64}), "dv"},
        {device({0x02, 0x02, 0x05}), "dv"}, // data size 7 still answers
        {device({0x03, 0x01, 0x00}), "dM"},
        {device({0x03, 0x02, 0x04}), "dm"},
        {device({0x09, 0x01, 0x02, 0x00}), "dR"},
        {device({0x09, 0x02, 0x02, 0x7F}), "dr"},
        {device({0x09, 0x02, 0x02}), "d"},       // data size 7: no relative mode yet
        {device({0x09, 0x02, 0x03, 0x7F}), "d"}, // another setting
        {device({0x04, 0x01, 0x00}), "dO"},
        {device({0x04, 0x02, 0x7E}), "do"},
        {device({0x08, 0x01, 0x64}), "dL"},
        {device({0x08, 0x02, 0x64, 0x01}), "dl"},
        {device({0x08, 0x02, 0x64}), "d"}, // LED response needs its state
        {device({0x05, 0x02, 0x01, 0x01}), "d"},
        // Not device messages (another family, another maker): the group and
        // operation tests look at their bytes only, and are never asked.
        {{0xF0, orv::kMakerId[0], orv::kMakerId[1], orv::kMakerId[2], 0x03, 0x02, 0x02, 0x05, 0x64, 0xF7}, "v"},
        {{0xF0, orv::kMakerId[0], orv::kMakerId[1], 0x00, 0x02, 0x02, 0x02, 0x05, 0x64, 0xF7}, "v"},
        {{0xF0, orv::kMakerId[0], orv::kMakerId[1], orv::kMakerId[2], 0xF7}, ""}, // data size 3
        {{0xB0, 0x4A, 0x10}, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(recognised(c.bytes), c.expected) << hex(c.bytes);
}

TEST(OrvFieldReaders, ReadTheirBytesOrMinusOneWhenShort)
{
    // The controller number and item value readers want the full pair before they give either
    // half: at data size 7 the item byte 0x01 is present, yet getControllerNumberItem() answers
    // -1. Relative mode has no -1, so short and off both read as 0, and isRelativeModeResponse()
    // is what tells them apart. The octave comes back as the raw byte, 0x7E as 126 and not as -2,
    // so the sign is left to the caller.
    const struct
    {
        Bytes bytes;
        // The lambdas take auto&, which becomes a const reference here, so a reader has to be a
        // const method to be listed.
        std::function<int(const OrvMidiMessage&)> read;
        int expected;
        const char* what;
    } cases[] = {
        {device({0x01, 0x02, 0x01, 0x4A}), [](auto& m) { return m.getControllerNumberItem(); }, 1, "cc item"},
        {device({0x01, 0x02, 0x01}), [](auto& m) { return m.getControllerNumberItem(); }, -1, "cc item short"},
        {device({0x02, 0x02, 0x05, 0x64}), [](auto& m) { return m.getItemValueItem(); }, 5, "value item"},
        {device({0x02, 0x02, 0x05, 0x64}), [](auto& m) { return m.getItemValueValue(); }, 100, "value"},
        {device({0x02, 0x02, 0x05}), [](auto& m) { return m.getItemValueItem(); }, -1, "value item short"},
        {device({0x02, 0x02, 0x05}), [](auto& m) { return m.getItemValueValue(); }, -1, "value short"},
        {device({0x03, 0x02, 0x0B}), [](auto& m) { return m.getMidiChannel(); }, 11, "channel"},
        {device({0x03, 0x02}), [](auto& m) { return m.getMidiChannel(); }, -1, "channel short"},
        {device({0x09, 0x02, 0x02, 0x7F}), [](auto& m) { return int(m.getRelativeMode()); }, 1, "relative on"},
        {device({0x09, 0x02, 0x02, 0x01}), [](auto& m) { return int(m.getRelativeMode()); }, 0, "relative off"},
        {device({0x09, 0x02, 0x02}), [](auto& m) { return int(m.getRelativeMode()); }, 0, "relative short"},
        {device({0x04, 0x02, 0x7E}), [](auto& m) { return m.getOctaveShift(); }, 0x7E, "octave unsigned"},
        {device({0x04, 0x02}), [](auto& m) { return m.getOctaveShift(); }, -1, "octave short"},
        {device({0x08, 0x02, 0x64, 0x01}), [](auto& m) { return m.getLedItem(); }, 100, "led"},
        {device({0x08, 0x02, 0x64, 0x01}), [](auto& m) { return m.getLedState(); }, 1, "led state"},
        {device({0x08, 0x02, 0x64}), [](auto& m) { return m.getLedState(); }, -1, "led state short"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.read(OrvMidiMessage(midi(c.bytes))), c.expected) << c.what;
}

TEST(OrvFieldReaders, ControllerNumbersComeAsItemThenCcInMessageOrder)
{
    // Six bytes after the operation make three pairs: 0x01 0x4A is item 1 on controller 74, 0x30
    // 0x07 is item 48 on 7, and 0x63 0x05 is item 99 on 5. The array is flat, so a caller steps
    // through it by two.
    const OrvMidiMessage three(midi(device({0x01, 0x02, 0x01, 0x4A, 0x30, 0x07, 0x63, 0x05})));
    EXPECT_EQ(three.getControllerNumber(), juce::Array<int>({1, 74, 48, 7, 99, 5}));
    const OrvMidiMessage odd(midi(device({0x01, 0x02, 0x01, 0x4A, 0x30})));
    EXPECT_EQ(odd.getControllerNumber(), juce::Array<int>({1, 74})) << "a lone trailing item is no pair";
    // No pair gives an empty array, not the -1 of the single field readers.
    EXPECT_TRUE(OrvMidiMessage(midi(device({0x01, 0x02}))).getControllerNumber().isEmpty());
}

// F0 7E dev 06 02, the maker id, family (2 bytes), member (2 bytes), version, F7.
Bytes reply(int member, std::uint8_t firstVersion = 1, std::uint8_t familyLow = 0x02, int versionBytes = 4)
{
    // Eleven data bytes stand before the version: four of the universal header, three of the maker
    // id, two of the family and two of the member. The default of four version bytes makes the
    // data size 15, while 1 or 0 of them gives 12 or 11, the two sides of the acceptance limit.
    Bytes m{0xF0, 0x7E, 0x10, 0x06, 0x02, orv::kMakerId[0], orv::kMakerId[1], orv::kMakerId[2], familyLow, 0x00,
            static_cast<std::uint8_t>(member), 0x00};
    // Just the first version byte can be chosen, as it is the one that can change the model
    // number. The others are zero.
    for (int i = 0; i < versionBytes; ++i)
        m.push_back(i == 0 ? firstVersion : 0);
    m.push_back(0xF7);
    return m;
}

TEST(OrvIdentity, RepliesOfTheFamilyAreAcceptedWithTheirModel)
{
    // The model is the member times 256, so member 2 gives 512. Member 1 gains one more when the
    // first version byte is 3 or higher, which turns 256 into 257, while member 2 stays at 512
    // even with version 5. A reply of twelve data bytes is accepted but gives model 0, so a caller
    // can't take acceptance as proof of a known model.
    const struct
    {
        Bytes bytes;
        bool accepted;
        int model;
        const char* what;
    } cases[] = {
        {reply(1), true, 256, "member 1"},
        {reply(1, 2), true, 256, "member 1, version 2"},
        {reply(1, 3), true, 257, "member 1, version 3"},
        {reply(1, 9), true, 257, "member 1, version 9"},
        {reply(2, 5), true, 512, "member 2"},
        {reply(3), true, 768, "member 3"},
        {reply(4), false, 1024, "member 4"},
        {reply(0), false, 0, "member 0"},
        {reply(2, 1, 0x03), false, 512, "family 03 00"},
        {reply(1, 1, 0x02, 1), true, 0, "12 data bytes: accepted, no model"},
        {reply(1, 1, 0x02, 0), false, 0, "11 data bytes"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(OrvMidiMessage::isOrvSysexId(midi(c.bytes)), c.accepted) << c.what;
        // In the refused rows the model column is not compared.
        if (c.accepted)
        {
            EXPECT_EQ(OrvMidiMessage::getKeyboardModel(midi(c.bytes)), c.model) << c.what;
        }
    }

    Bytes otherMaker = reply(1);
    // Index 6 is the second maker id byte. Flipping its lowest bit makes it differ whatever the
    // constant holds.
    otherMaker[6] ^= 0x01;
    EXPECT_FALSE(OrvMidiMessage::isOrvSysexId(midi(otherMaker)));
    Bytes anyDevice = reply(2);
    // Index 2 is the device number. It plays no part in acceptance: 0x7F passes as well as the
    // 0x10 that reply() writes.
    anyDevice[2] = 0x7F;
    EXPECT_TRUE(OrvMidiMessage::isOrvSysexId(midi(anyDevice)));
    EXPECT_FALSE(OrvMidiMessage::isOrvSysexId(midi(device({0x01, 0x02, 0x01, 0x4A}))));
    // The mapper's tests use orv::identityReply() as well, so it has to agree byte for byte with
    // the reply built by hand here.
    EXPECT_EQ(hex(orv::identityReply(0x10, 3, {1, 0, 0, 0})), hex(reply(3)));
}

TEST(OrvDiagnostics, DescribeMessages)
{
    EXPECT_EQ(OrvMidiMessage::toString(juce::MidiMessage::noteOn(1, 60, juce::uint8(100))), "90 3C 64 \n");
    EXPECT_EQ(OrvMidiMessage(OrvMidiMessage::OctaveShiftSet(-1)).toString(),
              juce::String(hex(device({0x04, 0x03, 0x7F}))) + "\n");

    // Sysex text falls back in steps. A known response is named with its fields, another message
    // of the family, such as the set operation 02 03, gets the bare family line, and a sysex of
    // another maker gets SYSEX alone. A message with no text of its own, like the MIDI clock,
    // gives a dash. Numbers are shown as received, so the octave byte 0x7E prints as 126.
    const struct
    {
        juce::MidiMessage message;
        const char* text;
    } cases[] = {
        {juce::MidiMessage::noteOn(2, 60, juce::uint8(100)), "Note On  60 velocity 100 channel 2\n"},
        {juce::MidiMessage::noteOff(3, 61, juce::uint8(0)), "Note Off 61 velocity 0 channel 3\n"},
        {juce::MidiMessage::controllerEvent(1, 74, 12), "CC 74 value 12 channel 1\n"},
        {juce::MidiMessage::channelPressureChange(4, 90), "Aftertouch 90 channel 4\n"},
        {juce::MidiMessage::pitchWheel(1, 8192), "Pitch Wheel value 8192\n"},
        {midi(reply(2)), "Tmo32 SYSEX : Identification sysex\n"},
        {midi(device({0x01, 0x02, 0x01, 0x4A})), "Tmo32 SYSEX : Item Config Response\n"},
        {midi(device({0x02, 0x02, 0x05, 0x64})), "Tmo32 SYSEX : Item value response (5 , 100)\n"},
        {midi(device({0x03, 0x02, 0x04})), "Tmo32 SYSEX : Midi channel response 4\n"},
        {midi(device({0x04, 0x02, 0x7E})), "Tmo32 SYSEX : Octave shift response 126\n"},
        {midi(device({0x08, 0x02, 0x64, 0x01})), "Tmo32 SYSEX : Led State response (100 , 1)\n"},
        {midi(device({0x02, 0x03, 0x05, 0x64})), "Tmo32 SYSEX \n"},
        {midi({0xF0, 0x41, 0x10, 0x42, 0xF7}), "SYSEX \n"},
        {juce::MidiMessage::midiClock(), "- \n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OrvMidiMessage::toLitteralString(c.message), juce::String(c.text));
}

} // namespace
