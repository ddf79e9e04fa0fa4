/*
 * Turns typed component calls into a selector plus pointer-sized slots, and carries parameter
 * events between threads. The typed wrappers pass through call and CallComponent to the instance's
 * entry, and their results come back as an OSStatus. AUParameterSet sets the value first and then
 * notifies; AUEventListenerNotify walks a global table of listeners and pushes the indexes of
 * matching registrations into each listener's ring. AUEventListenerDispatch later pops those
 * indexes on the owner's thread and calls its proc. The global table and a count of running
 * notifications are the shared state that lets AUListenerDispose free a listener while other
 * threads notify.
 */
#include "platform/au/AudioToolbox.h"

#include <atomic>
#include <initializer_list>
#include <new>
#include <thread>

// ---- component instances -------------------------------------------------

namespace {

ComponentResult call(ComponentInstance instance, SInt16 selector, std::initializer_list<intptr_t> args)
{
    // The initializer list lives until the full call returns, so its array can be passed by
    // pointer without a copy.
    return CallComponent(instance, selector, static_cast<int>(args.size()), args.begin());
}

template <typename T>
intptr_t arg(T* pointer) { return reinterpret_cast<intptr_t>(pointer); }
// Widens without sign extension where a slot has 64 bits: 0xFFFFFFFF arrives as 4294967295, not
// -1.
intptr_t arg(UInt32 value) { return static_cast<intptr_t>(value); }

OSStatus status(ComponentResult result) { return static_cast<OSStatus>(result); }

} // namespace

extern "C" {

OSStatus OpenComponentInstance(ComponentEntryProc entry, const ComponentDescription* description,
                               ComponentInstance* outInstance)
{
    if (entry == nullptr || outInstance == nullptr)
        return paramErr;
    *outInstance = nullptr;
    // The record has to exist before the open selector is sent, because the entry receives it as
    // its argument and can set its storage through it.
    auto* record = new (std::nothrow) ComponentInstanceRecord{entry, nullptr, {}};
    if (record == nullptr)
        return memFullErr;
    if (description != nullptr)
        record->description = *description;
    const OSStatus result = status(call(record, kComponentOpenSelect, {arg(record)}));
    if (result != noErr)
    {
        // The caller's handle was nulled earlier and is filled in only on success, so no pointer
        // to the deleted record is left there.
        delete record;
        return result;
    }
    *outInstance = record;
    return noErr;
}

OSStatus CloseComponent(ComponentInstance instance)
{
    if (instance == nullptr)
        return paramErr;
    const OSStatus result = status(call(instance, kComponentCloseSelect, {arg(instance)}));
    // The record goes even when the close selector reports an error, so the handle must not be
    // used again whatever the result.
    delete instance;
    return result;
}

// Storage is read from the record at each call, so it is null during open and afterwards whatever
// the component stored. A null instance is answered with paramErr here, which is why the typed
// wrappers do not test for it.
ComponentResult CallComponent(ComponentInstance instance, SInt16 selector, int count, const intptr_t* args)
{
    if (instance == nullptr || instance->entry == nullptr || count < 0 || count > kComponentMaxParams
        || (count > 0 && args == nullptr))
        return paramErr;
    ComponentParameters p{};
    p.what = selector;
    // Unused slots stay zero from the initialisation above, and paramCount ends equal to count.
    for (int i = 0; i < count; ++i)
        p.params[p.paramCount++] = args[i];
    return instance->entry(&p, instance->storage);
}

ComponentResult CallComponentVersion(ComponentInstance instance) { return call(instance, kComponentVersionSelect, {}); }

OSStatus AudioUnitInitialize(AudioUnit unit) { return status(call(unit, kAudioUnitInitializeSelect, {})); }
OSStatus AudioUnitUninitialize(AudioUnit unit) { return status(call(unit, kAudioUnitUninitializeSelect, {})); }

OSStatus AudioUnitGetPropertyInfo(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope,
                                  AudioUnitElement element, UInt32* outSize, Boolean* outWritable)
{
    return status(call(unit, kAudioUnitGetPropertyInfoSelect, {arg(id), arg(scope), arg(element), arg(outSize), arg(outWritable)}));
}

OSStatus AudioUnitGetProperty(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope,
                              AudioUnitElement element, void* outData, UInt32* ioSize)
{
    return status(call(unit, kAudioUnitGetPropertySelect, {arg(id), arg(scope), arg(element), arg(outData), arg(ioSize)}));
}

OSStatus AudioUnitSetProperty(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope,
                              AudioUnitElement element, const void* data, UInt32 size)
{
    return status(call(unit, kAudioUnitSetPropertySelect, {arg(id), arg(scope), arg(element), arg(data), arg(size)}));
}

OSStatus AudioUnitGetParameter(AudioUnit unit, AudioUnitParameterID id, AudioUnitScope scope,
                               AudioUnitElement element, Float32* outValue)
{
    return status(call(unit, kAudioUnitGetParameterSelect, {arg(id), arg(scope), arg(element), arg(outValue)}));
}

OSStatus AudioUnitSetParameter(AudioUnit unit, AudioUnitParameterID id, AudioUnitScope scope,
                               AudioUnitElement element, Float32 value, UInt32 bufferOffset)
{
    // The float travels as its bit pattern: 1.0f fills the slot with 0x3F800000. A plain cast
    // would cut off its fraction.
    return status(call(unit, kAudioUnitSetParameterSelect,
                       {arg(id), arg(scope), arg(element), ComponentParamFloat(value), arg(bufferOffset)}));
}

OSStatus AudioUnitReset(AudioUnit unit, AudioUnitScope scope, AudioUnitElement element)
{
    return status(call(unit, kAudioUnitResetSelect, {arg(scope), arg(element)}));
}

OSStatus AudioUnitRender(AudioUnit unit, AudioUnitRenderActionFlags* ioFlags, const AudioTimeStamp* timeStamp,
                         UInt32 outputBus, UInt32 frames, AudioBufferList* ioData)
{
    return status(call(unit, kAudioUnitRenderSelect, {arg(ioFlags), arg(timeStamp), arg(outputBus), arg(frames), arg(ioData)}));
}

OSStatus MusicDeviceMIDIEvent(AudioUnit unit, UInt32 statusByte, UInt32 data1, UInt32 data2, UInt32 offsetSampleFrame)
{
    return status(call(unit, kMusicDeviceMIDIEventSelect, {arg(statusByte), arg(data1), arg(data2), arg(offsetSampleFrame)}));
}

OSStatus MusicDeviceSysEx(AudioUnit unit, const UInt8* data, UInt32 length)
{
    return status(call(unit, kMusicDeviceSysExSelect, {arg(data), arg(length)}));
}

OSStatus AudioUnitCarbonViewCreate(AudioUnitCarbonView view, AudioUnit unit, WindowRef window, ControlRef parent,
                                   const Float32Point* location, const Float32Point* size, ControlRef* outControl)
{
    // The call goes to the view's instance, with the edited unit as a mere argument. This selector
    // has the same number as kAudioUnitInitializeSelect, so the receiving entry decides what it
    // means.
    return status(call(view, kAudioUnitCarbonViewCreateSelect,
                       {arg(unit), arg(window), arg(parent), arg(location), arg(size), arg(outControl)}));
}

OSStatus AudioUnitCarbonViewSetEventListener(AudioUnitCarbonView view, AudioUnitCarbonViewEventListener listener,
                                             void* userData)
{
    return status(call(view, kAudioUnitCarbonViewSetEventListenerSelect,
                       {reinterpret_cast<intptr_t>(listener), arg(userData)}));
}

} // extern "C"

