#include "Lumvane/wrapper/juce_AudioFilterEditor.h"

#include "Lumvane/Assertions.h"
#include "Lumvane/wrapper/juce_AudioFilterBase.h"

AudioFilterEditor::AudioFilterEditor(AudioFilterBase* owner) : ownerFilter(owner)
{
    WRAPPER_ASSERT(ownerFilter != nullptr);
}

AudioFilterEditor::~AudioFilterEditor()
{
    // editorBeingDeleted must be called before the editor is deleted.
    WRAPPER_ASSERT(ownerFilter == nullptr || ownerFilter->activeEditor != this);
}
