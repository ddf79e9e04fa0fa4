// GUI parameter values that the player reports from threads other than the
// message thread (the render thread above all: wheels and mapped controllers)
// travel to the editor through a lock-free hand-over that a message-thread timer
// drains. Posting nothing and allocating nothing on the reporting thread, it
// keeps the order of the values and never loses the latest value of an id.
//
// Ids carried: 0..127 (player parameters), 100000..100063 (highlights) and
// 200000..200063 (ghost values).
#pragma once

#include "Lumvane/instruments/ParameterHandOver.h"

#include <juce_events/juce_events.h>

#include <functional>

class CEditorReports : private juce::Timer
{
public:
    static constexpr int kIntervalMs = 20;

    // `deliver` runs on the message thread, once per value.
    explicit CEditorReports(std::function<void(int id, float value)> deliver);
    ~CEditorReports() override;

    // Any thread but the message thread. False, with nothing queued, for an id the
    // hand-over does not carry.
    bool post(int id, float value);

    // Message thread: delivers everything posted so far (the timer calls it).
    void deliverPending();

    // The hand-over index of a GUI id, -1 when it has none; and back.
    static int indexOf(int id);
    static int idOf(int index);

private:
    void timerCallback() override { deliverPending(); }

    std::function<void(int, float)> mDeliver;
    CParameterHandOver mHandOver;
};
