// The MIDI manager: the render-thread walk of the host's MIDI, the controller
// map with its buttons, browse encoder and learning, the hand-over of what the
// user interface hears of, the menus, the MIDI clock tempo and the mapping file.
#include "MidiManagerTestSupport.h"

#include "common/AllocCounter.h"
#include "common/TempFolders.h"
#include "common/juce/JuceTestEnvironment.h"
#include "common/juce/ScriptedDialogs.h"

#include "Lumvane/midi/CMidiManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using namespace midi_manager_test;
using testing_support::deliverPendingMessages;

using Bytes = std::tuple<int, int, int, int>; // position, then up to three bytes (-1 none)
using Changes = std::vector<CTarget::Change>;
using Heard = std::vector<std::string>;

juce::MidiMessage cc(int number, int value, int channel = 1)
{
    return juce::MidiMessage::controllerEvent(channel, number, value);
}

juce::MidiMessage noteOn(int note, int channel = 1)
{
    return juce::MidiMessage::noteOn(channel, note, static_cast<juce::uint8>(100));
}

// A block of the host: each message at the position of its index.
juce::MidiBuffer block(const std::vector<juce::MidiMessage>& messages)
{
    juce::MidiBuffer buffer;
    for (std::size_t i = 0; i < messages.size(); ++i)
        buffer.addEvent(messages[i], static_cast<int>(i));
    return buffer;
}

class MidiManager : public testing_support::TempFoldersTest
{
protected:
    MidiManager()
    {
        manager.setTarget(&target);
        manager.setClock(clock);
        manager.addMidiManagerListener(&listener);
        manager.loadFromFile(file("none.prefs"));
    }

    juce::File file(const char* name) const { return juce::File(juce::String(folders.root()) + "/" + name); }

    std::vector<Bytes> filter(const juce::MidiBuffer& in)
    {
        juce::MidiBuffer copy(in);
        manager.processMidi(copy);
        std::vector<Bytes> out;
        for (const juce::MidiMessageMetadata m : manager.getInstrumentMidi())
            out.emplace_back(m.samplePosition, m.data[0], m.numBytes > 1 ? m.data[1] : -1,
                             m.numBytes > 2 ? m.data[2] : -1);
        return out;
    }

    // What the 50 ms timer and the posted messages hand to the message thread.
    void drain()
    {
        manager.timerCallback();
        deliverPendingMessages();
    }

    CTarget target;
    CListener listener;
    platform::midi::ManualClock clock{1000};
    CMidiManager manager{nullptr};
};

