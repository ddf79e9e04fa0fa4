/*
 * Bridges the framework's MIDI message type and the plain byte protocol in `orv`. For reading,
 * `dataOf` gives a view of a message's SysEx data, and the recognisers and field getters pass that
 * view to the `orv` functions. For building, `orv::deviceMessage` lays out the bytes and
 * `toMessage` wraps them. A caller first finds out what a message is with a recogniser and then
 * reads its fields, because the getters look at positions and not at the group or operation. The
 * text functions at the end are for diagnostics and follow the same order.
 */
#include "Lumvane/midi/OrvMidiMessage.h"

#include "Lumvane/midi/OrvSysex.h"

namespace {

// The result borrows the message's own bytes, so it must not outlive `message`. Anything that is
// not SysEx gives a null pointer with size 0; the size tests in `orv` then fail before a byte is
// read.
orv::SysexData dataOf(const juce::MidiMessage& message)
{
    orv::SysexData d;
    if (message.isSysEx())
    {
        d.bytes = message.getSysExData();
        d.size = message.getSysExDataSize();
    }
    return d;
}

// The message constructor copies the bytes, so the builders may pass a temporary vector. The time
// stamp is 0.
juce::MidiMessage toMessage(const orv::Bytes& bytes)
{
    return juce::MidiMessage(bytes.data(), static_cast<int>(bytes.size()), 0.0);
}

} // namespace

bool OrvMidiMessage::isOrvSysex() const { return orv::isDeviceMessage(dataOf(*this)); }

bool OrvMidiMessage::isOrvSysexId(const juce::MidiMessage& message) { return orv::isIdentityReply(dataOf(message)); }

// Does not check that the message is an identity reply: it takes the member from a fixed position.
// Ask `isOrvSysexId` first.
int OrvMidiMessage::getKeyboardModel(const juce::MidiMessage& message) { return orv::keyboardModel(dataOf(message)); }

// Defines one recogniser per group and operation. The operation test does not look at the maker id
// again, which is why the assertion asks for a device message first.
#define ORV_DEVICE_TEST(name, group, operation, sizeAbove)                                   \
    bool OrvMidiMessage::name() const                                                        \
    {                                                                                        \
        jassert(isOrvSysex());                                                               \
        return orv::isOperation(dataOf(*this), orv::group, orv::operation, sizeAbove);      \
    }

// Maker id (3 bytes), family, group and operation fill six data bytes, so a limit of 6 asks for at
// least one byte after them. The LED response has a limit of 7 because it must hold both the LED
// and its state.
ORV_DEVICE_TEST(isControllerNumberRequest, kGroupControllerNumber, kRequest, 6)
ORV_DEVICE_TEST(isControllerNumberResponse, kGroupControllerNumber, kResponse, 6)
ORV_DEVICE_TEST(isItemValueRequest, kGroupItemValue, kRequest, 6)
ORV_DEVICE_TEST(isItemValueResponse, kGroupItemValue, kResponse, 6)
ORV_DEVICE_TEST(isMidiChannelRequest, kGroupMidiChannel, kRequest, 6)
ORV_DEVICE_TEST(isMidiChannelResponse, kGroupMidiChannel, kResponse, 6)
ORV_DEVICE_TEST(isOctaveShiftRequest, kGroupOctaveShift, kRequest, 6)
ORV_DEVICE_TEST(isOctaveShiftResponse, kGroupOctaveShift, kResponse, 6)
ORV_DEVICE_TEST(isLedStateRequest, kGroupLedState, kRequest, 6)
ORV_DEVICE_TEST(isLedStateResponse, kGroupLedState, kResponse, 7)
#undef ORV_DEVICE_TEST

bool OrvMidiMessage::isRelativeModeRequest() const
{
    jassert(isOrvSysex());
    // Relative mode is one setting within the global-setting group, so group and operation are not
    // enough: the setting number in D[6] must match as well.
    return orv::isSettingOperation(dataOf(*this), orv::kRequest, orv::kSettingRelativeMode);
}

