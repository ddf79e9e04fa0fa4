/*
 * Exercises two fixed-size integer rings, one for single values and one for short records, first
 * on one thread and then between one producer and one consumer. The single-thread tests bring a
 * ring to its full, empty, refusing and wrapping states and expect a refusal to come back as
 * false. Record cases are scripts of enqueue and dequeue steps that a parameterized test replays
 * on a fresh ring. The threaded tests derive what they send from a running counter, so the
 * consumer can spot a lost, repeated or torn item by comparing it with its own counter.
 */
#include "Lumvane/CQLockFreeQueue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(LockFreeQueue, FillsToCapacityRefusesMoreAndReusesFreedSlots)
{
    // The second argument is the marker, a value the ring refuses to carry, so the test values 10
    // to 15 stay clear of it.
    CQLockFreeQueue ring(4, -1);
    for (int v = 10; v < 14; ++v)
        EXPECT_TRUE(ring.Enqueue(v));
    EXPECT_FALSE(ring.Enqueue(14)) << "a ring of 4 holds 4 values";

    int out = 0;
    ASSERT_TRUE(ring.Dequeue(out));
    EXPECT_EQ(out, 10);
    EXPECT_TRUE(ring.Enqueue(14)) << "the freed slot takes one more";
    EXPECT_FALSE(ring.Enqueue(15));

    // 14 went in after 10 came out, so it must come last, and the refused 15 must not have
    // replaced anything.
    for (int expected : {11, 12, 13, 14})
    {
        ASSERT_TRUE(ring.Dequeue(out));
        EXPECT_EQ(out, expected);
    }
}

TEST(LockFreeQueue, EmptyRingLeavesOutputAlone)
{
    CQLockFreeQueue ring(3, -1);
    // 1234 was never put into the ring, so a failed dequeue that wrote to its output would show.
    int out = 1234;
    EXPECT_FALSE(ring.Dequeue(out));
    EXPECT_EQ(out, 1234);
}

TEST(LockFreeQueue, MarkerIsNeverCarried)
{
    CQLockFreeQueue ring(2, -1);
    EXPECT_FALSE(ring.Enqueue(-1));
    int out = 0;
    EXPECT_FALSE(ring.Dequeue(out)) << "the refused marker left the ring unchanged";
    // Both slots are still free after the refusal, and other negative numbers and zero count as
    // ordinary values.
    EXPECT_TRUE(ring.Enqueue(-2));
    EXPECT_TRUE(ring.Enqueue(0));
}

TEST(LockFreeQueue, WrapsManyTimesInOrder)
{
    CQLockFreeQueue ring(3, -1);
    int out = 0;
    // Even values are only added; odd ones are added and then two are taken, so at most 2 of the 3
    // slots are in use. For v = 5 the ring holds 4 and 5, the second dequeue yields 5, and the
    // ring is empty again.
    for (int v = 0; v < 100; ++v)
    {
        ASSERT_TRUE(ring.Enqueue(v));
        if (v % 2 == 1)
        {
            ASSERT_TRUE(ring.Dequeue(out));
            ASSERT_TRUE(ring.Dequeue(out));
            EXPECT_EQ(out, v);
        }
    }
}

// One step of a scripted run on a record ring.
struct ExtStep
{
    bool enqueue;
    std::vector<int> record; // what goes in, or what must come out
    int count;               // passed as the count argument
    // The return value expected of the call, for both directions.
    bool succeeds;
};

struct ExtCase
{
    const char* name;
    // Constructor arguments of the ring, both sizes counted in integers.
    int capacity, recordSize, marker;
    std::vector<ExtStep> steps;
};

class LockFreeQueueExtScript : public ::testing::TestWithParam<ExtCase> {};

TEST_P(LockFreeQueueExtScript, Runs)
{
    const ExtCase& c = GetParam();
    CQLockFreeQueueExt ring(c.capacity, c.recordSize, c.marker);
    int stepNumber = 0;
    for (const ExtStep& step : c.steps)
    {
        // The trace adds the step's index, counted from 0, to any failure below, since the same
        // two expectations serve the whole script.
        SCOPED_TRACE(::testing::Message() << "step " << stepNumber++);
        if (step.enqueue)
        {
            EXPECT_EQ(ring.Enqueue(step.record.data(), step.count), step.succeeds);
        }
        else
        {
            // Eight integers exceed the longest scripted record, which has 4, and 777 occurs in no
            // script, so a stray write by a refused dequeue is visible anywhere in the buffer.
            std::vector<int> out(8, 777);
            EXPECT_EQ(ring.Dequeue(out.data(), step.count), step.succeeds);
            if (step.succeeds)
                EXPECT_EQ(std::vector<int>(out.begin(), out.begin() + static_cast<long>(step.record.size())), step.record);
            else
                EXPECT_EQ(out, std::vector<int>(8, 777)) << "a refused dequeue writes nothing";
        }
    }
}

