// Per-thread counters of heap calls (malloc family) and mutex locks, armed by
// a test around a stretch of code on one thread. The hooks replace the C
// library's functions for the whole process (the test exports them, so the
// component it loads binds to them too); sanitizer builds, whose runtimes own
// these functions, have no hooks and available() answers false.
#pragma once

#include <cstddef>

namespace render_hooks {

bool available();
void arm(bool on);
std::size_t heapCalls();
std::size_t mutexLocks();

} // namespace render_hooks
