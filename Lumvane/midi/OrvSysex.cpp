/*
 * Lays out and recognises the keyboard's SysEx bytes. Builders return whole messages with F0 and
 * F7, while recognisers work on the data between them, so `sysexData` has to strip a received
 * message first. Each recogniser tests the size before it reads a byte.
 */
#include "Lumvane/midi/OrvSysex.h"

namespace orv {

bool sysexData(const std::uint8_t* message, int size, SysexData& data)
{
    // With size 2 or more the subtraction below cannot go negative; a bare F0 F7 gives size 0.
    if (message == nullptr || size < 2 || message[0] != 0xF0)
        return false;
    data.bytes = message + 1;
    data.size = size - 2;
    return true;
}

Bytes deviceMessage(Group group, Operation operation, std::initializer_list<int> data)
{
    Bytes message{0xF0, kMakerId[0], kMakerId[1], kMakerId[2], kFamily, group, operation};
    for (int value : data)
        message.push_back(static_cast<std::uint8_t>(value & 0x7F));
    message.push_back(0xF7);
    return message;
}

Bytes identityRequest() { return {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}; }

Bytes identityReply(int deviceNumber, int member, const std::uint8_t (&version)[4])
{
    Bytes message{0xF0, 0x7E, static_cast<std::uint8_t>(deviceNumber & 0x7F), 0x06, 0x02,
                  kMakerId[0], kMakerId[1], kMakerId[2], kFamily, 0x00,
                  static_cast<std::uint8_t>(member & 0x7F), 0x00};
    for (std::uint8_t v : version)
        message.push_back(static_cast<std::uint8_t>(v & 0x7F));
    message.push_back(0xF7);
    return message;
}

bool isDeviceMessage(const SysexData& d)
{
    return d.size > 4 && d[0] == kMakerId[0] && d[1] == kMakerId[1] && d[2] == kMakerId[2] && d[3] == kFamily;
}

bool isOperation(const SysexData& d, Group group, Operation operation, int sizeAbove)
{
    return d.size > sizeAbove && d[4] == group && d[5] == operation;
}

bool isSettingOperation(const SysexData& d, Operation operation, std::uint8_t setting)
{
    return isOperation(d, kGroupGlobalSetting, operation, 7) && d[6] == setting;
}

// D[1], the device number, is not compared, so a reply from any device number passes.
bool isIdentityReply(const SysexData& d)
{
    return d.size > 11 && d[0] == 0x7E && d[2] == 0x06 && d[3] == 0x02 && d[4] == kMakerId[0] && d[5] == kMakerId[1]
        && d[6] == kMakerId[2] && d[7] == kFamily && d[8] == 0x00 && d[9] >= 1 && d[9] <= 3 && d[10] == 0x00;
}

int keyboardModel(const SysexData& d)
{
    // A reply of 12 to 14 data bytes passes `isIdentityReply` but gets model 0 here.
    if (d.size < 15)
        return 0;
    const int member = d[9];
    // D[11] is the first version byte: member 1 with version 3 gives 257, with version 2 gives
    // 256.
    if (member == 1 && d[11] >= 3)
        return 257;
    return member * 256;
}

} // namespace orv
