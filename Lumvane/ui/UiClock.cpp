/*
 * Keeps one current-clock pointer that scoped overrides replace and put back, so they must end in
 * reverse order; while it is null, readers get the framework's counter.
 */
#include "Lumvane/ui/UiClock.h"

namespace lumvane::ui {
namespace {

class FrameworkClock final : public IUiClock
{
public:
    juce::uint32 nowMs() override { return juce::Time::getMillisecondCounter(); }
};

IUiClock* sCurrent = nullptr;

} // namespace

IUiClock& uiClock()
{
    static FrameworkClock framework;
    return sCurrent != nullptr ? *sCurrent : framework;
}

ScopedUiClock::ScopedUiClock(IUiClock& clock)
    : mPrevious(sCurrent)
{
    sCurrent = &clock;
}

ScopedUiClock::~ScopedUiClock()
{
    sCurrent = mPrevious;
}

} // namespace lumvane::ui