// ---- listeners -------------------------------------------------------------

namespace {

constexpr int kMaxListeners = 32;
constexpr int kMaxRegistrations = 1024;
// Masking with kRingSize - 1 picks the cell, which works only for a power of two: position 4097
// lands in cell 1.
constexpr std::size_t kRingSize = 4096; // a power of two

// One event that a listener wants, on behalf of one object. Its index in the array is what travels
// through the ring, so a slot is switched off rather than moved or reused for another target.
struct Registration
{
    std::atomic<bool> active{false};
    // True while a value change of this registration waits in the ring; further changes then add
    // no second entry.
    std::atomic<bool> valuePending{false};
    void* object = nullptr;
    AudioUnitEvent event{};
};

bool sameTarget(const AudioUnitEvent& a, const AudioUnitEvent& b)
{
    return a.mEventType == b.mEventType && a.mParameter.mAudioUnit == b.mParameter.mAudioUnit
        && a.mParameter.mParameterID == b.mParameter.mParameterID && a.mParameter.mScope == b.mParameter.mScope
        && a.mParameter.mElement == b.mParameter.mElement;
}

std::atomic<LvAUEventListener*> gListeners[kMaxListeners];
// Number of AUEventListenerNotify calls under way in the process; AUListenerDispose waits for it
// to reach zero.
std::atomic<int> gNotifying{0};

} // namespace

// A listener with its registrations and ring in fixed arrays, so notifying needs no allocation.
// Any thread may push, but only one at a time may pop.
struct LvAUEventListener
{
    AUEventListenerProc proc = nullptr;
    void* userData = nullptr;
    Registration registrations[kMaxRegistrations];
    std::atomic<int> registrationCount{0};

