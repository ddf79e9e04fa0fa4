// What the controller-keyboard manager tells its listeners: small numbered
// events ("infos") with two integer arguments. Framework-free.
#pragma once

enum OrvInfo
{
    kOrvInfoConnected = 0,       // a keyboard was found (or a fallback port chosen)
    kOrvInfoConfiguration = 1,   // controller numbers: (item, cc) for one pair, (0, 0) for several
    kOrvInfoControlMoved = 2,    // (item, value); item 49 a signed step
    kOrvInfoItemValue = 3,       // (item, value 0..127)
    kOrvInfoMidiChannel = 4,     // (channel, 0)
    kOrvInfoOctaveShift = 5,     // (shift -64..63, 0)
    kOrvInfoLedState = 6,        // (LED, state)
    kOrvInfoNotFound = 7,        // detection ended without a keyboard
    kOrvInfoModWheel = 8,        // (64, value)
    kOrvInfoPitchWheel = 9,      // (65, value 0..16383)
    kOrvInfoItem80 = 10,         // (80, value)
    kOrvInfoItem81 = 11,         // (81, value)
    kOrvInfoRelativeMode = 12,   // (1 on / 0 off, 0)
    kOrvInfoPressure = 13,       // (pressure item, pressure)
};

class OrvManagerListener
{
public:
    // `p` is always null. True when the info was taken.
    virtual bool OrvInfoReceived(int type, int a, int b, void* p) = 0;
    virtual ~OrvManagerListener() = default;
};
