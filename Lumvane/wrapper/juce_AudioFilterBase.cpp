/*
 * Carries traffic between the processor and its host adapter. initialiseInternal must run first:
 * it installs the callbacks through which parameter changes, automation gestures and position
 * queries then travel. Without callbacks a parameter change goes straight to the processor, and
 * the other notifications do nothing. activeEditor tracks the one open editor, set by
 * createEditorInternal and cleared by editorBeingDeleted.
 */
#include "Lumvane/wrapper/juce_AudioFilterBase.h"

#include "Lumvane/Assertions.h"
#include "Lumvane/wrapper/juce_AudioFilterEditor.h"

AudioFilterBase::FilterInfo::FilterInfo()
    : code(0),
      numInputChannels(2),
      numOutputChannels(2),
      latencySamples(0),
      isSynth(false),
      wantsMidiInput(false),
      unusedFlag1(false),
      unusedFlag2(false),
      unusedFlag3(true)
{
}

AudioFilterBase::AudioFilterBase() = default;

AudioFilterBase::~AudioFilterBase()
{
    // The view must delete its editor (after editorBeingDeleted) before the processor goes.
    WRAPPER_ASSERT(activeEditor == nullptr);
}

void AudioFilterBase::initialiseInternal(FilterNativeCallbacks* newCallbacks)
{
    // Stored before the subclass hook runs, so host calls made from initialiseFilterInfo already
    // find the callbacks.
    callbacks = newCallbacks;
    initialiseFilterInfo(filterInfo);
    WRAPPER_ASSERT(!(filterInfo.isSynth && !filterInfo.wantsMidiInput));
}

void AudioFilterBase::setParameterNotifyingHost(int index, float newValue)
{
    if (callbacks != nullptr)
        callbacks->informHostOfParameterChange(index, newValue);
    else
        setParameter(index, newValue);
}

void AudioFilterBase::beginAutomate(int index)
{
    if (callbacks != nullptr)
        callbacks->informHostOfStartAutomate(index);
}

void AudioFilterBase::endAutomate(int index)
{
    if (callbacks != nullptr)
        callbacks->informHostOfEndAutomate(index);
}

void AudioFilterBase::hostUpdateDisplay()
{
    if (callbacks != nullptr)
        callbacks->informHostOfUpdateDisplay();
}

void AudioFilterBase::suspendProcessing(bool shouldBeSuspended)
{
    // Rendering holds this same lock, so the flag changes between two render calls and not in the
    // middle of one.
    const juce::ScopedLock sl(callbackLock);
    suspended = shouldBeSuspended;
}

bool AudioFilterBase::getCurrentPositionInfo(CurrentPositionInfo& info)
{
    return callbacks != nullptr && callbacks->getCurrentPositionInfo(info);
}

AudioFilterEditor* AudioFilterBase::createEditorInternal()
{
    WRAPPER_ASSERT(activeEditor == nullptr);
    AudioFilterEditor* const editor = createEditor();
    if (editor == nullptr)
        return nullptr;
    // An editor must have a size before it is shown.
    WRAPPER_ASSERT(editor->getWidth() > 0 && editor->getHeight() > 0);
    // Taken only after createEditor has returned, so building the editor does not hold up
    // rendering.
    const juce::ScopedLock sl(callbackLock);
    activeEditor = editor;
    return editor;
}

void AudioFilterBase::editorBeingDeleted(AudioFilterEditor* editor)
{
    const juce::ScopedLock sl(callbackLock);
    WRAPPER_ASSERT(activeEditor == editor);
    if (activeEditor == editor)
        activeEditor = nullptr;
}
