// The controller map learned on a render thread while the message thread arms
// learning, edits the map, reads it and empties the event ring, all at once.
// Run under ThreadSanitizer (tests labelled framework-threads).
#include "MidiManagerTestSupport.h"

#include "common/TempFolders.h"
#include "common/juce/JuceTestEnvironment.h"

#include "Lumvane/XmlSupport.h"
#include "Lumvane/midi/CMidiManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>

namespace {

using namespace midi_manager_test;

TEST(MidiManagerThreads, LearningOnTheRenderThreadWhileTheMessageThreadEditsTheMap)
{
    testing_support::TempFolders folders;
    CTarget target;
    CListener listener;
    CMidiManager manager(nullptr);
    manager.setTarget(&target);
    manager.addMidiManagerListener(&listener);
    manager.loadFromFile(juce::File(juce::String(folders.root()) + "/none.prefs"));

    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::thread render([&] {
        juce::MidiBuffer midi;
        midi.ensureSize(4096);
        int n = 0;
        while (!stop.load())
        {
            midi.clear();
            // Each block carries eight consecutive controllers: block 0 has 0 to 7, block 15 has
            // 120 to 127, and block 16 starts at 0 again.
            for (int i = 0; i < 8; ++i)
                midi.addEvent(juce::MidiMessage::controllerEvent(1, (n * 8 + i) % 128, n % 128), i);
            midi.addEvent(juce::MidiMessage::noteOn(1, 60, 1.0f), 9);
            manager.processMidi(midi);
            // The controllers that processMidi leaves in the instrument's buffer are fed back
            // through processControlEvent. Status 0xB0 is a controller on channel 1, so the note
            // is passed over.
            for (const juce::MidiMessageMetadata m : manager.getInstrumentMidi())
                if (m.data[0] == 0xB0)
                {
                    juce::MidiMessage controller = m.getMessage();
                    manager.processControlEvent(controller);
                }
            ++n;
            ++blocks;
        }
    });

    int edits = 0;
    // Runs until both sides have done at least 3000 rounds, so a slow start of the render thread
    // can't leave the edits with nothing running against them.
    for (; edits < 3000 || blocks.load() < 3000; ++edits)
    {
        manager.startLearning(edits % CMidiManager::kNumParameters);
        // The controller ranges from -1 to 127: round 0 gives -1, round 1 gives 6. Since 7 and 129
        // share no factor, every value turns up within 129 rounds.
        manager.setCC2Param((edits * 7) % 129 - 1, (edits * 5) % CMidiManager::kNumParameters);
        if (edits % 3 == 0)
            manager.removeCC2Param(edits % CMidiManager::kNumParameters);
        manager.getCC2Param(edits % CMidiManager::kNumParameters);
        if (edits % 50 == 0)
            manager.setMidiChannel(0);
        // Called by hand, because this loop keeps its thread busy and no timer could fire on it.
        manager.timerCallback();
        if (edits % 20 == 0)
        {
            target.takeChanges();
            listener.take();
        }
        std::this_thread::yield();
    }
    stop = true;
    // The lambda uses this function's locals by reference, so the thread must have ended before
    // any of them is destroyed. It also means that the render loop no longer changes the map while
    // it is checked.
    render.join();
    testing_support::deliverPendingMessages();

    // Whatever the order, the map still gives each parameter at most one controller.
    const juce::File prefs(juce::String(folders.root()) + "/midi.prefs");
    manager.saveToFile(prefs, true);
    const std::unique_ptr<juce::XmlElement> xml = lumvane::xml::parseXmlFile(prefs);
    ASSERT_NE(xml, nullptr);
    std::map<int, int> entries; // parameter -> count
    // Counted by parameter, so one saved under two controllers shows up as 2. An entry whose
    // number reads as the fallback -1 fails the second check below.
    for (const juce::XmlElement* entry : xml->getChildIterator())
        ++entries[lumvane::xml::readInt(*entry, "param_number", -1, 0, 41)];
    for (const auto& [param, count] : entries)
    {
        EXPECT_EQ(count, 1) << param;
        EXPECT_NE(param, -1);
    }
    // Compares the live map with the saved text. The search string needs cc_number directly before
    // param_number, so writing the attributes in another order fails this check.
    for (const auto& [param, count] : entries)
    {
        const int cc = manager.getCC2Param(param);
        if (cc >= 0)
        {
            EXPECT_TRUE(xml->toString().contains("cc_number=\"" + juce::String(cc) + "\" param_number=\""
                                                 + juce::String(param) + "\""));
        }
    }
}

} // namespace
