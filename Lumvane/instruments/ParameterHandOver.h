// Hands engine parameter changes made on other threads over to one consumer thread
// (the message thread), which applies them to the engine.
//
// Producers (the render thread, a host's automation thread) call post(): it takes no
// lock, never waits and allocates nothing. Every change gets the next version of
// its parameter together with its value in one atomic word (the parameter's latest
// change), then goes into a single-producer ring of (index, version, value)
// records. A producer that finds the ring full, or another producer writing it,
// marks the parameter instead. The consumer's drain() applies the ring's records in
// order and then the latest change of every marked parameter, skipping any change
// older than the one it applied last for that parameter. So changes reach the
// engine one by one, in the order they were made, never going back to an older
// value; when the ring cannot keep up the intermediate values are skipped, the
// latest one never.
#pragma once

#include "Lumvane/CQLockFreeQueue.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

class CParameterHandOver
{
public:
    // Parameters 0..kMaxParameters-1 can be handed over.
    static constexpr int kMaxParameters = 256;
    static constexpr int kRingRecords = 512;

    CParameterHandOver() : mRing(kRecordSize * kRingRecords, kRecordSize, kFreeSlot)
    {
        for (int i = 0; i < kMaxParameters; ++i)
        {
            mLatest[i].store(0, std::memory_order_relaxed);
            mMarked[i].store(false, std::memory_order_relaxed);
            mApplied[i] = 0;
        }
    }

    CParameterHandOver(const CParameterHandOver&) = delete;
    CParameterHandOver& operator=(const CParameterHandOver&) = delete;

    // Producer: any thread but the consumer's. False for an index outside 0..255.
    bool post(int index, float value)
    {
        if (index < 0 || index >= kMaxParameters)
            return false;
        const std::uint32_t bits = bitsOf(value);
        const std::uint32_t version = publish(index, bits);
        if (!mWriting.test_and_set(std::memory_order_acquire))
        {
            const int record[kRecordSize] = {index, asInt(version), asInt(bits)};
            const bool queued = mRing.Enqueue(record, kRecordSize);
            mWriting.clear(std::memory_order_release);
            if (queued)
                return true;
        }
        mMarked[index].store(true, std::memory_order_release);
        mAnyMarked.store(true, std::memory_order_release);
        return true;
    }

    // Consumer: applies what was posted, through apply(int index, float value).
    template <class Apply>
    void drain(Apply&& apply)
    {
        int record[kRecordSize];
        while (mRing.Dequeue(record, kRecordSize))
            applyIfNewer(record[0], static_cast<std::uint32_t>(record[1]), static_cast<std::uint32_t>(record[2]),
                         apply);
        if (!mAnyMarked.exchange(false, std::memory_order_acq_rel))
            return;
        for (int index = 0; index < kMaxParameters; ++index)
            if (mMarked[index].exchange(false, std::memory_order_acq_rel))
            {
                const std::uint64_t latest = mLatest[index].load(std::memory_order_acquire);
                applyIfNewer(index, versionOf(latest), valueBitsOf(latest), apply);
            }
    }

    // Consumer: a change made on the consumer thread itself, applied at once after
    // everything posted before it. False for an index outside 0..255 (nothing applied).
    template <class Apply>
    bool applyNow(int index, float value, Apply&& apply)
    {
        if (index < 0 || index >= kMaxParameters)
            return false;
        drain(apply);
        const std::uint32_t bits = bitsOf(value);
        applyIfNewer(index, publish(index, bits), bits, apply);
        return true;
    }

private:
    static constexpr int kRecordSize = 3;
    // A free ring slot: one NaN pattern. No value carries it (NaNs travel as the
    // quiet NaN), no version is given it, and indexes stay below 256.
    static constexpr int kFreeSlot = 0x7FBADBAD;

    static int asInt(std::uint32_t bits)
    {
        int value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    static std::uint32_t bitsOf(float value)
    {
        if (std::isnan(value))
            value = std::numeric_limits<float>::quiet_NaN();
        std::uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return bits;
    }

    static float valueOf(std::uint32_t bits)
    {
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }

    static std::uint32_t versionOf(std::uint64_t word) { return static_cast<std::uint32_t>(word >> 32); }
    static std::uint32_t valueBitsOf(std::uint64_t word) { return static_cast<std::uint32_t>(word); }

    // Versions count on per parameter, around the 32-bit circle; `a` is newer than
    // `b` when it lies less than half a circle ahead.
    static bool newer(std::uint32_t a, std::uint32_t b) { return static_cast<std::int32_t>(a - b) > 0; }

    // Makes `bits` the parameter's latest change under its next version.
    std::uint32_t publish(int index, std::uint32_t bits)
    {
        std::uint64_t current = mLatest[index].load(std::memory_order_relaxed);
        for (;;)
        {
            std::uint32_t version = versionOf(current) + 1;
            while (version == 0 || asInt(version) == kFreeSlot)
                ++version;
            const std::uint64_t next = (static_cast<std::uint64_t>(version) << 32) | bits;
            if (mLatest[index].compare_exchange_weak(current, next, std::memory_order_acq_rel,
                                                     std::memory_order_relaxed))
                return version;
        }
    }

    template <class Apply>
    void applyIfNewer(int index, std::uint32_t version, std::uint32_t bits, Apply& apply)
    {
        if (index < 0 || index >= kMaxParameters || !newer(version, mApplied[index]))
            return;
        mApplied[index] = version;
        apply(index, valueOf(bits));
    }

    CQLockFreeQueueExt mRing;
    std::atomic_flag mWriting = ATOMIC_FLAG_INIT;
    std::atomic<std::uint64_t> mLatest[kMaxParameters];  // version << 32 | value bits
    std::atomic<bool> mMarked[kMaxParameters];
    std::atomic<bool> mAnyMarked{false};
    static_assert(std::atomic<std::uint64_t>::is_always_lock_free, "the latest changes need lock-free words");

    std::uint32_t mApplied[kMaxParameters];  // consumer only: version applied last
};