    // Bounded multi-producer queue of registration indexes (single consumer).
    struct Cell
    {
        // Tells whose turn the cell is. For position p, the value p means free to write and p + 1
        // means ready to read; after the read it becomes p + kRingSize, free for the next lap.
        // Cell 0 thus goes 0, 1, 4096, 4097.
        std::atomic<std::size_t> sequence;
        int registration;
    };
    Cell cells[kRingSize];
    // Both positions only count up; the mask turns them into cell numbers.
    std::atomic<std::size_t> enqueuePosition{0};
    std::atomic<std::size_t> dequeuePosition{0};

    LvAUEventListener()
    {
        for (std::size_t i = 0; i < kRingSize; ++i)
            cells[i].sequence.store(i, std::memory_order_relaxed);
    }

    // Claims a position by compare-and-swap, then fills the cell. Returns false when the ring is
    // full instead of waiting.
    bool push(int registration)
    {
        std::size_t position = enqueuePosition.load(std::memory_order_relaxed);
        for (;;)
        {
            Cell& cell = cells[position & (kRingSize - 1)];
            const std::size_t sequence = cell.sequence.load(std::memory_order_acquire);
            // Zero means the cell is free for this position. A negative result means the previous
            // lap's entry is still unread: position 4096 finding sequence 1 in cell 0 gives -4095,
            // so the ring is full. A positive result means another producer took the position, so
            // it is read afresh.
            const auto difference = static_cast<std::ptrdiff_t>(sequence) - static_cast<std::ptrdiff_t>(position);
            if (difference == 0)
            {
                // A failed exchange loads the current position into the variable, and the loop
                // tries again with that.
                if (enqueuePosition.compare_exchange_weak(position, position + 1, std::memory_order_relaxed))
                {
                    cell.registration = registration;
                    // The release store comes after the index is written and pairs with the
                    // acquire load in pop, so the consumer never sees a ready cell with an old
                    // index.
                    cell.sequence.store(position + 1, std::memory_order_release);
                    return true;
                }
            }
            else if (difference < 0)
                return false;
            else
                position = enqueuePosition.load(std::memory_order_relaxed);
        }
    }

    bool pop(int& registration)
    {
        const std::size_t position = dequeuePosition.load(std::memory_order_relaxed);
        Cell& cell = cells[position & (kRingSize - 1)];
        const std::size_t sequence = cell.sequence.load(std::memory_order_acquire);
        // Also taken when a producer has claimed the cell but not yet published it; later entries
        // wait behind it, which keeps the order of positions.
        if (sequence != position + 1)
            return false;
        registration = cell.registration;
        dequeuePosition.store(position + 1, std::memory_order_relaxed);
        // Hands the cell to the producer of the next lap, so the index must be copied out first.
        cell.sequence.store(position + kRingSize, std::memory_order_release);
        return true;
    }

    void notify(void* sendingObject, const AudioUnitEvent& event)
    {
        // Pairs with the release store in AUEventListenerAddEventType, so each slot below count is
        // seen with its object and event filled in.
        const int count = registrationCount.load(std::memory_order_acquire);
        for (int i = 0; i < count; ++i)
        {
            Registration& r = registrations[i];
            if (!r.active.load(std::memory_order_acquire) || !sameTarget(r.event, event))
                continue;
            // Spares the sender an echo of its own change. A null sending object skips nobody, not
            // even registrations made with a null object.
            if (sendingObject != nullptr && r.object == sendingObject)
                continue;
            if (event.mEventType == kAudioUnitEvent_ParameterValueChange)
            {
                if (r.valuePending.exchange(true, std::memory_order_acq_rel))
                    continue; // already waiting: delivered once with the latest value
                // Without clearing the flag after a failed push, no entry would exist to clear it
                // and later changes of this parameter would be held back.
                if (!push(i))
                    r.valuePending.store(false, std::memory_order_release);
            }
            else
                push(i);
        }
    }
};

