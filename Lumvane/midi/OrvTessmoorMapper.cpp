/*
 * Ties the keyboard's controls to the player's parameters in both directions. Infos from the
 * manager pass through the forwarder to `OrvInfoReceived`, which sets parameters, while parameter
 * changes go back through `sendValue`. A control that does not stand where its parameter stands is
 * held back by `mPickUp` until it reaches that value. Values that could not be sent are queued as
 * requests, which both the timer and the keyboard's answers work off.
 */
#include "Lumvane/midi/OrvTessmoorMapper.h"

#include "Lumvane/MessageThread.h"
#include "Lumvane/wrapper/juce_AudioFilterBase.h"

#include <algorithm>

namespace {

// Item -> player parameter.
constexpr std::pair<int, int> kItemParameters[] = {
    {1, 1},   {2, 2},   {3, 3},   {4, 4},   {5, 5},   {6, 6},   {7, 7},   {8, 8},   {9, 9},   {10, 10},
    {11, 11}, {12, 12}, {13, 13}, {14, 14}, {18, 18}, {19, 19}, {20, 20}, {21, 21}, {22, 22}, {23, 23},
    {24, 24}, {25, 25}, {32, 36}, {33, 35}, {34, 27}, {35, 28}, {36, 29}, {37, 30}, {38, 31}, {39, 32},
    {40, 33}, {41, 34}, {48, 0},  {49, 37}, {50, 38}, {64, 15},
};

// The player's host parameters that the keyboard may show.
constexpr int kLastHostParameter = 16;
// Value requests are kept only for the items of the first sixteen parameters.
constexpr int kLastRequestedItem = 14;

// Asked on the render thread for every info raised there: thread ids only
// (the framework's own test takes a lock).
bool onMessageThread() { return lumvane::isMessageThread(); }

float fromKeyboard(int value) { return static_cast<float>(value / 127.0); }

// A parameter value 0..1 on the keyboard's scale: its integer part times 127.
int toKeyboard(float value) { return static_cast<int>(std::clamp(static_cast<double>(value) * 127.0, 0.0, 127.0)); }

// Carries one parameter change through the message queue. The framework owns it once posted and
// deletes it after delivery.
struct FilterValueMessage final : juce::Message
{
    FilterValueMessage(int p, float v) : param(p), value(v) {}
    const int param;
    const float value;
};

struct OrvInfoMessage final : juce::Message
{
    OrvInfoMessage(int t, int x, int y, void* q) : type(t), a(x), b(y), p(q) {}
    const int type, a, b;
    void* const p;
};

} // namespace

// ---- item mapping ----------------------------------------------------------------

OrvItemMapping::OrvItemMapping()
{
    // The order matters, since the reverse map is built from the forward one.
    init();
    init_reverse();
}

void OrvItemMapping::init()
{
    for (const auto& [item, parameter] : kItemParameters)
        mItemToParameter[item] = parameter;
}

void OrvItemMapping::init_reverse()
{
    // Clearing first keeps parameters that have left the forward map from lingering. The table
    // gives no parameter to two items, so the reversal loses nothing.
    mParameterToItem.clear();
    for (const auto& [item, parameter] : mItemToParameter)
        mParameterToItem[parameter] = item;
}

int OrvItemMapping::getParameter(int item) const
{
    // The result 0 is ambiguous: an unknown item gives it, and so does item 48, whose parameter is
    // 0. Callers therefore ask `hasItem` first.
    const auto it = mItemToParameter.find(item);
    return it != mItemToParameter.end() ? it->second : 0;
}

bool OrvItemMapping::hasItem(int item) const { return mItemToParameter.count(item) != 0; }

int OrvItemMapping::getItem(int parameter) const
{
    // Here 0 does mean "none", because the table has no item 0.
    const auto it = mParameterToItem.find(parameter);
    return it != mParameterToItem.end() ? it->second : 0;
}

// ---- forwarder -------------------------------------------------------------------

