// The controller-keyboard manager without the framework: detection over the
// MIDI outputs, the keyboard's answers, the item-to-controller map and the
// senders. OrvManager adds the framework's timer, MIDI inputs and device
// manager through the hooks at the end.
//
// Threads. Detection, acceptance of identity replies, port opening and every
// sender run on one thread (the message thread). handleMessage may run on one
// other thread at the same time (the render thread in the player): it reads
// the keyboard's answers, updates the item maps and raises infos, and never
// opens, closes or sends on a port. An identity reply read there is only
// recorded (model, the output asked last, the detection it belongs to) in a
// small ring that the next detection step empties, so the first accepted reply
// ends the search at that step. Listeners are added and removed while no
// message is being handled.
#pragma once

#include "Lumvane/CQLockFreeQueue.h"
#include "Lumvane/midi/OrvManagerListener.h"
#include "platform/midi/MidiPorts.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class OrvManagerCore
{
public:
    static constexpr int kPasses = 3;
    static constexpr int kTickIntervalMs = 100;
    static constexpr std::uint32_t kFirstStepDelayMs = 500;
    static constexpr std::int32_t kStepIntervalMs = 200;
    static constexpr int kDefaultModel = 256;
    // Output names taken as the keyboard when no identity reply came.
    static const char* const kTargetPort1;
    static const char* const kTargetPort2;
    // The input name of a message that came without an input.
    static const char* const kUnknownInput;

    OrvManagerCore(platform::midi::IMidiPortSystem& ports, platform::midi::IMillisecondClock& clock);
    virtual ~OrvManagerCore();
    OrvManagerCore(const OrvManagerCore&) = delete;
    OrvManagerCore& operator=(const OrvManagerCore&) = delete;

    // Not while detecting.
    void setPortSystem(platform::midi::IMidiPortSystem& ports) { mPorts = &ports; }
    void setClock(platform::midi::IMillisecondClock& clock) { mClock = &clock; }

    void addListener(OrvManagerListener* listener);
    void removeListener(OrvManagerListener* listener);
    // Every listener in the order added.
    void postOrvInfo(int type, int a, int b, void* p);

    // ---- detection (message thread) -----------------------------------------
    // Nothing while detecting. With no output there is nothing to look for and
    // no info. Otherwise asks output 0 and starts the 100 ms tick.
    void startDetection(bool openInputs);
    // One tick of the detection timer.
    void detectionTick();
    // Marks found, stores the names and model, opens the first output named
    // exactly `output` as the device output and raises info 0.
    void setDevices(const std::string& input, const std::string& output, int model);

    // ---- the keyboard's messages (one thread besides the message thread) ----
    // One whole message (F0 ... F7 for SysEx); `inputName` null when it came
    // without an input. True when it was one the manager acts on.
    bool handleMessage(const std::uint8_t* data, int size, const char* inputName);
    // An identity reply from a MIDI input while detecting, recorded without
    // restoring the other inputs afterwards; false for anything else.
    bool recordIdentityReply(const std::uint8_t* data, int size, const char* inputName);
    // Whether `inputName` is the keyboard's input.
    bool isDeviceInput(const std::string& inputName) const;

    // ---- senders (message thread): false, sending nothing, without a device output
    bool postItemConfigRequest(int item);
    bool postItemConfig(int item, int cc);
    // Items 0..14 and 48 only.
    bool postItemValue(int item, int value);
    // Item 48 only.
    bool postItemValueRequest(int item);
    bool postMidiChannelRequest();
    bool postMidiChannel(int channel);
    bool postRelativeModeRequest();
    bool postRelativeMode(bool on);
    bool postOctaveShiftRequest();
    bool postOctaveShift(int shift);
    bool postLedRequest(int led);
    bool postLedState(int led, int state);

    // ---- items ----------------------------------------------------------------
    bool IsItemValid(int item) const;
    void setCCForItem(int item, int cc);
    // -1 when the item has none.
    int getCCForItem(int item) const;
    // -1 when the controller drives no item.
    int getItemForCC(int cc) const;
    void resetMappingToDefault();
    // Sends the item map, the channel and (models above 256) the relative mode.
    void updateKeyboard();
    // Rebuilds the controller-to-item map from the item map.
    void reverseItemArray();

    // ---- state ----------------------------------------------------------------
    bool isDetecting() const { return mDetecting.load(std::memory_order_acquire); }
    bool isFound() const { return mFound.load(std::memory_order_acquire); }
    bool hasDeviceOutput() const { return mDeviceOutput != nullptr; }
    int getModel() const { return mModel.load(std::memory_order_acquire); }
    int getProbeIndex() const { return mProbeIndex.load(std::memory_order_acquire); }
    int getPassesLeft() const { return mPassesLeft; }
    int getOutputCount() const { return mOutputCount; }
    int getKeyboardChannel() const { return mKeyboardChannel.load(std::memory_order_acquire); }
    bool getRelativeMode() const { return mRelativeMode.load(std::memory_order_acquire); }
    int getPressureItem() const { return mPressureItem.load(std::memory_order_acquire); }
    std::string getDeviceInputName() const;
    const std::string& getDeviceOutputName() const { return mDeviceOutputName; }
    bool getRedetect() const { return mRedetect.load(std::memory_order_acquire); }
    void setRedetect(bool redetect) { mRedetect.store(redetect, std::memory_order_release); }

protected:
    // Hooks for the framework's manager; by default nothing.
    virtual void startTickTimer(int /*intervalMs*/) {}
    virtual void stopTickTimer() {}
    virtual bool isStandalone() const { return false; }
    // Standalone: remember which inputs are enabled, and enable or open them all.
    virtual void rememberInputs(bool /*openInputs*/) {}
    // Standalone: give every input but the keyboard's its remembered state.
    virtual void restoreOtherInputs() {}
    // The keyboard's input, once known.
    virtual void enableDeviceInput(const std::string& /*inputName*/) {}

private:
    enum : int
    {
        kReplyNamedInput = 1,   // the input's name waits in mReplyInputName
        kReplyRestoreInputs = 2,
    };

    void sendIdentityRequest(int index);
    void acceptIdentityReplies();
    void connect(const std::string& input, int outputIndex, int model);
    void endDetection();
    bool queueIdentityReply(const std::uint8_t* data, int size, const char* inputName, int flags);
    void handleDeviceMessage(const std::uint8_t* data, int size);
    bool send(const std::vector<std::uint8_t>& message);

    platform::midi::IMidiPortSystem* mPorts;
    platform::midi::IMillisecondClock* mClock;
    std::vector<OrvManagerListener*> mListeners;

    // Detection: the message thread writes, the other thread reads the atomics.
    std::atomic<bool> mDetecting{false};
    std::atomic<int> mGeneration{0};
    std::atomic<int> mProbeIndex{0};
    std::atomic<bool> mFound{false};
    int mPassesLeft = 0;
    int mOutputCount = 0;
    std::vector<std::string> mOutputNames;
    std::uint32_t mLastStep = 0;
    std::unique_ptr<platform::midi::IMidiOutputPort> mRequestOutput;
    std::unique_ptr<platform::midi::IMidiOutputPort> mDeviceOutput;
    // Identity replies: model, output index, detection, flags.
    CQLockFreeQueueExt mIdentityReplies;

    std::atomic<bool> mRedetect{false};
    std::atomic<int> mModel{kDefaultModel};
    std::atomic<int> mKeyboardChannel{0};
    std::atomic<bool> mRelativeMode{false};
    std::atomic<int> mPressureItem{-1};
    std::string mDeviceOutputName;

    // Input names, only with MIDI inputs of our own (never on the render thread).
    mutable std::mutex mInputNamesLock;
    std::string mDeviceInputName;
    std::string mReplyInputName;

    // Item -> CC and CC -> item, -1 for none; items and CCs are 7-bit.
    std::array<std::atomic<int>, 128> mItemToCc;
    std::array<std::atomic<int>, 128> mCcToItem;
    std::array<bool, 128> mValidItems{};
};
