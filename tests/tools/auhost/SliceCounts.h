// What the render thread did over the slices of a render: operator new calls
// (AllocCounter) and C-library heap calls and mutex locks (RenderHooks), slice by
// slice, the first few slices left out (they may still warm up lazily created
// things). Install hook() as the render request's slice hook.
#pragma once

#include "RenderHooks.h"
#include "common/AllocCounter.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <optional>

namespace host_test {

class CSliceCounts
{
public:
    static constexpr std::size_t kWarmUpSlices = 4;

    // `afterSlice` runs after each slice has been counted, with the slice's number
    // (1 for the first), outside the counting.
    std::function<void(bool)> hook(std::function<void(std::size_t)> afterSlice = {})
    {
        return [this, afterSlice](bool before) {
            if (before)
            {
                mHeapAtStart = render_hooks::heapCalls();
                mLocksAtStart = render_hooks::mutexLocks();
                mScope.emplace();
                render_hooks::arm(true);
                return;
            }
            render_hooks::arm(false);
            const std::size_t news = mScope->count();
            mScope.reset();
            if (++slices > kWarmUpSlices)
            {
                operatorNews += news;
                heapCalls += render_hooks::heapCalls() - mHeapAtStart;
                const std::size_t locks = render_hooks::mutexLocks() - mLocksAtStart;
                worstLocks = std::max(worstLocks, locks);
                fewestLocks = std::min(fewestLocks, locks);
            }
            if (afterSlice)
                afterSlice(slices);
        };
    }

    std::size_t slices = 0, heapCalls = 0, operatorNews = 0, worstLocks = 0, fewestLocks = 1000;

private:
    std::optional<testing_support::AllocationScope> mScope;
    std::size_t mHeapAtStart = 0, mLocksAtStart = 0;
};

// The render thread allocated nothing and took the callback lock, and only that
// lock, once per slice (heap and lock counts where the hooks exist).
#define EXPECT_RENDER_THREAD_WAS_CLEAN(counts)                                            \
    do                                                                                    \
    {                                                                                     \
        EXPECT_EQ((counts).operatorNews, 0u);                                             \
        if (render_hooks::available())                                                    \
        {                                                                                 \
            EXPECT_EQ((counts).heapCalls, 0u);                                            \
            EXPECT_EQ((counts).worstLocks, 1u) << "a lock besides the callback lock";     \
            EXPECT_EQ((counts).fewestLocks, 1u);                                          \
        }                                                                                 \
    } while (false)

// Brightness (R + G + B) of a pixel of an RGB screenshot `width` pixels wide.
inline int brightness(const std::vector<unsigned char>& rgb, int width, int x, int y)
{
    const unsigned char* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
    return p[0] + p[1] + p[2];
}

// Pixels brighter than `threshold` in the rectangle [x0, x1) x [y0, y1).
inline int countBrighter(const std::vector<unsigned char>& rgb, int width, int x0, int y0, int x1, int y1,
                         int threshold)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += brightness(rgb, width, x, y) > threshold ? 1 : 0;
    return n;
}

} // namespace host_test
