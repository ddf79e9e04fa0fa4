// The two assertion forms of the project.
//
// QUENVAR_ASSERT: internal invariants of the player and of the synthesis library.
//   Prints "<file>:<line>: failed assertion `<expr>'" to standard error and stops
//   the program. Active in every build type.
//
// WRAPPER_ASSERT: the plug-in wrapper and the host glue. Prints
//   "JUCE Assertion failure in <file>, line <line>" to standard error and carries on.
//
// Both are plain C++ (no framework), so any target may use them.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace quenvar::detail {

[[noreturn]] inline void failedAssertion(const char* file, unsigned line, const char* expression)
{
    std::fprintf(stderr, "%s:%u: failed assertion `%s'\n", file, line, expression);
    std::fflush(stderr);
    std::abort();
}

inline void wrapperAssertionFailure(const char* file, int line)
{
    std::fprintf(stderr, "JUCE Assertion failure in %s, line %d\n", file, line);
    std::fflush(stderr);
}

} // namespace quenvar::detail

#define QUENVAR_ASSERT(expression)                                                             \
    ((expression) ? static_cast<void>(0)                                                       \
                  : ::quenvar::detail::failedAssertion(__FILE__, static_cast<unsigned>(__LINE__), #expression))

#define WRAPPER_ASSERT(expression)                                                             \
    do                                                                                         \
    {                                                                                          \
        if (!(expression))                                                                     \
            ::quenvar::detail::wrapperAssertionFailure(__FILE__, __LINE__);                    \
    } while (false)