// The lambda at the end makes the first field part of the test name, so it must be unique and hold
// only characters that GoogleTest accepts in names.
INSTANTIATE_TEST_SUITE_P(
    Cases, LockFreeQueueExtScript,
    ::testing::Values(
        // Two records fill four of five slots; the third fits only after a
        // dequeue and then wraps: slot 4, then slot 0.
        ExtCase{"WrapsAcrossTheEnd", 5, 2, -1, {
            {true, {1, 2}, 2, true},
            {true, {3, 4}, 2, true},
            {true, {5, 6}, 2, false},
            {false, {1, 2}, 2, true},
            {true, {5, 6}, 2, true},
            {true, {7, 8}, 2, false},
            {false, {3, 4}, 2, true},
            {false, {5, 6}, 2, true},
            {false, {}, 2, false},
        }},
        ExtCase{"NegativeCountMeansRecordSize", 6, 2, -1, {
            {true, {1, 2}, -1, true},
            {false, {1, 2}, -1, true},
        }},
        ExtCase{"CountAboveRecordSizeIsRefused", 6, 2, -1, {
            {true, {1, 2, 3}, 3, false},
            {false, {}, 2, false},
            {true, {1, 2}, 2, true},
            {false, {}, 3, false},
            {false, {1, 2}, 2, true},
        }},
        ExtCase{"RecordHoldingTheMarkerIsRefusedWhole", 6, 2, 1000000001, {
            {true, {5, 1000000001}, 2, false},
            {false, {}, 2, false},
            {true, {5, 6}, 2, true},
        }},
        ExtCase{"ShorterCountsMoveFewerIntegers", 4, 2, -1, {
            {true, {9}, 1, true},
            {true, {1, 2}, 2, true},
            {false, {9}, 1, true},
            {false, {1, 2}, 2, true},
        }},
        // A record longer than the ring would wrap onto its own slots.
        ExtCase{"RecordLongerThanTheRingIsRefused", 3, 4, -1, {
            {true, {1, 2, 3, 4}, 4, false},
            {true, {1, 2, 3}, 3, true},
            {false, {1, 2, 3}, 3, true},
        }},
        ExtCase{"ZeroCountMovesNothing", 4, 2, -1, {
            {true, {1, 2}, 0, false},
            {true, {1, 2}, 2, true},
            {false, {}, 0, false},
            {false, {1, 2}, 2, true},
        }}),
    [](const auto& info) { return std::string(info.param.name); });

// The producer fills a record in order and the consumer frees it in order: a
// consumer that sees half a record must wait, a producer that sees a record half
// freed must wait; nothing is lost, duplicated or torn.
TEST(LockFreeQueueThreads, IntegerRingCarriesEveryValueInOrder)
{
    constexpr int kValues = 200000;
    // With 7 slots for 200000 values the ring has to wrap thousands of times. The values start at
    // 0, so none equals the marker -1.
    CQLockFreeQueue ring(7, -1);
    std::thread producer([&] {
        // The value advances only once it is accepted; a full ring means the same value is offered
        // again.
        for (int v = 0; v < kValues;)
            if (ring.Enqueue(v))
                ++v;
            else
                std::this_thread::yield();
    });
    int expected = 0;
    // Mismatches are collected instead of asserted, because leaving the test early would destroy a
    // thread that is still joinable, which terminates the program.
    bool inOrder = true;
    while (expected < kValues)
    {
        int v = 0;
        if (ring.Dequeue(v))
        {
            inOrder = inOrder && v == expected;
            ++expected;
        }
        else
            std::this_thread::yield();
    }
    producer.join();
    EXPECT_TRUE(inOrder);
    int leftover = 0;
    // The producer has finished and every expected value was taken, so anything left would be a
    // duplicate.
    EXPECT_FALSE(ring.Dequeue(leftover));
}

TEST(LockFreeQueueThreads, RecordRingNeverTearsRecords)
{
    constexpr int kRecords = 100000;
    // 7 integers for records of 3: records wrap at every position.
    CQLockFreeQueueExt ring(7, 3, -10000);
    std::thread producer([&] {
        for (int r = 0; r < kRecords;)
        {
            // The second and third integers follow from the first, so a mix of two records cannot
            // pass: 4 gives 4, 13, 11 and 5 gives 5, 16, 12. None is negative, so the marker
            // -10000 never occurs.
            const int record[3] = {r, r * 3 + 1, r + 7};
            if (ring.Enqueue(record, 3))
                ++r;
            else
                std::this_thread::yield();
        }
    });
    int expected = 0;
    int torn = 0;
    while (expected < kRecords)
    {
        int record[3] = {0, 0, 0};
        // A negative count asks for the ring's record size, here 3, which is just what the array
        // holds.
        if (ring.Dequeue(record, -1))
        {
            if (record[0] != expected || record[1] != expected * 3 + 1 || record[2] != expected + 7)
                ++torn;
            // The counter advances even after a torn record, so the loop still ends and the
            // producer can be joined.
            ++expected;
        }
        else
            std::this_thread::yield();
    }
    producer.join();
    EXPECT_EQ(torn, 0);
}

} // namespace
