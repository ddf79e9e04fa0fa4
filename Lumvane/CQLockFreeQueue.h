// Single-producer single-consumer rings of integers that neither side waits on.
//
// A free slot holds the marker value chosen at construction; there is no shared
// counter, only the slot contents. Every slot access is atomic: acquire on reads,
// release on writes, so a value is visible before its slot reads as filled and a
// slot is reused only after the consumer is done with it. Each index belongs to
// one side. Neither side blocks, allocates or locks, so both may run on the
// render thread. Exactly one producer thread and one consumer thread per ring.
//
// A ring of capacity N holds N integers (fullness is seen in the slot itself).
// The marker can never be carried as data.
#pragma once

#include "Lumvane/Assertions.h"

#include <atomic>
#include <memory>

class CQLockFreeQueue
{
public:
    CQLockFreeQueue(int capacity, int marker)
        : mMarker(marker), mCapacity(capacity)
    {
        QUENVAR_ASSERT(capacity > 0);
        mBuffer = std::make_unique<std::atomic<int>[]>(static_cast<std::size_t>(capacity));
        for (int i = 0; i < capacity; ++i)
            mBuffer[i].store(marker, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
    }
    virtual ~CQLockFreeQueue() = default;

    CQLockFreeQueue(const CQLockFreeQueue&) = delete;
    CQLockFreeQueue& operator=(const CQLockFreeQueue&) = delete;

    // Producer. False for the marker value or when the ring is full.
    bool Enqueue(int value)
    {
        if (value == mMarker)
            return false;
        std::atomic<int>& slot = mBuffer[mWriteIndex];
        if (slot.load(std::memory_order_acquire) != mMarker)
            return false;
        slot.store(value, std::memory_order_release);
        mWriteIndex = (mWriteIndex + 1) % mCapacity;
        return true;
    }

    // Consumer. False, with `value` untouched, when the ring is empty.
    bool Dequeue(int& value)
    {
        std::atomic<int>& slot = mBuffer[mReadIndex];
        const int read = slot.load(std::memory_order_acquire);
        if (read == mMarker)
            return false;
        value = read;
        slot.store(mMarker, std::memory_order_release);
        mReadIndex = (mReadIndex + 1) % mCapacity;
        return true;
    }

private:
    const int mMarker;
    std::unique_ptr<std::atomic<int>[]> mBuffer;
    const int mCapacity;
    int mReadIndex = 0;  // consumer only
    int mWriteIndex = 0; // producer only
};

// Fixed-size records of integers. The capacity counts integers and need not be
// a multiple of the record size: a record may wrap from the end to slot 0. A
// record goes in or out whole: the producer checks every slot of it before
// writing any and fills them in order; the consumer checks every slot before
// reading any and frees them in order, so a half-written record reads as not
// yet there and a half-freed one as not yet writable.
class CQLockFreeQueueExt
{
public:
    CQLockFreeQueueExt(int capacityInInts, int recordSize, int marker)
        : mRecordSize(recordSize), mMarker(marker), mCapacity(capacityInInts)
    {
        QUENVAR_ASSERT(capacityInInts > 0);
        QUENVAR_ASSERT(recordSize > 0);
        mBuffer = std::make_unique<std::atomic<int>[]>(static_cast<std::size_t>(capacityInInts));
        for (int i = 0; i < capacityInInts; ++i)
            mBuffer[i].store(marker, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
    }
    virtual ~CQLockFreeQueueExt() = default;

    CQLockFreeQueueExt(const CQLockFreeQueueExt&) = delete;
    CQLockFreeQueueExt& operator=(const CQLockFreeQueueExt&) = delete;

    // Producer. `count` < 0 means the record size. False, writing nothing, when
    // `count` is 0, exceeds the record size or the capacity, when one of the
    // integers is the marker, or when any of the slots is taken.
    bool Enqueue(const int* record, int count)
    {
        count = effectiveCount(count);
        if (count == 0 || record == nullptr)
            return false;
        for (int i = 0; i < count; ++i)
            if (record[i] == mMarker)
                return false;
        for (int i = 0, index = mWriteIndex; i < count; ++i, index = next(index))
            if (mBuffer[index].load(std::memory_order_acquire) != mMarker)
                return false;
        int index = mWriteIndex;
        for (int i = 0; i < count; ++i, index = next(index))
            mBuffer[index].store(record[i], std::memory_order_release);
        mWriteIndex = index;
        return true;
    }

    // Consumer. The same `count` rules; false, reading nothing, when any of the
    // slots is free.
    bool Dequeue(int* record, int count)
    {
        count = effectiveCount(count);
        if (count == 0 || record == nullptr)
            return false;
        for (int i = 0, index = mReadIndex; i < count; ++i, index = next(index))
            if (mBuffer[index].load(std::memory_order_acquire) == mMarker)
                return false;
        int index = mReadIndex;
        for (int i = 0; i < count; ++i, index = next(index))
        {
            record[i] = mBuffer[index].load(std::memory_order_acquire);
            mBuffer[index].store(mMarker, std::memory_order_release);
        }
        mReadIndex = index;
        return true;
    }

private:
    // 0 for a count that no record can have: a record longer than the ring
    // would wrap onto its own slots.
    int effectiveCount(int count) const
    {
        if (count < 0)
            count = mRecordSize;
        if (count > mRecordSize || count > mCapacity)
            return 0;
        return count;
    }
    int next(int index) const { return index + 1 == mCapacity ? 0 : index + 1; }

    const int mRecordSize;
    const int mMarker;
    std::unique_ptr<std::atomic<int>[]> mBuffer;
    const int mCapacity;
    int mReadIndex = 0;  // consumer only
    int mWriteIndex = 0; // producer only
};
