/*
 * Puts a counting layer over the C library's heap and mutex-lock functions: each hook bumps its
 * counter if the calling thread is armed, then hands the call on. The arming flag and both
 * counters are thread-local, so no lock guards them and other threads' calls stay out of the
 * figures. Nothing sets the counters back to zero, so a caller takes a reading before and after
 * and subtracts.
 */
#include "RenderHooks.h"

#include <pthread.h>

#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define RENDER_HOOKS_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define RENDER_HOOKS_OFF 1
#endif
#endif

namespace {
thread_local bool tArmed = false;
thread_local std::size_t tHeapCalls = 0;
thread_local std::size_t tMutexLocks = 0;
} // namespace

namespace render_hooks {
#ifdef RENDER_HOOKS_OFF
bool available() { return false; }
#else
bool available() { return true; }
#endif
void arm(bool on) { tArmed = on; }
std::size_t heapCalls() { return tHeapCalls; }
std::size_t mutexLocks() { return tMutexLocks; }
} // namespace render_hooks

#ifndef RENDER_HOOKS_OFF
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
// The C library's own lock entry (an older symbol version of the same code).
int realMutexLock(pthread_mutex_t*);
// Binds to the versioned library symbol, since a plain call would land in the hook below and
// recurse without end.
__asm__(".symver realMutexLock,__pthread_mutex_lock@GLIBC_2.2.5");

void* malloc(std::size_t size)
{
    if (tArmed) ++tHeapCalls;
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size)
{
    if (tArmed) ++tHeapCalls;
    return __libc_calloc(count, size);
}

void* realloc(void* pointer, std::size_t size)
{
    if (tArmed) ++tHeapCalls;
    return __libc_realloc(pointer, size);
}

void* memalign(std::size_t alignment, std::size_t size)
{
    if (tArmed) ++tHeapCalls;
    return __libc_memalign(alignment, size);
}

// Counted inside memalign; counting here too would make one call two.
void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }

int posix_memalign(void** out, std::size_t alignment, std::size_t size)
{
    void* p = memalign(alignment, size);
    // The error is the return value, and *out stays untouched.
    if (p == nullptr)
        return 12; // ENOMEM
    *out = p;
    return 0;
}

int pthread_mutex_lock(pthread_mutex_t* mutex)
{
    if (tArmed) ++tMutexLocks;
    return realMutexLock(mutex);
}
}
#endif
