// The controller keyboard tied to the player's parameters: the item-to-
// parameter map, the values sent when the keyboard connects and on every
// preset change, the octave shift it reports, the connect splash, and pick-up
// (after the keyboard reports a control away from its parameter, moving the
// control only shows a ghost value, parameter + 200000, until it crosses the
// parameter's value).
//
// Threads: the MIDI manager hands every SysEx of the host's MIDI to
// handleMidiMessage on the render thread; the keyboard manager's infos raised
// there reach OrvInfoReceived on the message thread through the forwarder
// (every 200 ms). Everything else runs on the message thread.
#pragma once

#include "Lumvane/midi/OrvInfoForwarder.h"
#include "Lumvane/midi/OrvManager.h"

#include <juce_events/juce_events.h>

#include <functional>
#include <map>

class AudioFilterBase;

// What the player may ask of the keyboard. Slot order is fixed.
class OrvTessmoorInterface
{
public:
    // LED led + 99.
    virtual void postLedMessage(int led, int state) = 0;
    virtual void postOctaveMessage(int shift) = 0;
    // The connect splash's colour scheme, 0..3.
    virtual void setSkin(int skin) = 0;

protected:
    ~OrvTessmoorInterface() = default;
};

// Keyboard items and the player parameters they drive, both ways. A lookup
// without an entry answers 0: item 0 is no item.
class OrvItemMapping
{
public:
    OrvItemMapping();
    virtual ~OrvItemMapping() = default;

    // The parameter of an item (0 when it has none: see hasItem).
    int getParameter(int item) const;
    bool hasItem(int item) const;
    // The item of a parameter, 0 when none.
    int getItem(int parameter) const;

private:
    void init();
    void init_reverse();

    std::map<int, int> mItemToParameter;
    std::map<int, int> mParameterToItem;
};

// The manager's listener that hands infos to a target on the message thread:
// at once when raised there, else through the ring, emptied every 200 ms.
class AsyncOrvListener : public OrvInfoForwarder, public juce::MessageListener, public juce::Timer
{
public:
    static constexpr int kIntervalMs = 200;

    explicit AsyncOrvListener(OrvManagerListener* target);
    ~AsyncOrvListener() override;

    void timerCallback() override;
    void handleMessage(const juce::Message& message) override;
};

class OrvTessmoorMapper : public OrvManagerListener,
                          public OrvTessmoorInterface,
                          public juce::Timer,
                          public juce::MessageListener
{
public:
    static constexpr int kGhostOffset = 200000;
    static constexpr int kOctaveShiftParameter = 39;
    static constexpr int kFirstLed = 99;
    static constexpr int kLastLed = 106;
    static constexpr int kRequestIntervalMs = 100;

    OrvTessmoorMapper(AudioFilterBase* filter, juce::AudioDeviceManager* deviceManager);
    ~OrvTessmoorMapper() override;

    // One message of the host's MIDI (null source), on the render thread.
    void handleMidiMessage(juce::MidiInput* source, const juce::MidiMessage& message);
    // The same from the raw bytes of a MIDI buffer's event: no message is made.
    void handleMidiData(const juce::uint8* data, int size);

    // Message thread, after a preset switch: the parameter's new value.
    void informDeviceOfParameterChange(int param, float value);

    bool OrvInfoReceived(int type, int a, int b, void* p) override;

    void postAsyncItemValueRequest(int item);
    bool nextItemValueRequest();
    void timerCallback() override;

    void setFilterValue(int param, float value);
    void setFilterValue(int param, float value, bool async);
    void handleMessage(const juce::Message& message) override;

    void postLedMessage(int led, int state) override;
    void postOctaveMessage(int shift) override;
    void setSkin(int skin) override;

    // Shows the connect splash with a skin, on the message thread when a
    // keyboard connects; none by default.
    void setConnectSplash(std::function<void(int skin)> show) { mConnectSplash = std::move(show); }

    OrvManager& getManager() { return mManager; }
    AsyncOrvListener& getForwarder() { return mForwarder; }
    // 0 in step, 1 the control below its parameter, -1 above it.
    int getPickUpState(int param) const;
    int getSkin() const { return mSkin; }
    const juce::Array<int>& getQueuedRequests() const { return mRequests; }

private:
    // The parameter's value as the keyboard counts it, 0..127.
    int keyboardValue(int param) const;
    void sendValue(int item, int value);
    void turnLedsOff();

    AudioFilterBase* mFilter;
    juce::AudioDeviceManager* mDeviceManager;
    OrvManager mManager;
    OrvItemMapping mItemMapping;
    AsyncOrvListener mForwarder;
    std::map<int, int> mPickUp;
    juce::Array<int> mRequests;
    int mSkin = 0;
    bool mFirstConnection = true;
    std::function<void(int)> mConnectSplash;
};
