// The millisecond clock of the user interface's timers and animations.
//
// Widgets that time something (the splash's deadline, knob hover delays, page
// animations, the MIDI lamp, the credits) read the time from uiClock() instead
// of the framework's counter; tests install a clock they move by hand with
// ScopedUiClock and then call the widget's timerCallback() themselves.
// Message thread only.
#pragma once

#include <juce_core/juce_core.h>

namespace lumvane::ui {

class IUiClock
{
public:
    virtual ~IUiClock() = default;
    // Milliseconds from an arbitrary start; wraps like the framework's counter.
    virtual juce::uint32 nowMs() = 0;
};

// The clock in use: the innermost ScopedUiClock, else the framework's
// millisecond counter.
IUiClock& uiClock();

// Installs `clock` as uiClock() for its lifetime.
class ScopedUiClock
{
public:
    explicit ScopedUiClock(IUiClock& clock);
    ~ScopedUiClock();
    ScopedUiClock(const ScopedUiClock&) = delete;
    ScopedUiClock& operator=(const ScopedUiClock&) = delete;

private:
    IUiClock* mPrevious;
};

} // namespace lumvane::ui
