// Hands player parameter changes to user-interface listeners on the message
// thread. Any one producer thread queues events without waiting (dispatch); a
// 100 ms timer delivers at most one queued event per tick.
#pragma once

#include "Lumvane/CQLockFreeQueue.h"
#include "Lumvane/ParamChangeEvent.h"

#include <juce_events/juce_events.h>

class ParamChangeDispatcher : public juce::Timer
{
public:
    static constexpr int kRingCapacity = 100;
    static constexpr int kRecordSize = 2;
    static constexpr int kMarker = -10000;
    static constexpr int kTimerPeriodMs = 100;

    // The single instance; the first call creates it (on the message thread)
    // and starts its timer. Never destroyed.
    static ParamChangeDispatcher* getIt();
    static ParamChangeDispatcher* theOne;

    // Registers once; a second registration of the same listener changes nothing.
    void addParamChangeListener(ParamChangeListener* listener);
    void removeParamChangeListener(ParamChangeListener* listener);

    // From one producer thread: queues the event as one record (the index and
    // the value's bit pattern). False when the ring is full or one of the two
    // integers is the marker; the event is then dropped.
    bool dispatch(ParamChangeEvent event);

    // Every tick: at most one queued event goes to the listeners.
    void timerCallback() override;

    // Visits the listeners from the last registered to the first, calling each
    // outside the lock; listeners removed during the walk are skipped and none
    // is called twice.
    void sendParamChangeMessageToListeners(ParamChangeEvent event);

private:
    ParamChangeDispatcher();
    ~ParamChangeDispatcher() override;

    CQLockFreeQueueExt mQueue{kRingCapacity, kRecordSize, kMarker};
    juce::Array<ParamChangeListener*> mListeners;
    juce::CriticalSection mLock;
};