bool OrvMidiMessage::isRelativeModeResponse() const
{
    jassert(isOrvSysex());
    return orv::isSettingOperation(dataOf(*this), orv::kResponse, orv::kSettingRelativeMode);
}

// D[6] is the first byte after the operation, and its meaning depends on the group: item, channel,
// shift or LED. The limit 7 also demands D[7], so an item without its controller number gives -1.
int OrvMidiMessage::getControllerNumberItem() const { return orv::dataByte(dataOf(*this), 6, 7); }

juce::Array<int> OrvMidiMessage::getControllerNumber() const
{
    const orv::SysexData d = dataOf(*this);
    juce::Array<int> pairs;
    // Pairs start at D[6]. With 10 data bytes there are (10 - 6) / 2 = 2 pairs, D[6..7] and
    // D[8..9]; with 9 bytes the division gives 1 and the odd last byte is left out.
    for (int i = 0; i < orv::controllerNumberPairs(d); ++i)
    {
        pairs.add(d[6 + 2 * i]);
        pairs.add(d[7 + 2 * i]);
    }
    return pairs;
}

int OrvMidiMessage::getItemValueItem() const { return orv::dataByte(dataOf(*this), 6, 7); }
int OrvMidiMessage::getItemValueValue() const { return orv::dataByte(dataOf(*this), 7, 7); }
int OrvMidiMessage::getMidiChannel() const { return orv::dataByte(dataOf(*this), 6, 6); }
// D[6] holds the setting number, so the value is in D[7]. A message that is too short yields -1,
// which differs from 7F and therefore reads as off.
bool OrvMidiMessage::getRelativeMode() const { return orv::dataByte(dataOf(*this), 7, 7) == orv::kRelativeModeOn; }
// Returns the raw 7-bit field, not a signed shift: a byte of 7F gives 127, which
// `orv::signedSevenBits` turns into -1.
int OrvMidiMessage::getOctaveShift() const { return orv::dataByte(dataOf(*this), 6, 6); }
int OrvMidiMessage::getLedItem() const { return orv::dataByte(dataOf(*this), 6, 7); }
int OrvMidiMessage::getLedState() const { return orv::dataByte(dataOf(*this), 7, 7); }

juce::MidiMessage OrvMidiMessage::ControllerNumberRequest(int item)
{
    return toMessage(orv::deviceMessage(orv::kGroupControllerNumber, orv::kRequest, {item}));
}
// Has the same data as `ControllerNumber` below; the operation byte alone tells an answer from a
// set command.
juce::MidiMessage OrvMidiMessage::ControllerNumberResponse(int item, int cc)
{
    return toMessage(orv::deviceMessage(orv::kGroupControllerNumber, orv::kResponse, {item, cc}));
}
juce::MidiMessage OrvMidiMessage::ControllerNumber(int item, int cc)
{
    return toMessage(orv::deviceMessage(orv::kGroupControllerNumber, orv::kSet, {item, cc}));
}
juce::MidiMessage OrvMidiMessage::ItemValueRequest(int item)
{
    return toMessage(orv::deviceMessage(orv::kGroupItemValue, orv::kRequest, {item}));
}
juce::MidiMessage OrvMidiMessage::ItemValueSet(int item, int value)
{
    return toMessage(orv::deviceMessage(orv::kGroupItemValue, orv::kSet, {item, value}));
}
juce::MidiMessage OrvMidiMessage::MidiChannelRequest()
{
    return toMessage(orv::deviceMessage(orv::kGroupMidiChannel, orv::kRequest, {}));
}
juce::MidiMessage OrvMidiMessage::MidiChannelSet(int channel)
{
    return toMessage(orv::deviceMessage(orv::kGroupMidiChannel, orv::kSet, {channel}));
}
juce::MidiMessage OrvMidiMessage::OctaveShiftRequest()
{
    return toMessage(orv::deviceMessage(orv::kGroupOctaveShift, orv::kRequest, {}));
}
// A negative shift survives the 7-bit mask as two's complement: -1 goes out as 7F and -64 as 40.
juce::MidiMessage OrvMidiMessage::OctaveShiftSet(int shift)
{
    return toMessage(orv::deviceMessage(orv::kGroupOctaveShift, orv::kSet, {shift}));
}
juce::MidiMessage OrvMidiMessage::LedStateReqest(int led)
{
    return toMessage(orv::deviceMessage(orv::kGroupLedState, orv::kRequest, {led}));
}
juce::MidiMessage OrvMidiMessage::LedStateSet(int led, int state)
{
    return toMessage(orv::deviceMessage(orv::kGroupLedState, orv::kSet, {led, state}));
}
juce::MidiMessage OrvMidiMessage::RelativeModeRequest()
{
    return toMessage(orv::deviceMessage(orv::kGroupGlobalSetting, orv::kRequest, {orv::kSettingRelativeMode}));
}
juce::MidiMessage OrvMidiMessage::RelativeModeSet(bool on)
{
    // The setting number goes first, then the value. Off is the byte 01, not 0.
    return toMessage(orv::deviceMessage(orv::kGroupGlobalSetting, orv::kSet,
                                        {orv::kSettingRelativeMode, on ? orv::kRelativeModeOn : orv::kRelativeModeOff}));
}

