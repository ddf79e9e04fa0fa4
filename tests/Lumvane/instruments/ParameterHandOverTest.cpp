// The hand-over of parameter changes to one consumer thread: order, the latest value
// after an overflow, changes made on the consumer thread, no allocation on the
// producer side, and producers and the consumer running at once.
#include "Lumvane/instruments/ParameterHandOver.h"

#include "common/AllocCounter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Change = std::pair<int, float>;

struct Recorder
{
    void operator()(int index, float value) { changes.emplace_back(index, value); }
    std::vector<Change> changes;
};

class HandOver : public testing::Test
{
protected:
    std::vector<Change> drained()
    {
        Recorder recorder;
        handOver->drain(recorder);
        return recorder.changes;
    }

    // Large: keep it off the stack.
    std::unique_ptr<CParameterHandOver> handOver = std::make_unique<CParameterHandOver>();
};

TEST_F(HandOver, ChangesArriveOneByOneInOrder)
{
    const std::vector<Change> posted = {{130, 0.1f}, {140, 0.7f}, {130, 0.2f}, {130, 0.3f}, {255, -0.0f}, {0, 2.5f}};
    for (const Change& c : posted)
        EXPECT_TRUE(handOver->post(c.first, c.second));
    EXPECT_EQ(drained(), posted);
    EXPECT_TRUE(drained().empty());
}

TEST_F(HandOver, IndexesOutsideTheTableAreRefused)
{
    EXPECT_FALSE(handOver->post(-1, 0.5f));
    EXPECT_FALSE(handOver->post(CParameterHandOver::kMaxParameters, 0.5f));
    Recorder recorder;
    EXPECT_FALSE(handOver->applyNow(300, 0.5f, recorder));
    EXPECT_TRUE(recorder.changes.empty());
    EXPECT_TRUE(drained().empty());
}

TEST_F(HandOver, AnyValueTravelsIncludingTheFreeSlotPattern)
{
    // 0x7FBADBAD (the ring's free-slot word) read as a float is a NaN.
    float freeSlot;
    const std::uint32_t bits = 0x7FBADBADu;
    std::memcpy(&freeSlot, &bits, sizeof freeSlot);
    handOver->post(130, freeSlot);
    handOver->post(131, std::numeric_limits<float>::infinity());
    handOver->post(132, -1e30f);
    const std::vector<Change> out = drained();
    ASSERT_EQ(out.size(), 3u);
    EXPECT_TRUE(std::isnan(out[0].second));
    EXPECT_EQ(out[1], Change(131, std::numeric_limits<float>::infinity()));
    EXPECT_EQ(out[2], Change(132, -1e30f));
}

TEST_F(HandOver, AfterAnOverflowTheLatestValueStillArrives)
{
    const int total = CParameterHandOver::kRingRecords + 300;
    for (int i = 1; i <= total; ++i)
        handOver->post(130, static_cast<float>(i));
    handOver->post(131, 0.25f);  // lost from the ring, kept as the latest change
    const std::vector<Change> out = drained();
    ASSERT_GE(out.size(), static_cast<std::size_t>(CParameterHandOver::kRingRecords));
    // What the ring held, one by one, then the latest of each marked parameter.
    for (int i = 0; i < CParameterHandOver::kRingRecords; ++i)
        EXPECT_EQ(out[static_cast<std::size_t>(i)], Change(130, static_cast<float>(i + 1)));
    EXPECT_EQ(out.size(), static_cast<std::size_t>(CParameterHandOver::kRingRecords) + 2);
    EXPECT_EQ(out[out.size() - 2], Change(130, static_cast<float>(total)));
    EXPECT_EQ(out.back(), Change(131, 0.25f));
    EXPECT_TRUE(drained().empty());

    // The ring is usable again.
    handOver->post(130, 0.5f);
    EXPECT_EQ(drained(), std::vector<Change>{Change(130, 0.5f)});
}

TEST_F(HandOver, AChangeOnTheConsumerThreadComesAfterEverythingPostedBefore)
{
    handOver->post(130, 0.1f);
    handOver->post(130, 0.2f);
    Recorder recorder;
    EXPECT_TRUE(handOver->applyNow(130, 0.9f, recorder));
    EXPECT_EQ(recorder.changes, (std::vector<Change>{{130, 0.1f}, {130, 0.2f}, {130, 0.9f}}));
    EXPECT_TRUE(drained().empty());
}

TEST_F(HandOver, PostingAllocatesNothing)
{
    if (!testing_support::allocationCountingEnabled())
        GTEST_SKIP() << "allocations are not counted in this build";
    testing_support::AllocationScope scope;
    for (int i = 0; i < 3 * CParameterHandOver::kRingRecords; ++i)  // overflowing too
        handOver->post(108 + i % 40, static_cast<float>(i));
    EXPECT_EQ(scope.count(), 0u);
}

// Two producers (one parameter each, and one they share) while the consumer drains:
// every parameter's values arrive increasing, none twice, the last one last.
TEST_F(HandOver, ProducersAndConsumerAtOnce)
{
    constexpr int kPosts = 20000;
    std::atomic<int> running{2};
    auto producer = [&](int own) {
        for (int i = 1; i <= kPosts; ++i)
        {
            handOver->post(own, static_cast<float>(i));
            if (i % 64 == 0)
                handOver->post(200, static_cast<float>(own * 100000 + i));
        }
        running.fetch_sub(1);
    };
    std::vector<float> seen[2];
    std::vector<float> shared;
    auto consume = [&] {
        handOver->drain([&](int index, float value) {
            if (index == 150 || index == 151)
                seen[index - 150].push_back(value);
            else if (index == 200)
                shared.push_back(value);
            else
                ADD_FAILURE() << "unexpected parameter " << index;
        });
    };
    std::thread a(producer, 150), b(producer, 151);
    while (running.load() > 0)
        consume();
    a.join();
    b.join();
    consume();

    for (const auto& values : seen)
    {
        ASSERT_FALSE(values.empty());
        for (std::size_t i = 1; i < values.size(); ++i)
            ASSERT_LT(values[i - 1], values[i]) << i;
        EXPECT_EQ(values.back(), static_cast<float>(kPosts));
    }
    ASSERT_FALSE(shared.empty());
    // The last shared change of either producer.
    const float last = shared.back();
    constexpr int kLastShared = kPosts / 64 * 64;
    EXPECT_TRUE(last == 150.0f * 100000 + kLastShared || last == 151.0f * 100000 + kLastShared) << last;
}

} // namespace