AsyncOrvListener::AsyncOrvListener(OrvManagerListener* target) : OrvInfoForwarder(target, onMessageThread)
{
    // Queued infos reach the target from this timer's callback.
    startTimer(kIntervalMs);
}

AsyncOrvListener::~AsyncOrvListener() { stopTimer(); }

void AsyncOrvListener::timerCallback() { deliverQueued(); }

void AsyncOrvListener::handleMessage(const juce::Message& message)
{
    if (const auto* info = dynamic_cast<const OrvInfoMessage*>(&message))
        deliver(info->type, info->a, info->b, info->p);
}

// ---- mapper ----------------------------------------------------------------------

OrvTessmoorMapper::OrvTessmoorMapper(AudioFilterBase* filter, juce::AudioDeviceManager* deviceManager)
    : mFilter(filter), mDeviceManager(deviceManager), mManager(deviceManager), mForwarder(this)
{
    mManager.addListener(&mForwarder);
}

OrvTessmoorMapper::~OrvTessmoorMapper()
{
    // The timer stops first so that no further request goes out, the LEDs are turned off while the
    // manager still exists, and the forwarder is taken off the list before it is destroyed.
    stopTimer();
    turnLedsOff();
    mManager.removeListener(&mForwarder);
}

void OrvTessmoorMapper::handleMidiMessage(juce::MidiInput* source, const juce::MidiMessage& message)
{
    mManager.handleOrvMidiMessage(source, message);
}

void OrvTessmoorMapper::handleMidiData(const juce::uint8* data, int size) { mManager.handleMessage(data, size, nullptr); }

int OrvTessmoorMapper::keyboardValue(int param) const { return toKeyboard(mFilter->getParameter(param)); }

// A refused item above 14 is dropped by `postAsyncItemValueRequest`, so the request queue holds
// low items only.
void OrvTessmoorMapper::sendValue(int item, int value)
{
    // No device output, or an item the keyboard takes no value for: asked later.
    if (!mManager.postItemValue(item, value))
        postAsyncItemValueRequest(item);
}

void OrvTessmoorMapper::informDeviceOfParameterChange(int param, float value)
{
    const int item = mItemMapping.getItem(param);
    if (item != 0)
        sendValue(item, toKeyboard(value));
}

bool OrvTessmoorMapper::OrvInfoReceived(int type, int a, int b, void*)
{
    switch (type)
    {
    case kOrvInfoConnected:
        // Stays set until the start-up chain is through: configuration request, configuration
        // info, octave shift request, octave shift info, which clears it.
        mFirstConnection = true;
        mManager.postItemConfigRequest(0);
        if (mConnectSplash)
            mConnectSplash(mSkin);
        return true;

    case kOrvInfoConfiguration:
        // A non-zero `a` names one item, and its value alone is sent. Zero stands for several, so
        // the host parameters are all gone through: parameter 0 goes to item 48, while 16 has no
        // item and is skipped.
        if (a != 0)
        {
            if (mItemMapping.hasItem(a))
                sendValue(a, keyboardValue(mItemMapping.getParameter(a)));
        }
        else
            for (int param = 0; param <= kLastHostParameter; ++param)
                if (const int item = mItemMapping.getItem(param); item != 0)
                    sendValue(item, keyboardValue(param));
        // Later configuration changes resend values without asking for the octave shift again.
        if (mFirstConnection)
            mManager.postOctaveShiftRequest();
        return true;

    case kOrvInfoControlMoved:
    {
        // A control without a parameter moves nothing (0 would be the level).
        if (!mItemMapping.hasItem(a))
            return false;
        const int param = mItemMapping.getParameter(a);
        // A parameter seen for the first time gets state 0, meaning the control drives it
        // directly.
        int& state = mPickUp[param];
        if (state == 0)
        {
            mFilter->setParameter(param, fromKeyboard(b));
            return true;
        }
        const int current = keyboardValue(param);
        // State 1 means the control stands below the parameter, -1 above it. With the parameter at
        // 80 and the control at 50, moves to 51..79 change the ghost parameter alone. A jump to 85
        // ends the wait: the parameter is set to 80, not 85, and the next move drives it directly.
        if ((state == 1 && b >= current) || (state == -1 && b <= current))
        {
            state = 0;
            mFilter->setParameter(param, fromKeyboard(current));
            mFilter->setParameter(param + kGhostOffset, fromKeyboard(current));
        }
        else
            mFilter->setParameter(param + kGhostOffset, fromKeyboard(b));
        return true;
    }

    case kOrvInfoItemValue:
        if (mItemMapping.hasItem(a))
        {
            const int param = mItemMapping.getParameter(a);
            const int current = keyboardValue(param);
            if (b == current)
                mPickUp[param] = 0;
            else
            {
                // The control's own position goes to the ghost parameter, and the parameter itself
                // keeps its value.
                mPickUp[param] = b < current ? 1 : -1;
                mFilter->setParameter(param + kGhostOffset, fromKeyboard(b));
            }
        }
        // An answer triggers the next request at once, even for an item without a parameter. If an
        // answer fails to come, the timer keeps the queue moving.
        nextItemValueRequest();
        return true;

    case kOrvInfoOctaveShift:
        // The shift is passed on as a plain number, not scaled to 0..1.
        mFilter->setParameter(kOctaveShiftParameter, static_cast<float>(a));
        if (mFirstConnection)
        {
            turnLedsOff();
            mFirstConnection = false;
        }
        return true;

    case kOrvInfoNotFound:
        // Just sets the flag; no detection is started here.
        mManager.setRedetect(true);
        return true;

    default:
        return false;
    }
}

