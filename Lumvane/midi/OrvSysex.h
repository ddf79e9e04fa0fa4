// The controller keyboard's SysEx protocol as plain bytes, without the
// framework: the messages the player sends, the keyboard's answers, the MIDI
// identity exchange. OrvMidiMessage puts the framework's message type on top;
// the keyboard manager's reply handling and the simulated keyboard use this
// directly (no copy of the received message, nothing allocated when reading).
//
// Device message: F0, maker id (3 bytes), family 02, group, operation, data
// bytes (each 0..7F), F7. "Data" below is what lies between F0 and F7, so
// D[0..2] is the maker id, D[3] the family, D[4] the group, D[5] the operation.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace orv {

// The maker's identifier at the head of every device message and inside the
// identity reply: the non-commercial id 7D followed by two bytes of our own.
constexpr std::uint8_t kMakerId[3] = {0x7D, 0x4C, 0x56};
constexpr std::uint8_t kFamily = 0x02;

enum Group : std::uint8_t
{
    kGroupControllerNumber = 0x01,
    kGroupItemValue = 0x02,
    kGroupMidiChannel = 0x03,
    kGroupOctaveShift = 0x04,
    kGroupLedState = 0x08,
    kGroupGlobalSetting = 0x09,
};

enum Operation : std::uint8_t
{
    kRequest = 0x01,
    kResponse = 0x02,
    kSet = 0x03,
};

// Global setting numbers and the relative mode's two values.
constexpr std::uint8_t kSettingRelativeMode = 0x02;
constexpr std::uint8_t kRelativeModeOn = 0x7F;
constexpr std::uint8_t kRelativeModeOff = 0x01;

using Bytes = std::vector<std::uint8_t>;

// The data of one SysEx message: the bytes between F0 and F7.
struct SysexData
{
    const std::uint8_t* bytes = nullptr;
    int size = 0;

    std::uint8_t operator[](int index) const { return bytes[index]; }
};

// The data of a whole message as received (F0 first, the last byte taken as
// the closing F7); false for anything that is not SysEx.
bool sysexData(const std::uint8_t* message, int size, SysexData& data);

// ---- builders (whole messages, F0 to F7; data masked to 7 bits) --------------

Bytes deviceMessage(Group group, Operation operation, std::initializer_list<int> data);
Bytes identityRequest();
// An identity reply of the maker's keyboard family: device number, member
// (1..3 are the keyboards) and four version bytes.
Bytes identityReply(int deviceNumber, int member, const std::uint8_t (&version)[4]);

// ---- recognisers ------------------------------------------------------------

// Data size above 4, the maker id and the family.
bool isDeviceMessage(const SysexData& d);
// Group and operation of a device message, with the data size above `sizeAbove`.
bool isOperation(const SysexData& d, Group group, Operation operation, int sizeAbove = 6);
// A global-setting request or response for `setting` (data size above 7).
bool isSettingOperation(const SysexData& d, Operation operation, std::uint8_t setting);
// An accepted identity reply: a keyboard of the maker's family, member 1..3.
bool isIdentityReply(const SysexData& d);
// 256, 512 or 768 by member, 257 for member 1 from version 3 on; 0 when the
// reply is shorter than 15 data bytes.
int keyboardModel(const SysexData& d);

// D[index] when the data size is above `sizeAbove`, else -1.
inline int dataByte(const SysexData& d, int index, int sizeAbove)
{
    return d.size > sizeAbove ? d[index] : -1;
}

// Number of (item, cc) pairs of a controller-number response.
inline int controllerNumberPairs(const SysexData& d) { return d.size > 6 ? (d.size - 6) / 2 : 0; }

// The 7-bit octave shift field read as a signed value (bit 6 the sign): -64..63.
inline int signedSevenBits(int value)
{
    value &= 0x7F;
    return (value & 0x40) != 0 ? value - 0x80 : value;
}

} // namespace orv
