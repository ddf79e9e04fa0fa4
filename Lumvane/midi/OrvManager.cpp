/*
 * Runs the core's detection on real MIDI inputs, reached either through an audio device manager
 * or, without one, through inputs opened here. A search first notes the inputs and their enabled
 * states; messages then arrive through the input callback, and the inputs other than the
 * keyboard's are put back or closed afterwards. Until a keyboard is found, an input's message can
 * only count as an identity reply; from then on it is interpreted only when it comes from the
 * keyboard's input.
 */
#include "Lumvane/midi/OrvManager.h"

#include "platform/midi/FrameworkMidiPorts.h"

bool OrvManager::sStandaloneMode = false;

OrvManager::OrvManager(juce::AudioDeviceManager* deviceManager)
    : OrvManagerCore(platform::midi::defaultPorts(), platform::midi::frameworkClock()), mDeviceManager(deviceManager)
{
    postConstruct();
}

OrvManager::~OrvManager()
{
    // Unregistered first, so that no device change calls back into an object being torn down.
    if (mDeviceManager != nullptr)
        mDeviceManager->removeChangeListener(this);
    stopTimer();
    // Stopped while the object is still whole, because a running input calls into it; the owning
    // array deletes the inputs afterwards.
    for (juce::MidiInput* input : mOpenedInputs)
        input->stop();
}

void OrvManager::postConstruct()
{
    if (mDeviceManager != nullptr)
        mDeviceManager->addChangeListener(this);
}

bool OrvManager::handleOrvMidiMessage(juce::MidiInput* input, const juce::MidiMessage& message)
{
    if (input == nullptr)
        return handleMessage(message.getRawData(), message.getRawDataSize(), nullptr);
    const std::string name = input->getName().toStdString();
    return handleMessage(message.getRawData(), message.getRawDataSize(), name.c_str());
}

bool OrvManager::handleMidiMessage(juce::MidiInput* input, const juce::MidiMessage& message)
{
    // A reply without an input connects under this same name, so later messages without an input
    // still match in isDeviceInput.
    const std::string name = input != nullptr ? input->getName().toStdString() : std::string(kUnknownInput);
    if (isFound())
        return isDeviceInput(name) && handleOrvMidiMessage(input, message);
    return recordIdentityReply(message.getRawData(), message.getRawDataSize(), name.c_str());
}

void OrvManager::handleIncomingMidiMessage(juce::MidiInput* source, const juce::MidiMessage& message)
{
    handleMidiMessage(source, message);
}

void OrvManager::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    // A search already running is not disturbed, since startDetection returns at once then.
    if (mDeviceManager != nullptr && source == mDeviceManager && getRedetect() && !isFound())
        startDetection(false);
}

void OrvManager::setDevices(const juce::String& input, const juce::String& output, int model)
{
    OrvManagerCore::setDevices(input.toStdString(), output.toStdString(), model);
}

void OrvManager::rememberInputs(bool openInputs)
{
    mInputs = juce::MidiInput::getAvailableDevices();
    // One entry per element of mInputs, in the same order: restoreOtherInputs pairs the two lists
    // by index.
    mPreviousInputStates.clear();
    for (const juce::MidiDeviceInfo& input : mInputs)
    {
        if (mDeviceManager != nullptr)
        {
            mPreviousInputStates.add(mDeviceManager->isMidiInputDeviceEnabled(input.identifier));
            if (openInputs)
                mDeviceManager->setMidiInputDeviceEnabled(input.identifier, true);
        }
        else
        {
            mPreviousInputStates.add(false);
            if (openInputs)
                if (std::unique_ptr<juce::MidiInput> opened = juce::MidiInput::openDevice(input.identifier, this))
                {
                    opened->start();
                    // The array takes ownership; removing an entry deletes the input.
                    mOpenedInputs.add(opened.release());
                }
        }
    }
}

void OrvManager::restoreOtherInputs()
{
    const juce::String keyboard(getDeviceInputName());
    if (mDeviceManager != nullptr)
    {
        // Compared by name but switched by identifier, so each input that carries the keyboard's
        // name keeps its present state.
        for (int i = 0; i < mInputs.size() && i < mPreviousInputStates.size(); ++i)
            if (mInputs[i].name != keyboard)
                mDeviceManager->setMidiInputDeviceEnabled(mInputs[i].identifier, mPreviousInputStates[i]);
        return;
    }
    // Walks backwards, so a removal does not shift the entries still to be visited.
    for (int i = mOpenedInputs.size(); --i >= 0;)
        if (mOpenedInputs[i]->getName() != keyboard)
        {
            mOpenedInputs[i]->stop();
            mOpenedInputs.remove(i);
        }
}

void OrvManager::enableDeviceInput(const std::string& inputName)
{
    if (mDeviceManager == nullptr)
        return;
    for (const juce::MidiDeviceInfo& input : juce::MidiInput::getAvailableDevices())
        if (input.name == juce::String(inputName))
        {
            // The first input with the name is enough; others of the same name are left as they
            // are.
            mDeviceManager->setMidiInputDeviceEnabled(input.identifier, true);
            return;
        }
}
