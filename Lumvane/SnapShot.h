// One snapshot slot of the player: a stored state element, or nothing.
#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// The number of snapshot slots.
constexpr int MAX_PRESET_VARIATION = 8;

class SnapShot
{
public:
    // Takes `xml` (null empties the slot); the element held before is deleted.
    void save(juce::XmlElement* xml) { mXml.reset(xml); }
    // The stored element, null when the slot is empty.
    juce::XmlElement* get() const { return mXml.get(); }
    bool isEmpty() const { return mXml == nullptr; }

private:
    std::unique_ptr<juce::XmlElement> mXml;
};
