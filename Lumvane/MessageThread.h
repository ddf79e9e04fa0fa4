// Whether the caller runs on the framework's message thread. Compares thread ids
// only (the framework's own test takes a lock), so any thread may ask, the render
// thread included.
#pragma once

#include <juce_events/juce_events.h>

namespace lumvane {

inline bool isMessageThread()
{
    const juce::MessageManager* manager = juce::MessageManager::getInstanceWithoutCreating();
    return manager != nullptr && manager->getCurrentMessageThread() == juce::Thread::getCurrentThreadId();
}

} // namespace lumvane
