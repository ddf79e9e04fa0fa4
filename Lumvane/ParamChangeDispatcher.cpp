/*
 * Carries parameter changes from a producer thread to the registered listeners in three stages:
 * dispatch packs an event into two integers and queues it, the timer callback takes a record out
 * again, and a walk over the listeners delivers it. The lock guards the listener list and not the
 * queue, so a producer never waits for a listener.
 */
#include "Lumvane/ParamChangeDispatcher.h"

#include <cstring>

ParamChangeDispatcher* ParamChangeDispatcher::theOne = nullptr;

ParamChangeDispatcher* ParamChangeDispatcher::getIt()
{
    if (theOne == nullptr)
    {
        theOne = new ParamChangeDispatcher();
        theOne->startTimer(kTimerPeriodMs);
    }
    return theOne;
}

ParamChangeDispatcher::ParamChangeDispatcher() = default;
ParamChangeDispatcher::~ParamChangeDispatcher() = default;

void ParamChangeDispatcher::addParamChangeListener(ParamChangeListener* listener)
{
    const juce::ScopedLock lock(mLock);
    mListeners.addIfNotAlreadyThere(listener);
}

void ParamChangeDispatcher::removeParamChangeListener(ParamChangeListener* listener)
{
    const juce::ScopedLock lock(mLock);
    mListeners.removeFirstMatchingValue(listener);
}

bool ParamChangeDispatcher::dispatch(ParamChangeEvent event)
{
    int record[kRecordSize];
    record[0] = event.mIndex;
    // The bits are copied, not converted: 0.5f travels as 0x3F000000, where a cast to int would
    // make it 0.
    std::memcpy(&record[1], &event.mValue, sizeof(int));
    return mQueue.Enqueue(record, kRecordSize);
}

void ParamChangeDispatcher::timerCallback()
{
    int record[kRecordSize];
    // One record per tick: a burst of ten events needs about a second to reach the listeners.
    if (!mQueue.Dequeue(record, kRecordSize))
        return;
    ParamChangeEvent event;
    event.mIndex = record[0];
    std::memcpy(&event.mValue, &record[1], sizeof(float));
    sendParamChangeMessageToListeners(event);
}

void ParamChangeDispatcher::sendParamChangeMessageToListeners(ParamChangeEvent event)
{
    // The walk works on the registrations as they were when it began, so a
    // listener that removes another one never makes a third one run twice.
    juce::Array<ParamChangeListener*> snapshot;
    {
        const juce::ScopedLock lock(mLock);
        snapshot = mListeners;
    }
    for (int i = snapshot.size(); --i >= 0;)
    {
        ParamChangeListener* const listener = snapshot.getUnchecked(i);
        bool stillRegistered = false;
        {
            // Asked again before each call, as an earlier listener may have removed this one since
            // the snapshot.
            const juce::ScopedLock lock(mLock);
            stillRegistered = mListeners.contains(listener);
        }
        if (stillRegistered)
            listener->parameterChanged(event);
    }
}