void OrvTessmoorMapper::postAsyncItemValueRequest(int item)
{
    if (item > kLastRequestedItem)
        return;
    mRequests.add(item);
    // Starting a running timer again would reset its countdown, so a stream of new requests could
    // keep delaying the next tick.
    if (!isTimerRunning())
        startTimer(kRequestIntervalMs);
}

bool OrvTessmoorMapper::nextItemValueRequest()
{
    if (mRequests.isEmpty())
        return false;
    // The entry leaves the queue whether or not the request could be sent, so nothing is retried
    // here.
    mManager.postItemValueRequest(mRequests.removeAndReturn(0));
    return true;
}

void OrvTessmoorMapper::timerCallback()
{
    // The timer stops on the first tick that finds the queue empty, and the next queued request
    // starts it again.
    if (!nextItemValueRequest())
        stopTimer();
}

void OrvTessmoorMapper::setFilterValue(int param, float value) { mFilter->setParameter(param, value); }

void OrvTessmoorMapper::setFilterValue(int param, float value, bool async)
{
    // The asynchronous path sets the parameter later, from `handleMessage`, so a direct call made
    // in the meantime takes effect first.
    if (async)
        postMessage(new FilterValueMessage(param, value));
    else
        setFilterValue(param, value);
}

void OrvTessmoorMapper::handleMessage(const juce::Message& message)
{
    if (const auto* change = dynamic_cast<const FilterValueMessage*>(&message))
        setFilterValue(change->param, change->value);
}

// `led` counts from 0 here, whereas `turnLedsOff` uses the keyboard's own numbers.
void OrvTessmoorMapper::postLedMessage(int led, int state) { mManager.postLedState(led + kFirstLed, state); }

void OrvTessmoorMapper::postOctaveMessage(int shift) { mManager.postOctaveShift(shift); }

void OrvTessmoorMapper::setSkin(int skin) { mSkin = skin; }

int OrvTessmoorMapper::getPickUpState(int param) const
{
    // Uses `find` so that a mere query adds no entry; a parameter without one counts as 0, like a
    // control that drives directly.
    const auto it = mPickUp.find(param);
    return it != mPickUp.end() ? it->second : 0;
}

void OrvTessmoorMapper::turnLedsOff()
{
    // Both ends are included. Without a device output the calls send nothing, so this may run at
    // any stage of the connection.
    for (int led = kFirstLed; led <= kLastLed; ++led)
        mManager.postLedState(led, 0);
}
