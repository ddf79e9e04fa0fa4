// Carries the keyboard manager's infos to the thread that acts on them.
//
// Infos raised on that delivery thread (the message thread in the player: the
// end of detection) are handed to the target at once. Infos raised on any
// other thread (the render thread, reading the keyboard's answers in the host's
// MIDI) go into a single-producer ring that the delivery thread empties with
// deliverQueued(); a full ring drops them. Only one thread other than the
// delivery thread may raise infos. Nothing here locks, waits or allocates.
// Framework-free: the framework's forwarder adds its timer.
#pragma once

#include "Lumvane/CQLockFreeQueue.h"
#include "Lumvane/midi/OrvManagerListener.h"

#include <functional>

class OrvInfoForwarder : public OrvManagerListener
{
public:
    static constexpr int kCapacityInInts = 50;
    static constexpr int kRecordSize = 4; // type, a, b, p
    static constexpr int kEmptyMarker = 1000000001;

    // `onDeliveryThread` answers whether the calling thread is the delivery thread.
    OrvInfoForwarder(OrvManagerListener* target, std::function<bool()> onDeliveryThread)
        : mTarget(target), mOnDeliveryThread(std::move(onDeliveryThread)),
          mRing(kCapacityInInts, kRecordSize, kEmptyMarker)
    {
    }

    // Delivered at once on the delivery thread, else queued (false when full).
    bool OrvInfoReceived(int type, int a, int b, void* p) override
    {
        if (mOnDeliveryThread && mOnDeliveryThread())
            return deliver(type, a, b, p);
        const int record[kRecordSize] = {type, a, b, 0}; // p is always null
        return mRing.Enqueue(record, kRecordSize);
    }

    // Delivery thread: hands every queued info to the target, in order; how many.
    int deliverQueued()
    {
        int record[kRecordSize];
        int delivered = 0;
        while (mRing.Dequeue(record, kRecordSize))
        {
            deliver(record[0], record[1], record[2], nullptr);
            ++delivered;
        }
        return delivered;
    }

protected:
    bool deliver(int type, int a, int b, void* p) { return mTarget != nullptr && mTarget->OrvInfoReceived(type, a, b, p); }

private:
    OrvManagerListener* const mTarget;
    const std::function<bool()> mOnDeliveryThread;
    CQLockFreeQueueExt mRing;
};
