// The hand-over state between a preset switch and the render thread: its steps,
// a switch published over an unfinished one, and both sides at once.
#include "Lumvane/SlotHandOver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using EStep = CSlotHandOver::EStep;

TEST(SlotHandOver, ASwitchFadesOutThenFadesInThenIsIdle)
{
    CSlotHandOver handOver;
    EXPECT_FALSE(handOver.isPending());
    const std::uint32_t generation = handOver.publish(0, 3);
    CSlotHandOver::State s = handOver.state();
    EXPECT_EQ(s.generation, generation);
    EXPECT_EQ(s.step, EStep::kFadeOut);
    EXPECT_EQ(s.fadingOut, 0);
    EXPECT_EQ(s.incoming, 3);
    EXPECT_TRUE(handOver.involves(0));
    EXPECT_TRUE(handOver.involves(3));
    EXPECT_FALSE(handOver.involves(5));

    handOver.fadedOut(s);
    s = handOver.state();
    EXPECT_EQ(s.step, EStep::kFadeIn);
    EXPECT_EQ(s.fadingOut, CSlotHandOver::kNoSlot);
    EXPECT_EQ(s.incoming, 3);
    handOver.fadedIn(s);
    EXPECT_FALSE(handOver.isPending());
    EXPECT_FALSE(handOver.involves(3));
}

// The slot that fades out of a new switch is the one that may be heard.
TEST(SlotHandOver, ANewSwitchFadesOutTheSlotThatMayBeHeard)
{
    struct Case
    {
        int stepsDone; // of the first switch 0 -> 3: 0 none, 1 faded out
        int expectedFadingOut;
    };
    for (const Case c : {Case{0, 0}, Case{1, 3}})
    {
        CSlotHandOver handOver;
        handOver.publish(0, 3);
        if (c.stepsDone == 1)
            handOver.fadedOut(handOver.state());
        handOver.publish(3, 5);
        const CSlotHandOver::State s = handOver.state();
        EXPECT_EQ(s.step, EStep::kFadeOut) << c.stepsDone;
        EXPECT_EQ(s.fadingOut, c.expectedFadingOut) << c.stepsDone;
        EXPECT_EQ(s.incoming, 5) << c.stepsDone;
    }
}

// The render thread moves on only the switch it carried out.
TEST(SlotHandOver, AStepOfAnOlderSwitchNeverErasesANewerOne)
{
    CSlotHandOver handOver;
    handOver.publish(0, 3);
    const CSlotHandOver::State first = handOver.state();
    handOver.publish(0, 6);
    handOver.fadedOut(first);
    handOver.fadedIn(first);
    const CSlotHandOver::State s = handOver.state();
    EXPECT_EQ(s.step, EStep::kFadeOut);
    EXPECT_EQ(s.incoming, 6);
    EXPECT_EQ(s.generation, first.generation + 1);
}

// Switches published while the render thread carries them out: every state the
// render thread sees is whole, generations only grow, and once the publisher
// stops the last switch is carried out to the end.
TEST(SlotHandOver, PublisherAndRenderThreadAtOnce)
{
    CSlotHandOver handOver;
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0}, backwards{0};
    std::thread render([&] {
        std::uint32_t last = 0;
        while (!stop.load() || handOver.isPending())
        {
            const CSlotHandOver::State s = handOver.state();
            if (s.generation < last)
                ++backwards;
            last = s.generation;
            if (s.step == EStep::kFadeOut)
            {
                if (s.fadingOut < 0 || s.fadingOut > 6 || s.incoming < 0 || s.incoming > 6)
                    ++torn;
                handOver.fadedOut(s);
            }
            else if (s.step == EStep::kFadeIn)
            {
                if (s.fadingOut != CSlotHandOver::kNoSlot || s.incoming < 0 || s.incoming > 6)
                    ++torn;
                handOver.fadedIn(s);
            }
        }
    });
    int current = 0;
    for (int i = 0; i < 20000; ++i)
    {
        const int next = (current + 1 + i % 5) % 7;
        handOver.publish(current, next);
        current = next;
    }
    const std::uint32_t lastGeneration = handOver.state().generation;
    stop = true;
    render.join();
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(backwards.load(), 0);
    EXPECT_FALSE(handOver.isPending());
    EXPECT_EQ(handOver.state().generation, lastGeneration);
}

} // namespace