extern "C" {

OSStatus AUEventListenerCreate(AUEventListenerProc proc, void* userData, AUEventListenerRef* outListener)
{
    if (proc == nullptr || outListener == nullptr)
        return paramErr;
    auto* listener = new (std::nothrow) LvAUEventListener();
    if (listener == nullptr)
        return memFullErr;
    listener->proc = proc;
    listener->userData = userData;
    // The listener is complete before it enters the table, since another thread may notify it at
    // once. With all 32 slots taken, it is deleted and memFullErr returned.
    for (auto& slot : gListeners)
    {
        LvAUEventListener* expected = nullptr;
        if (slot.compare_exchange_strong(expected, listener))
        {
            *outListener = listener;
            return noErr;
        }
    }
    delete listener;
    return memFullErr;
}

// Count is read and stored in separate steps, so additions to one listener must not run at the
// same time.
OSStatus AUEventListenerAddEventType(AUEventListenerRef listener, void* object, const AudioUnitEvent* event)
{
    if (listener == nullptr || event == nullptr)
        return paramErr;
    const int count = listener->registrationCount.load(std::memory_order_relaxed);
    for (int i = 0; i < count; ++i)
    {
        Registration& r = listener->registrations[i];
        // A removed registration with the same object and target is switched on again, so repeated
        // add and remove does not use up slots. One that is still active does not match, and the
        // new one gets its own slot.
        if (!r.active.load(std::memory_order_relaxed) && r.object == object && sameTarget(r.event, *event))
        {
            r.active.store(true, std::memory_order_release);
            return noErr;
        }
    }
    if (count >= kMaxRegistrations)
        return memFullErr;
    Registration& r = listener->registrations[count];
    r.object = object;
    r.event = *event;
    r.active.store(true, std::memory_order_relaxed);
    // Raised last: until then notify does not look at the new slot, so it cannot read it half
    // filled.
    listener->registrationCount.store(count + 1, std::memory_order_release);
    return noErr;
}

OSStatus AUEventListenerRemoveEventType(AUEventListenerRef listener, void* object, const AudioUnitEvent* event)
{
    if (listener == nullptr || event == nullptr)
        return paramErr;
    const int count = listener->registrationCount.load(std::memory_order_relaxed);
    for (int i = 0; i < count; ++i)
    {
        Registration& r = listener->registrations[i];
        // Entries already in the ring keep their index; dispatch finds the registration inactive
        // and drops them.
        if (r.object == object && sameTarget(r.event, *event))
            r.active.store(false, std::memory_order_release);
    }
    return noErr;
}

// Leaves the table first, then waits: notifications that start later cannot find the listener, and
// those already running finish before the delete. Must not be called from the listener's own proc,
// as dispatch goes on using the listener after the proc returns.
OSStatus AUListenerDispose(AUEventListenerRef listener)
{
    if (listener == nullptr)
        return paramErr;
    for (auto& slot : gListeners)
    {
        LvAUEventListener* expected = listener;
        slot.compare_exchange_strong(expected, nullptr);
    }
    // A notification may still be walking the listener on another thread.
    while (gNotifying.load() != 0)
        std::this_thread::yield();
    delete listener;
    return noErr;
}

int AUEventListenerDispatch(AUEventListenerRef listener)
{
    if (listener == nullptr)
        return 0;
    int delivered = 0;
    // Bounded: what arrives while delivering waits for the next call.
    for (std::size_t n = 0; n < kRingSize; ++n)
    {
        int index;
        if (!listener->pop(index))
            break;
        Registration& r = listener->registrations[index];
        if (!r.active.load(std::memory_order_acquire))
        {
            // The entry has left the ring, so the flag must fall too, or the registration could
            // queue no value change after being switched on again.
            r.valuePending.store(false, std::memory_order_release);
            continue;
        }
        // Gesture events carry no value and are delivered with 0.
        Float32 value = 0.0f;
        if (r.event.mEventType == kAudioUnitEvent_ParameterValueChange)
        {
            // Cleared before the value is read: a change arriving during the read then queues a
            // new entry. In the opposite order it could be taken as already waiting and never be
            // delivered.
            r.valuePending.store(false, std::memory_order_release);
            const AudioUnitParameter& p = r.event.mParameter;
            AudioUnitGetParameter(p.mAudioUnit, p.mParameterID, p.mScope, p.mElement, &value);
        }
        listener->proc(listener->userData, r.object, &r.event, 0, value);
        ++delivered;
    }
    return delivered;
}

OSStatus AUEventListenerNotify(AUEventListenerRef sendingListener, void* sendingObject, const AudioUnitEvent* event)
{
    if (event == nullptr)
        return paramErr;
    // Counted before the first slot is read, so AUListenerDispose cannot miss a walk that may hold
    // its listener.
    gNotifying.fetch_add(1);
    for (auto& slot : gListeners)
    {
        LvAUEventListener* listener = slot.load();
        // The sending listener is passed over as a whole, while sendingObject is compared per
        // registration in the others.
        if (listener != nullptr && listener != sendingListener)
            listener->notify(sendingObject, *event);
    }
    gNotifying.fetch_sub(1);
    return noErr;
}

OSStatus AUParameterSet(AUEventListenerRef sendingListener, void* sendingObject, const AudioUnitParameter* parameter,
                        Float32 value, UInt32 bufferOffset)
{
    if (parameter == nullptr)
        return paramErr;
    const OSStatus result = AudioUnitSetParameter(parameter->mAudioUnit, parameter->mParameterID, parameter->mScope,
                                                  parameter->mElement, value, bufferOffset);
    // A refused value is not announced. On success the event names only the parameter; dispatch
    // asks the unit for the value.
    if (result != noErr)
        return result;
    AudioUnitEvent event{};
    event.mEventType = kAudioUnitEvent_ParameterValueChange;
    event.mParameter = *parameter;
    return AUEventListenerNotify(sendingListener, sendingObject, &event);
}

} // extern "C"
