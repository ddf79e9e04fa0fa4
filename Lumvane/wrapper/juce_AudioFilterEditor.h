// The base of the processor's editor: a component that knows its processor.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class AudioFilterBase;

class AudioFilterEditor : public juce::Component
{
public:
    explicit AudioFilterEditor(AudioFilterBase* ownerFilter);
    // The owner must still be alive and must have been told editorBeingDeleted.
    ~AudioFilterEditor() override;

    AudioFilterBase* getOwnerFilter() const noexcept { return ownerFilter; }

private:
    AudioFilterBase* const ownerFilter;
};