// The walk of one block, with the channel filter: what reaches the instruments,
// what the player is told at once, and what the user interface hears.
TEST_F(MidiManager, EachBlockIsFilteredForTheInstrumentsAndTheUserInterface)
{
    const juce::uint8 sysex[] = {0xF0, 0x00, 0x20, 0x33, 0x01, 0xF7}; // not the keyboard's
    const juce::MidiMessage sysexMessage(sysex, static_cast<int>(sizeof sysex));
    struct Case
    {
        const char* name;
        int channel;
        std::vector<juce::MidiMessage> in;
        std::vector<Bytes> out;
        Changes told;
        Heard heard;
    };
    const Case cases[] = {
        {"every kind, all channels",
         0,
         {noteOn(60), cc(1, 127), juce::MidiMessage::pitchWheel(1, 16383), cc(64, 127), cc(7, 90), cc(30, 90),
          juce::MidiMessage::aftertouchChange(1, 60, 50), juce::MidiMessage::channelPressureChange(1, 40), cc(121, 0),
          juce::MidiMessage::programChange(1, 3), juce::MidiMessage::midiClock(), juce::MidiMessage::midiStart(),
          sysexMessage, cc(123, 0), juce::MidiMessage::noteOff(1, 60)},
         {{0, 0x90, 60, 100}, {1, 0xB0, 1, 127}, {2, 0xE0, 0x7F, 0x7F}, {3, 0xB0, 64, 127}, {4, 0xB0, 7, 90},
          {6, 0xA0, 60, 50}, {7, 0xD0, 40, -1}, {8, 0xB0, 121, 0}, {11, 0xFA, -1, -1}, {13, 0xB0, 123, 0},
          {14, 0x80, 60, 0}},
         {{15, 1.0f}, {16, 1.0f}},
         {"note 60 1", "note -1 0", "note 60 0", "activity"}},
        {"channel 3: other channels and channel-less messages dropped",
         3,
         {noteOn(60, 3), noteOn(62, 4), juce::MidiMessage::midiClock(), juce::MidiMessage::midiStart(),
          juce::MidiMessage::midiStop(), juce::MidiMessage::pitchWheel(4, 0), cc(1, 64, 3), cc(1, 0, 2)},
         {{0, 0x92, 60, 100}, {6, 0xB2, 1, 64}},
         {{15, 64.0f / 127.0f}},
         {"note 60 1", "activity"}},
        {"nothing passes the filter: no activity", 5, {noteOn(60, 4), juce::MidiMessage::midiContinue()}, {}, {}, {}},
        {"SysEx only: no activity", 0, {sysexMessage}, {}, {}, {}},
        {"an unmapped controller is activity", 0, {cc(30, 5)}, {}, {}, {"activity"}},
        {"MIDI clock is activity", 0, {juce::MidiMessage::midiClock()}, {}, {}, {"activity"}},
        {"all notes off is a note event and activity", 0, {cc(123, 0)}, {{0, 0xB0, 123, 0}}, {}, {"note -1 0", "activity"}},
        {"a note on at velocity 0 is a note off", 0, {juce::MidiMessage(0x90, 61, 0)}, {{0, 0x90, 61, 0}}, {},
         {"note 61 0", "activity"}},
        {"wheels at their lowest", 0, {juce::MidiMessage::pitchWheel(1, 0), cc(1, 0)},
         {{0, 0xE0, 0, 0}, {1, 0xB0, 1, 0}}, {{16, 0.0f}, {15, 0.0f}}, {"activity"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        manager.setMidiChannel(c.channel);
        drain();
        listener.take();
        EXPECT_EQ(filter(block(c.in)), c.out);
        EXPECT_EQ(target.takeChanges(), c.told);
        EXPECT_TRUE(listener.heard.empty()) << "nothing before the timer";
        drain();
        EXPECT_EQ(listener.take(), c.heard);
    }
    EXPECT_EQ(manager.getEstimatedTempo(), 0.0);
}

// Buttons keep a pressed or released state per controller; the browse encoder
// steps on 1 and 127 forward and 65 back. The same rules whether the
// controller came in the host's MIDI or back from a slot.
TEST_F(MidiManager, ButtonControllersPressAndReleaseAndTheEncoderSteps)
{
    struct Step
    {
        int cc, value;
        Changes expected;
    };
    const std::vector<Step> steps = {
        // Snapshot 1: the first value ever is a press, whatever it is.
        {22, 0, {{18, 1.0f}}}, {22, 100, {}}, {22, 30, {{18, 0.0f}}}, {22, 64, {}}, {22, 65, {{18, 1.0f}}},
        {22, 64, {}}, {22, 63, {{18, 0.0f}}}, {22, 0, {}},
        // Next Preset pressed at exactly 64, then released below it.
        {21, 64, {{35, 1.0f}}}, {21, 127, {}}, {21, 0, {{35, 0.0f}}}, {21, 64, {}},
        // Filter Activate, Save Snapshot 4: buttons too.
        {113, 127, {{38, 1.0f}}}, {107, 127, {{30, 1.0f}}},
        // Filter Browse.
        {112, 1, {{37, 1.0f}}}, {112, 127, {{37, 1.0f}}}, {112, 2, {}}, {112, 65, {{37, -1.0f}}}, {112, 64, {}},
        // Level: a plain parameter; CC 30: unmapped.
        {7, 127, {{0, 1.0f}}}, {30, 127, {}},
    };
    for (const bool fromSlot : {false, true})
    {
        SCOPED_TRACE(fromSlot ? "from a slot" : "from the host");
        CMidiManager fresh(nullptr);
        fresh.setTarget(&target);
        fresh.loadFromFile(file("none.prefs"));
        for (const Step& step : steps)
        {
            juce::MidiMessage message = cc(step.cc, step.value);
            if (fromSlot)
                fresh.processControlEvent(message);
            else
            {
                juce::MidiBuffer in = block({message});
                fresh.processMidi(in);
                // A plain mapped controller waits in the output for the slot.
                for (const juce::MidiMessageMetadata m : fresh.getInstrumentMidi())
                {
                    juce::MidiMessage back = m.getMessage();
                    fresh.processControlEvent(back);
                }
            }
            EXPECT_TRUE(step.cc == 7 || target.takeChanges().empty()) << "buttons wait for the message thread";
            fresh.timerCallback();
            EXPECT_EQ(target.takeChanges(), step.expected) << step.cc << " " << step.value;
        }
    }
}

TEST_F(MidiManager, ButtonEventsReachTheTargetOnTheMessageThread)
{
    const juce::MidiBuffer in = block({cc(22, 100), cc(112, 65), cc(7, 64)});
    std::thread renderThread([&] {
        juce::MidiBuffer copy(in);
        manager.processMidi(copy);
    });
    renderThread.join();
    EXPECT_TRUE(target.takeChanges().empty());
    manager.timerCallback();
    EXPECT_EQ(target.onMessageThread(), (std::vector<bool>{true, true}));
    EXPECT_EQ(target.takeChanges(), (Changes{{18, 1.0f}, {37, -1.0f}}));

    // Without a target the events go nowhere, safely.
    manager.setTarget(nullptr);
    filter(block({cc(22, 0), cc(22, 127), cc(112, 1)}));
    juce::MidiMessage level = cc(7, 10);
    manager.processControlEvent(level);
    drain();
    EXPECT_TRUE(target.takeChanges().empty());
}

TEST_F(MidiManager, LearningMapsTheNextControllerWhichThenActsAsMapped)
{
    manager.startLearning(5);
    EXPECT_EQ(filter(block({noteOn(60), cc(30, 64), cc(31, 64)})),
              (std::vector<Bytes>{{0, 0x90, 60, 100}, {1, 0xB0, 30, 64}})) << "learned, then kept for the slot";
    EXPECT_EQ(manager.getLearnParameter(), -1);
    // Before the message thread has the pair, the render thread acts on it.
    EXPECT_EQ(filter(block({cc(30, 10)})), (std::vector<Bytes>{{0, 0xB0, 30, 10}}));
    juce::MidiMessage fromSlot = cc(30, 127);
    manager.processControlEvent(fromSlot);
    EXPECT_EQ(target.takeChanges(), (Changes{{5, 1.0f}}));
    drain();
    EXPECT_EQ(listener.take(), (Heard{"note 60 1", "learned 5 30", "config", "activity", "activity"}));
    EXPECT_EQ(manager.getCC2Param(5), 30);
    EXPECT_TRUE(manager.isChanged());

    // Learning moves a controller: Level leaves CC 7 at once, Param1 loses CC 30.
    manager.startLearning(0);
    EXPECT_EQ(filter(block({cc(30, 1), cc(7, 1)})), (std::vector<Bytes>{{0, 0xB0, 30, 1}}));
    EXPECT_EQ(filter(block({cc(7, 2)})), std::vector<Bytes>{}) << "CC 7 drives nothing now";
    EXPECT_EQ(manager.getCC2Param(0), 30);
    EXPECT_EQ(manager.getCC2Param(5), -1);
    drain();
    EXPECT_EQ(listener.take(), (Heard{"learned 0 30", "config", "activity", "activity"}));

    // Any controller but all-notes-off is learned, the mod wheel too; stopLearning disarms.
    manager.startLearning(3);
    filter(block({cc(123, 0), cc(1, 20)}));
    EXPECT_EQ(manager.getCC2Param(3), 1);
    manager.startLearning(4);
    manager.stopLearning();
    filter(block({cc(40, 1)}));
    EXPECT_EQ(manager.getCC2Param(4), -1);
}

TEST_F(MidiManager, AControllerBelongsToOneParameterAndBack)
{
    manager.setCC2Param(7, 3); // CC 7 was Level's
    EXPECT_EQ(manager.getCC2Param(0), -1);
    EXPECT_EQ(manager.getCC2Param(3), 7);
    manager.setCC2Param(30, 3); // moves
    EXPECT_EQ(filter(block({cc(7, 1), cc(30, 2)})), (std::vector<Bytes>{{1, 0xB0, 30, 2}}));
    // "none" for several parameters at once.
    manager.setCC2Param(-1, 2);
    manager.setCC2Param(-1, 9);
    EXPECT_EQ(manager.getCC2Param(2), -1);
    EXPECT_EQ(manager.getCC2Param(9), -1);
    EXPECT_EQ(filter(block({cc(71, 1), cc(93, 2)})), std::vector<Bytes>{});
    manager.removeCC2Param(3);
    EXPECT_EQ(manager.getCC2Param(3), -1);
    // Out of range: nothing.
    manager.setCC2Param(128, 1);
    manager.setCC2Param(-2, 1);
    manager.setCC2Param(5, 42);
    EXPECT_EQ(manager.getCC2Param(1), 74);
    drain();
    EXPECT_EQ(listener.take(), (Heard{"activity", "activity", "config", "config", "config", "config"}));
}

TEST_F(MidiManager, TheMenusChooseTheChannelAndAController)
{
    testing_support::ScriptedDialogs dialogs;
    const platform::dialogs::ScopedDialogs scoped(dialogs);
    const auto items = [](const juce::PopupMenu& menu) {
        std::vector<std::pair<juce::String, int>> list; // text, item id (negated when ticked)
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            list.emplace_back(it.getItem().text, it.getItem().isTicked ? -it.getItem().itemID : it.getItem().itemID);
        return list;
    };

    dialogs.menuAnswers = {5, 0, 1};
    EXPECT_EQ(manager.showMidiChannelMenu(), 4);
    EXPECT_EQ(manager.showMidiChannelMenu(), 4) << "dismissed: unchanged";
    EXPECT_EQ(manager.showMidiChannelMenu(), 0);
    ASSERT_EQ(dialogs.menus.size(), 3u);
    const auto channels = items(dialogs.menus[1]);
    ASSERT_EQ(channels.size(), 17u);
    EXPECT_EQ(channels[0], std::make_pair(juce::String("All"), 1));
    EXPECT_EQ(channels[4], std::make_pair(juce::String("4"), -5));
    EXPECT_EQ(channels[16], std::make_pair(juce::String("16"), 17));
    EXPECT_EQ(items(dialogs.menus[0])[0].second, -1);

    juce::LookAndFeel_V4 look;
    dialogs.menuAnswers = {32, 1, 0};
    manager.showCCSelect(0, look); // CC 30 for Level
    EXPECT_EQ(manager.getCC2Param(0), 30);
    manager.showCCSelect(0, look); // none
    EXPECT_EQ(manager.getCC2Param(0), -1);
    manager.showCCSelect(0, look); // dismissed
    manager.showCCSelect(-1, look);
    ASSERT_EQ(dialogs.menus.size(), 6u);
    const auto controllers = items(dialogs.menus[3]); // while Level had CC 7
    ASSERT_EQ(controllers.size(), 129u);
    EXPECT_EQ(controllers[0], std::make_pair(juce::String("none"), 1));
    EXPECT_EQ(controllers[1], std::make_pair(juce::String("0"), 2));
    EXPECT_EQ(controllers[8], std::make_pair(juce::String("7"), -9));
    EXPECT_EQ(controllers[31], std::make_pair(juce::String("30"), 32));
    EXPECT_EQ(controllers[128], std::make_pair(juce::String("127"), 129));
    EXPECT_EQ(items(dialogs.menus[4])[31].second, -32);
    EXPECT_EQ(items(dialogs.menus[5])[0].second, -1) << "none ticked";
    drain();
    EXPECT_EQ(listener.take(), (Heard{"config", "config", "config", "learned 0 30", "config", "learned 0 -1"}));
}

TEST_F(MidiManager, OnScreenNotesArePlayedAtTheStartOfTheNextBlock)
{
    manager.guiNoteOnOff(64, true, 0.1f);
    manager.guiNoteOnOff(64, false, 0.9f);
    manager.guiNoteOnOff(200, true, 1.0f); // not a note
    juce::MidiBuffer in;
    in.addEvent(noteOn(60), 5);
    EXPECT_EQ(filter(in), (std::vector<Bytes>{{0, 0x90, 64, 64}, {0, 0x80, 64, 64}, {5, 0x90, 60, 100}}));
    EXPECT_TRUE(filter(juce::MidiBuffer()).empty());
    drain();
    EXPECT_EQ(listener.take(), (Heard{"note 64 1", "note 64 0", "note 60 1", "activity"}));
}

TEST_F(MidiManager, TheFadeOutBlockHoldsOneAllNotesOff)
{
    filter(block({noteOn(60)}));
    manager.replaceWithAllNotesOff();
    std::vector<Bytes> out;
    for (const juce::MidiMessageMetadata m : manager.getInstrumentMidi())
        out.emplace_back(m.samplePosition, m.data[0], m.data[1], m.data[2]);
    EXPECT_EQ(out, (std::vector<Bytes>{{0, 0xB0, 0x7B, 0x00}}));
}

TEST_F(MidiManager, TheRenderThreadSideAllocatesNothing)
{
    if (!testing_support::allocationCountingEnabled())
        GTEST_SKIP() << "no allocation counting in this build";
    manager.startLearning(8);
    juce::MidiBuffer in;
    for (int i = 0; i < 200; ++i)
        in.addEvent(cc(i % 128, i % 128), i);
    in.addEvent(juce::MidiMessage::pitchWheel(1, 100), 300);
    const juce::uint8 sysex[] = {0xF0, 0x00, 0x20, 0x33, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0xF7};
    in.addEvent(sysex, static_cast<int>(sizeof sysex), 301);
    for (int i = 0; i < 96; ++i)
        in.addEvent(juce::MidiMessage::midiClock(), 302);
    juce::MidiBuffer copy(in);
    std::size_t allocations = 0;
    std::thread renderThread([&] {
        testing_support::AllocationScope scope;
        manager.processMidi(copy);
        juce::MidiMessage button = cc(22, 127);
        manager.processControlEvent(button);
        allocations = scope.count();
    });
    renderThread.join();
    EXPECT_EQ(allocations, 0u);
}

// 24 clocks a quarter note; the estimate spans the last three quarters.
TEST_F(MidiManager, TheMidiClockGivesATempoAndBurstsAreIgnored)
{
    // `count` clocks to `into`, the i-th at `from` + i * `spacing` ms (rounded).
    const auto clocks = [](CMidiManager& into, platform::midi::ManualClock& time, int count, std::uint32_t from,
                           double spacing) {
        for (int i = 1; i <= count; ++i)
        {
            time.set(from + static_cast<std::uint32_t>(std::lround(i * spacing)));
            juce::MidiBuffer one = block({juce::MidiMessage::midiClock()});
            into.processMidi(one);
        }
    };
    const std::uint32_t start = clock.millisecondCounter();
    clocks(manager, clock, 95, start, 500.0 / 24.0); // 120 bpm
    EXPECT_EQ(manager.getEstimatedTempo(), 0.0) << "three quarters are not timed yet";
    clocks(manager, clock, 1, start + 2000, 0.0);
    EXPECT_DOUBLE_EQ(manager.getEstimatedTempo(), 120.0) << "the 96th clock";

    // A burst of four quarters in one instant, then 120 bpm again: the burst
    // counts for nothing.
    juce::MidiBuffer burst;
    for (int i = 0; i < 96; ++i)
        burst.addEvent(juce::MidiMessage::midiClock(), i);
    manager.processMidi(burst);
    EXPECT_DOUBLE_EQ(manager.getEstimatedTempo(), 120.0);
    clocks(manager, clock, 24, start + 2000, 500.0 / 24.0);
    EXPECT_DOUBLE_EQ(manager.getEstimatedTempo(), 120.0);
    // The clock stops: the estimate stays.
    filter(block({juce::MidiMessage::midiStop()}));
    EXPECT_DOUBLE_EQ(manager.getEstimatedTempo(), 120.0);

    // Tempi outside 20..999 bpm give no estimate; a tempo across the counter's wrap does.
    struct Case
    {
        std::uint32_t from;
        double quarterMs;
        double expected;
    };
    for (const Case c : {Case{5000, 24.0, 0.0}, Case{5000, 60.0, 0.0}, Case{5000, 3001.0, 0.0},
                         Case{5000, 3000.0, 20.0}, Case{0xFFFFFC00u, 2000.0 / 3.0, 90.0}})
    {
        SCOPED_TRACE(c.quarterMs);
        CMidiManager fresh(nullptr);
        platform::midi::ManualClock time(c.from);
        fresh.setClock(time);
        clocks(fresh, time, 96, c.from, c.quarterMs / 24.0);
        EXPECT_DOUBLE_EQ(fresh.getEstimatedTempo(), c.expected);
    }
}

// ---- the mapping file ---------------------------------------------------------------

using Pairs = std::vector<std::pair<int, int>>; // parameter, CC

Pairs mapOf(CMidiManager& manager)
{
    Pairs pairs;
    for (int param = 0; param < CMidiManager::kNumParameters; ++param)
        if (const int c = manager.getCC2Param(param); c >= 0)
            pairs.emplace_back(param, c);
    return pairs;
}

const Pairs kDefaults = {{0, 7},    {1, 74},   {2, 71},   {9, 93},   {10, 91},  {11, 73},  {12, 75},
                         {13, 79},  {14, 72},  {18, 22},  {19, 23},  {20, 24},  {21, 25},  {27, 104},
                         {28, 105}, {29, 106}, {30, 107}, {35, 21},  {36, 20},  {37, 112}, {38, 113}};

TEST_F(MidiManager, WithoutAFileTheDefaultsHoldAndNothingIsWritten)
{
    EXPECT_EQ(mapOf(manager), kDefaults);
    EXPECT_EQ(manager.getMidiChannel(), 0);
    EXPECT_FALSE(manager.isChanged());
    const juce::File prefs = file("midi.prefs");
    manager.saveToFile(prefs, false);
    EXPECT_FALSE(prefs.exists()) << "nothing changed since the load";
    drain();
    EXPECT_TRUE(listener.take().empty()) << "a load announces nothing";
}

// Saved, then read by a manager of a new start: the channel, a learned
// controller, a moved one and several parameters set to "none" all survive.
TEST_F(MidiManager, TheMappingSurvivesARestart)
{
    manager.setMidiChannel(12);
    manager.startLearning(4);
    filter(block({cc(40, 1, 12)}));
    manager.setCC2Param(7, 3);
    manager.setCC2Param(-1, 9);
    manager.setCC2Param(-1, 35);
    manager.setCC2Param(-1, 14);
    const juce::File prefs = file("midi.prefs");
    manager.saveToFile(prefs, false);
    EXPECT_FALSE(manager.isChanged());

    const juce::String text = prefs.loadFileAsString();
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << text;
    // "none" entries first, in parameter order, then the controllers in ascending order.
    const char* order[] = {"cc_number=\"-1\" param_number=\"9\" param_name=\"Chorus\"",
                           "cc_number=\"-1\" param_number=\"14\" param_name=\"Release\"",
                           "cc_number=\"-1\" param_number=\"35\" param_name=\"Next Preset\"",
                           "cc_number=\"7\" param_number=\"3\" param_name=\"LFO Rate\"",
                           "cc_number=\"20\" param_number=\"36\"",
                           "cc_number=\"40\" param_number=\"4\" param_name=\"LFO Amnt\"",
                           "cc_number=\"113\" param_number=\"38\" param_name=\"Filter Activate\""};
    int last = -1;
    for (const char* entry : order)
    {
        const int at = text.indexOf(entry);
        EXPECT_GT(at, last) << entry << "\n" << text;
        last = at;
    }
    EXPECT_TRUE(text.contains("<TessmoorMidi channel=\"12\">"));

    CMidiManager restarted(nullptr);
    restarted.loadFromFile(prefs);
    EXPECT_EQ(restarted.getMidiChannel(), 12);
    EXPECT_EQ(mapOf(restarted), mapOf(manager));
    for (const int none : {0, 9, 14, 35})
        EXPECT_EQ(restarted.getCC2Param(none), -1) << none;
    EXPECT_EQ(restarted.getCC2Param(3), 7);
    EXPECT_EQ(restarted.getCC2Param(4), 40);
    restarted.saveToFile(prefs, true);
    EXPECT_EQ(prefs.loadFileAsString(), text);
}

// Every field is checked on its own: an entry with a bad number is ignored and
// its parameter keeps its default; a bad channel reads 0.
TEST_F(MidiManager, AHostileMappingFileIsRefusedFieldByField)
{
    struct Case
    {
        const char* xml;
        int channel;
        Pairs differences; // from the defaults: parameter, CC (-1 none)
    };
    const Case cases[] = {
        {"<TessmoorMidi channel=\"5\"><CC cc_number=\"30\" param_number=\"0\"/></TessmoorMidi>", 5, {{0, 30}}},
        {"<TessmoorMidi channel=\"17\"/>", 0, {}},
        {"<TessmoorMidi channel=\"-1\"/>", 0, {}},
        {"<TessmoorMidi channel=\"abc\"/>", 0, {}},
        {"<TessmoorMidi channel=\"99999999999\"/>", 0, {}},
        {"<TessmoorMidi channel=\"16\"><CC cc_number=\"128\" param_number=\"0\"/><CC cc_number=\"-2\" param_number=\"1\"/>"
         "<CC cc_number=\"x7\" param_number=\"2\"/><CC param_number=\"9\"/><CC cc_number=\"99999999999\" param_number=\"10\"/>"
         "</TessmoorMidi>",
         16, {}},
        {"<TessmoorMidi><CC cc_number=\"31\" param_number=\"42\"/><CC cc_number=\"32\" param_number=\"-1\"/>"
         "<CC cc_number=\"33\" param_number=\"abc\"/><CC cc_number=\"34\"/><Other cc_number=\"35\" param_number=\"5\"/>"
         "</TessmoorMidi>",
         0, {}},
        // The later entry for a controller wins; the earlier parameter is left without one.
        {"<TessmoorMidi><CC cc_number=\"50\" param_number=\"1\"/><CC cc_number=\"50\" param_number=\"2\"/></TessmoorMidi>",
         0, {{1, -1}, {2, 50}}},
        {"<TessmoorMidi><CC cc_number=\"-1\" param_number=\"11\"/><CC cc_number=\"-1\" param_number=\"12\"/>"
         "<CC cc_number=\"60\" param_number=\"12\"/></TessmoorMidi>",
         0, {{11, -1}, {12, 60}}},
        // A controller the file gives away is not taken back by its default parameter.
        {"<TessmoorMidi><CC cc_number=\"7\" param_number=\"3\"/></TessmoorMidi>", 0, {{3, 7}, {0, -1}}},
        {"<tessmoormidi channel=\"5\"><CC cc_number=\"30\" param_number=\"0\"/></tessmoormidi>", 0, {}},
        {"<TessmoorMidi channel=\"5\"><CC cc_number=\"30\" param_number=\"0\"/>", 0, {}},
        {"not xml at all", 0, {}},
    };
    const juce::File prefs = file("hostile.prefs");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.xml);
        ASSERT_TRUE(prefs.replaceWithText(c.xml));
        CMidiManager loaded(nullptr);
        loaded.loadFromFile(prefs);
        EXPECT_EQ(loaded.getMidiChannel(), c.channel);
        Pairs expected;
        for (const auto& [param, controller] : kDefaults)
            expected.emplace_back(param, controller);
        for (const std::pair<int, int>& difference : c.differences)
        {
            const int param = difference.first;
            expected.erase(std::remove_if(expected.begin(), expected.end(), [param](const auto& p) { return p.first == param; }),
                           expected.end());
            if (difference.second >= 0)
                expected.push_back(difference);
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(mapOf(loaded), expected);
        EXPECT_FALSE(loaded.isChanged());
    }

    // A missing or broken file leaves the channel as it was.
    manager.setMidiChannel(7);
    manager.loadFromFile(file("missing.prefs"));
    EXPECT_EQ(manager.getMidiChannel(), 7);
}

TEST_F(MidiManager, AFailedWriteKeepsTheChangeToBeSaved)
{
    manager.setCC2Param(30, 1);
    const juce::File nowhere = file("no-such-folder/midi.prefs");
    manager.saveToFile(nowhere, false);
    EXPECT_FALSE(nowhere.exists());
    EXPECT_TRUE(manager.isChanged());
    const juce::File prefs = file("midi.prefs");
    manager.saveToFile(prefs, false);
    EXPECT_TRUE(prefs.loadFileAsString().contains("cc_number=\"30\" param_number=\"1\""));
    EXPECT_FALSE(manager.isChanged());
    // Only the file itself is left in the folder: the write went through a temporary beside it.
    EXPECT_EQ(prefs.getParentDirectory().getNumberOfChildFiles(juce::File::findFiles, "midi*"), 1);
}

} // namespace