juce::String OrvMidiMessage::toString() const { return toString(*this); }

juce::String OrvMidiMessage::toString(const juce::MidiMessage& message)
{
    juce::String text;
    const juce::uint8* bytes = message.getRawData();
    // Raw data covers the whole message, so a SysEx dump shows F0 and F7 too, unlike the view from
    // `dataOf`.
    for (int i = 0; i < message.getRawDataSize(); ++i)
        text << juce::String::formatted("%.2X ", static_cast<unsigned>(bytes[i]));
    return text + "\n";
}

juce::String OrvMidiMessage::toLitteralString(const juce::MidiMessage& message)
{
    using juce::String;
    if (message.isNoteOn())
        return String::formatted("Note On  %d velocity %d channel %d\n", message.getNoteNumber(), message.getVelocity(),
                                 message.getChannel());
    // The framework counts a note-on with velocity 0 as a note-off, so such a message is described
    // here and not above.
    if (message.isNoteOff())
        return String::formatted("Note Off %d velocity %d channel %d\n", message.getNoteNumber(), message.getVelocity(),
                                 message.getChannel());
    if (message.isController())
        return String::formatted("CC %d value %d channel %d\n", message.getControllerNumber(),
                                 message.getControllerValue(), message.getChannel());
    if (message.isChannelPressure())
        return String::formatted("Aftertouch %d channel %d\n", message.getChannelPressureValue(), message.getChannel());
    if (message.isPitchWheel())
        return String::formatted("Pitch Wheel value %d\n", message.getPitchWheelValue());
    if (!message.isSysEx())
        return "- \n";
    // Must come before the device test: an identity reply starts with 7E instead of the maker id,
    // so it would otherwise end up as plain "SYSEX".
    if (isOrvSysexId(message))
        return "Tmo32 SYSEX : Identification sysex\n";
    // The recognisers are members of `OrvMidiMessage`, hence the copy. The device test has to come
    // before them because they assert it.
    const OrvMidiMessage m(message);
    if (!m.isOrvSysex())
        return "SYSEX \n";
    if (m.isControllerNumberResponse())
        return "Tmo32 SYSEX : Item Config Response\n";
    if (m.isItemValueResponse())
        return String::formatted("Tmo32 SYSEX : Item value response (%d , %d)\n", m.getItemValueItem(),
                                 m.getItemValueValue());
    if (m.isMidiChannelResponse())
        return String::formatted("Tmo32 SYSEX : Midi channel response %d\n", m.getMidiChannel());
    if (m.isOctaveShiftResponse())
        return String::formatted("Tmo32 SYSEX : Octave shift response %d\n", m.getOctaveShift());
    if (m.isLedStateResponse())
        return String::formatted("Tmo32 SYSEX : Led State response (%d , %d)\n", m.getLedItem(), m.getLedState());
    // Requests, set commands and relative-mode messages of the family end here.
    return "Tmo32 SYSEX \n";
}
