// A hook before every change that the file layer makes to the file system: a
// folder made, an item renamed or removed, a file created or written.
//
// Only the test copy of the store (built with QUENVAR_STORE_FAULTS) counts
// the changes there, and can end the process before the nth of them, as a
// crash or a power cut would, or make it fail. In every other build
// BeforeChange is the constant true and costs nothing.
#pragma once

namespace store_faults {

#ifdef QUENVAR_STORE_FAULTS

enum class Mode
{
    count,    // count the changes, change nothing
    kill,     // end the process (_exit(kKilledStatus)) before the nth change
    failOnce, // the nth change fails
    failFrom, // the nth change and every later one fail
};

// Exit status of a process that the hook ended.
constexpr int kKilledStatus = 86;

// Counts afresh from the next change, which is number 1.
void Arm(Mode mode, long nth);
// Changes seen since the last Arm.
long Changes();
// false: the change must not be made and fails with EIO (errno is set).
bool BeforeChange();

#else

constexpr bool BeforeChange()
{
    return true;
}

#endif

} // namespace store_faults
