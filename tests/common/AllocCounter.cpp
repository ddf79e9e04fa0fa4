/*
 * Replaces the global operator new and delete so that allocations are counted per thread while an
 * AllocationScope is alive. The new operators go through two helpers that count first and then
 * allocate. Scopes only set a flag and compare readings of a running total, which is never reset.
 */
#include "common/AllocCounter.h"

#include <cstdlib>
#include <new>

namespace testing_support {
namespace {
// Both are per thread, so a scope must begin and end on the thread it measures.
thread_local bool tArmed = false;
thread_local std::size_t tCount = 0;

#if !LUMVANE_ALLOC_COUNTER_DISABLED
void* countedAllocate(std::size_t size)
{
    if (tArmed)
        ++tCount;
    // malloc(0) may answer null, which would be mistaken for a failed allocation.
    if (size == 0)
        size = 1;
    if (void* p = std::malloc(size))
        return p;
    throw std::bad_alloc();
}

void* countedAllocateAligned(std::size_t size, std::align_val_t alignment)
{
    if (tArmed)
        ++tCount;
    const std::size_t a = static_cast<std::size_t>(alignment);
    // The size is rounded up to a multiple of the alignment for aligned_alloc: 100 bytes at
    // alignment 64 become 128.
    const std::size_t rounded = ((size == 0 ? 1 : size) + a - 1) / a * a;
    if (void* p = std::aligned_alloc(a, rounded))
        return p;
    throw std::bad_alloc();
}
#endif
} // namespace

// Scopes nest: an inner one restores the armed state it found, and its allocations count towards
// the outer one too.
AllocationScope::AllocationScope() : mStart(tCount), mWasArmed(tArmed) { tArmed = true; }
AllocationScope::~AllocationScope() { tArmed = mWasArmed; }
std::size_t AllocationScope::count() const { return tCount - mStart; }
std::size_t allocationsOnThisThread() { return tCount; }

bool allocationCountingEnabled()
{
#if LUMVANE_ALLOC_COUNTER_DISABLED
    return false;
#else
    return true;
#endif
}

} // namespace testing_support

// ThreadSanitizer's runtime defines the global allocation functions itself; there
// the counter stays at zero.
#if !LUMVANE_ALLOC_COUNTER_DISABLED
void* operator new(std::size_t size) { return testing_support::countedAllocate(size); }
void* operator new[](std::size_t size) { return testing_support::countedAllocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    // This form must report failure as null, so the helper's bad_alloc stops here. The failed
    // attempt is still counted.
    try { return testing_support::countedAllocate(size); } catch (...) { return nullptr; }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    try { return testing_support::countedAllocate(size); } catch (...) { return nullptr; }
}
void* operator new(std::size_t size, std::align_val_t a) { return testing_support::countedAllocateAligned(size, a); }
void* operator new[](std::size_t size, std::align_val_t a) { return testing_support::countedAllocateAligned(size, a); }
// Memory from malloc and aligned_alloc is released by free alike, so all the delete forms share
// it.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
#endif
