// Counts heap allocations made by the current thread while a scope is armed.
// The global operator new of every test executable goes through the counter
// (it links lumvane_test_common), so a test can prove that a render path
// allocates nothing:
//
//   testing_support::AllocationScope scope;
//   engine.process(...);
//   EXPECT_EQ(scope.count(), 0u);
#pragma once

#include <cstddef>

namespace testing_support {

class AllocationScope
{
public:
    AllocationScope();
    ~AllocationScope();
    AllocationScope(const AllocationScope&) = delete;
    AllocationScope& operator=(const AllocationScope&) = delete;

    // Allocations on this thread since the scope began.
    std::size_t count() const;

private:
    std::size_t mStart;
    bool mWasArmed;
};

// Allocations counted on this thread while any scope was armed.
std::size_t allocationsOnThisThread();

// False in builds whose sanitizer runtime owns operator new (ThreadSanitizer):
// there every count stays 0, so tests that expect allocations should skip.
bool allocationCountingEnabled();

} // namespace testing_support
