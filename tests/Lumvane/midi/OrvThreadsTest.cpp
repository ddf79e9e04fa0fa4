// The keyboard's answers read on a render thread while the message thread
// runs detection, opens ports, sends values and empties the forwarder's ring.
// Framework-free, so that it also runs under the thread sanitizer.
#include "KeyboardTestSupport.h"

#include "Lumvane/midi/OrvInfoForwarder.h"
#include "Lumvane/midi/OrvManagerCore.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

using namespace keyboard_test;

TEST(KeyboardThreads, AnswersOnTheRenderThreadWhileTheMessageThreadSends)
{
    KeyboardRig rig;
    const std::thread::id messageThread = std::this_thread::get_id();
    RecordingListener target;
    OrvInfoForwarder forwarder(&target, [messageThread] { return std::this_thread::get_id() == messageThread; });
    OrvManagerCore manager(rig.ports, rig.clock);
    manager.addListener(&forwarder);

    std::atomic<bool> done{false};
    std::thread render([&] {
        int value = 0;
        for (int block = 0; block < 4000; ++block)
        {
            // What the keyboard answered, then answers of its own accord.
            for (const Bytes& m : rig.keyboard.takeDue())
                manager.handleMessage(m.data(), static_cast<int>(m.size()), nullptr);
            const Bytes itemValue = device(orv::kGroupItemValue, orv::kResponse, {5, value});
            manager.handleMessage(itemValue.data(), static_cast<int>(itemValue.size()), nullptr);
            value = (value + 1) % 128;
            const Bytes controller = device(orv::kGroupControllerNumber, orv::kResponse, {1, block % 128});
            manager.handleMessage(controller.data(), static_cast<int>(controller.size()), nullptr);
            std::this_thread::yield();
        }
        done.store(true);
    });

    int sent = 0;
    int searches = 0;
    while (!done.load())
    {
        if (!manager.isDetecting())
        {
            manager.startDetection(true);
            ++searches;
        }
        rig.clock.advance(100);
        manager.detectionTick();
        for (int item = 1; item <= 14; ++item)
            if (manager.postItemValue(item, sent % 128))
                ++sent;
        EXPECT_LE(manager.getCCForItem(1), 127);
        forwarder.deliverQueued();
        std::this_thread::yield();
    }
    render.join();
    forwarder.deliverQueued();
    manager.removeListener(&forwarder);

    EXPECT_GT(searches, 1);
    EXPECT_GT(sent, 0);
    // The clock runs far faster than the answers here, so a reply may be taken
    // for the output asked after it (there is no telling where it came from):
    // every value sent reached the output then open, all of them the keyboard's.
    int valuesSent = 0, valuesToKeyboard = 0;
    for (const auto& s : rig.ports.sent())
        if (s.bytes.size() == 10 && s.bytes[5] == orv::kGroupItemValue && s.bytes[6] == orv::kSet)
        {
            ++valuesSent;
            valuesToKeyboard += s.output == 2 ? 1 : 0;
        }
    EXPECT_EQ(valuesSent, sent);
    EXPECT_EQ(static_cast<int>(rig.keyboard.itemValueSets().size()), valuesToKeyboard);
    int connections = 0;
    int previous = -1;
    for (const auto& [type, a, b] : target.infos())
    {
        if (type == kOrvInfoConnected)
            ++connections;
        if (type != kOrvInfoItemValue)
            continue;
        EXPECT_EQ(a, 5);
        if (previous >= 0)
        {
            EXPECT_NE(b, previous) << "every answer once, in order";
        }
        previous = b;
    }
    EXPECT_GE(connections, 1);
    EXPECT_LE(connections, searches);
}

} // namespace
