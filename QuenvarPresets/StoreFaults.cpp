#include "QuenvarPresets/StoreFaults.h"

#include <cerrno>
#include <unistd.h>

namespace store_faults {

namespace {

// The store is used by one thread at a time.
Mode gMode = Mode::count;
long gNth = 0;
long gChanges = 0;

} // namespace

void Arm(Mode mode, long nth)
{
    gMode = mode;
    gNth = nth;
    gChanges = 0;
}

long Changes()
{
    return gChanges;
}

bool BeforeChange()
{
    const long change = ++gChanges;
    const bool fails = (gMode == Mode::failOnce && change == gNth) || (gMode == Mode::failFrom && change >= gNth);
    if (gMode == Mode::kill && change == gNth)
        ::_exit(kKilledStatus);
    if (fails)
        errno = EIO;
    return !fails;
}

} // namespace store_faults
