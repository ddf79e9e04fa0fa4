// The MIDI manager's side that the player meets: the render-thread walk of the
// host's MIDI, the controller map with its buttons and learning, the hand-over of
// what the user interface hears of, and the mapping file.
#include "common/AllocCounter.h"
#include "common/TempFolders.h"
#include "common/juce/JuceTestEnvironment.h"

#include "Lumvane/IQuenvarInstrument.h"
#include "Lumvane/midi/CMidiManager.h"

#include <gtest/gtest.h>

#include <thread>
#include <tuple>
#include <vector>

namespace {

using testing_support::deliverPendingMessages;
using testing_support::runMessageLoopUntil;

// A target that records the parameter changes it is told of.
class CTarget final : public IQuenvarInstrument
{
public:
    CTarget() // no allocation when told from the render thread
    {
        // The biggest block in these tests has 201 events, so the vectors have no reason to grow
        // while allocations are counted.
        changes.reserve(1024);
        onMessageThread.reserve(1024);
    }

    IPresetManager* getPresetManager() override { return nullptr; }
    IMidiManager* getMidiManager() override { return nullptr; }
    void beginAutomation(int) override {}
    void endAutomation(int) override {}
    // Adds one entry to each vector, so the same index in both describes the same call.
    void parameterChanged(int index, float value) override
    {
        changes.emplace_back(index, value);
        onMessageThread.push_back(juce::MessageManager::getInstance()->isThisTheMessageThread());
    }
    float getParameter(int) override { return 0.0f; }
    int getNumPlugParameters() override { return 0; }
    bool isParameterPertinent(int) override { return false; }
    juce::String getPlugParameterName(int, bool) override { return {}; }
    juce::String getPlugParameterLongName(int, bool) override { return {}; }
    void associateParameter(int, int) override {}
    void setPreset(CQPreset*) override {}
    CQPreset* getCurrentPreset() override { return nullptr; }
    void changeToNextPreset(bool) override {}
    void changeToPreviousPreset(bool) override {}
    void newPreset() override {}
    void deletePreset() override {}
    void saveCurrentPreset() override {}
    void getPolyphony(int&, bool&) override {}
    void importPresets() override {}
    void exportPresets() override {}
    void saveSnapShot(int, bool) override {}
    void recallSnapShot(int, bool) override {}
    int getSnapShot() override { return 0; }
    int savePresetBase(bool) override { return 0; }
    void setEstimatedTempo(double) override {}
    void setLcdSkin(int) override {}
    void setShowPopupWhenMouseOver(int) override {}
    void setShowPopupWhenMouseClic(int) override {}
    void setShowAssignationLCDs(int) override {}
    int showPopupWhenMouseOver() override { return 0; }
    int showPopupWhenMouseClic() override { return 0; }
    int showAssignationLCDs() override { return 0; }
    int animationEnabled() override { return 0; }
    void enableAnimation(int) override {}
    bool isFullPluginPresent() override { return false; }
    void openFullPluginWindow() override {}
    int getPerfParCapability(int) override { return 0; }
    int getPerfParValue(int) override { return 0; }
    void setPerfParValue(int, int) override {}

    std::vector<std::pair<int, float>> changes;
    std::vector<bool> onMessageThread;
};

// All callbacks write into one list, so a test can check the order between different kinds of
// events as well as their content.
class CListener final : public IMidiManagerListener
{
public:
    void midiActivity() override { heard.push_back("activity"); }
    void midiLearned(int param, int cc) override { heard.push_back("learned " + std::to_string(param) + " " + std::to_string(cc)); }
    void noteOnOff(int note, int on) override { heard.push_back("note " + std::to_string(note) + " " + std::to_string(on)); }
    void midiConfigChanged() override { heard.push_back("config"); }
    std::vector<std::string> heard;
};

using Bytes = std::tuple<int, int, int, int>; // position, then up to three bytes

// Connects a manager to a recording target and listener, with the default controller map as the
// starting point.
class MidiManager : public testing_support::TempFoldersTest
{
protected:
    MidiManager()
    {
        manager.setTarget(&target);
        manager.addMidiManagerListener(&listener);
        // The file does not exist, which gives the default map and channel 0 whatever the machine
        // has stored. The load leaves no "config" entry in the listener's list.
        manager.loadFromFile(juce::File(juce::String(folders.root()) + "/none.prefs"));
    }

    // Runs one block through the manager and returns what is left for the instruments. A byte that
    // a message does not have becomes -1, so a two-byte pressure message differs from a three-byte
    // one ending in 0.
    std::vector<Bytes> filter(const juce::MidiBuffer& in)
    {
        // processMidi takes a modifiable buffer; the copy keeps the caller's block reusable, as
        // the tempo test needs.
        juce::MidiBuffer copy(in);
        manager.processMidi(copy);
        std::vector<Bytes> out;
        for (const juce::MidiMessageMetadata m : manager.getInstrumentMidi())
            out.emplace_back(m.samplePosition, m.data[0], m.numBytes > 1 ? m.data[1] : -1,
                             m.numBytes > 2 ? m.data[2] : -1);
        return out;
    }

    // What the 50 ms timer hands to the message thread.
    void drain()
    {
        // The timer's callback is called by hand, so no test waits for the real interval. It has
        // to come before the delivery, because it is what moves the queued events on.
        manager.timerCallback();
        deliverPendingMessages();
    }

    // Declared before the manager, so target and listener are destroyed after it: the manager is
    // given pointers to both.
    CTarget target;
    CListener listener;
    CMidiManager manager{nullptr};
};

// Of fourteen events ten stay, with their positions unchanged. The mod wheel and the pitch wheel
// also set parameters; controller 7 does not at this stage, although it is mapped.
TEST_F(MidiManager, TheHostsMidiIsFilteredForTheInstruments)
{
    juce::MidiBuffer in;
    in.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100)), 0);
    in.addEvent(juce::MidiMessage::controllerEvent(1, 1, 127), 1);      // mod wheel: kept, and parameter 15
    in.addEvent(juce::MidiMessage::pitchWheel(1, 16383), 2);            // kept, and parameter 16
    in.addEvent(juce::MidiMessage::controllerEvent(1, 64, 127), 3);     // sustain: kept
    in.addEvent(juce::MidiMessage::controllerEvent(1, 7, 90), 4);       // mapped to Level: kept for the slot
    in.addEvent(juce::MidiMessage::controllerEvent(1, 30, 90), 5);      // unmapped: dropped
    in.addEvent(juce::MidiMessage::aftertouchChange(1, 60, 50), 6);     // kept
    in.addEvent(juce::MidiMessage::channelPressureChange(1, 40), 7);    // kept
    in.addEvent(juce::MidiMessage::controllerEvent(1, 121, 0), 8);      // channel mode: kept
    in.addEvent(juce::MidiMessage::programChange(1, 3), 9);             // dropped
    in.addEvent(juce::MidiMessage::midiClock(), 10);                    // dropped
    in.addEvent(juce::MidiMessage::midiStart(), 11);                    // kept
    const juce::uint8 sysex[] = {0xF0, 0x00, 0x20, 0x33, 0xF7};
    in.addEvent(sysex, 5, 12);                                          // to the keyboard mapper only
    in.addEvent(juce::MidiMessage::controllerEvent(1, 123, 0), 13);     // kept
    // The largest pitch wheel value, 16383, is split into two groups of seven bits, which gives
    // 0x7F twice.
    const std::vector<Bytes> expected = {{0, 0x90, 60, 100}, {1, 0xB0, 1, 127},  {2, 0xE0, 0x7F, 0x7F},
                                         {3, 0xB0, 64, 127}, {4, 0xB0, 7, 90},   {6, 0xA0, 60, 50},
                                         {7, 0xD0, 40, -1},  {8, 0xB0, 121, 0},  {11, 0xFA, -1, -1},
                                         {13, 0xB0, 123, 0}};
    EXPECT_EQ(filter(in), expected);
    // No drain comes before this check: these two changes are reported directly from processMidi,
    // on the calling thread. 127 / 127 gives 1.0.
    EXPECT_EQ(target.changes, (std::vector<std::pair<int, float>>{{15, 1.0f}, {16, 1.0f}}));
}

TEST_F(MidiManager, OneChannelSelectedDropsTheOthersAndTheSystemMessages)
{
    // Channels count from 1 here but from 0 in the status byte, so a note-on on channel 3 appears
    // as 0x92.
    manager.setMidiChannel(3);
    juce::MidiBuffer in;
    in.addEvent(juce::MidiMessage::noteOn(3, 60, static_cast<juce::uint8>(100)), 0);
    in.addEvent(juce::MidiMessage::noteOn(4, 62, static_cast<juce::uint8>(100)), 1);
    // A start message carries no channel. It is dropped here, while the test above keeps it with
    // no channel selected.
    in.addEvent(juce::MidiMessage::midiStart(), 2);
    EXPECT_EQ(filter(in), (std::vector<Bytes>{{0, 0x92, 60, 100}}));
}

// What reaches the message thread: notes (an all-notes-off as note -1) and one
// activity per block that had any; buttons and the browse encoder as parameter
// changes; learned controllers.
TEST_F(MidiManager, TheUserInterfaceHearsOfTheBlockOnTheMessageThread)
{
    juce::MidiBuffer in;
    in.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(100)), 0);
    in.addEvent(juce::MidiMessage::noteOff(1, 60), 1);
    in.addEvent(juce::MidiMessage::controllerEvent(1, 123, 0), 2);
    in.addEvent(juce::MidiMessage::controllerEvent(1, 22, 100), 3);  // Snapshot 1: first value ever, a press
    in.addEvent(juce::MidiMessage::controllerEvent(1, 112, 65), 4);  // Filter Browse: one step back
    // The block is processed away from the message thread, so the check after the join shows that
    // button and encoder changes wait for the drain instead of being reported at once.
    std::thread renderThread([&] { filter(in); });
    renderThread.join();
    EXPECT_TRUE(target.changes.empty());
    drain();
    // Five events give one "activity", placed after the notes. The two mapped controllers are
    // missing here because they reach the target and not the listener.
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"note 60 1", "note 60 0", "note -1 0", "activity"}));
    EXPECT_EQ(target.changes, (std::vector<std::pair<int, float>>{{18, 1.0f}, {37, -1.0f}}));
    EXPECT_EQ(target.onMessageThread, (std::vector<bool>{true, true}));
}

// Button presses and releases from a controller's values, including those the
// slots hand back; the browse encoder's steps.
TEST_F(MidiManager, ButtonControllersPressAndReleaseOnTheirValues)
{
    // One controller value and the changes it must cause; an empty list means that the value must
    // pass without effect.
    struct Step
    {
        int cc;
        int value;
        std::vector<std::pair<int, float>> expected;
    };
    // The steps build on each other, since a button compares a value with its last one. For
    // controller 22 the first value is a press even at 0, 30 does nothing, 100 crosses upwards and
    // presses, and 30 crosses downwards and releases. For the encoder on 112, both 1 and 127 step
    // forward, 65 steps back and 2 is ignored.
    const Step steps[] = {
        {22, 0, {{18, 1.0f}}}, {22, 30, {}}, {22, 100, {{18, 1.0f}}}, {22, 30, {{18, 0.0f}}},
        {21, 64, {{35, 1.0f}}}, {21, 0, {}}, // from exactly 64 down: no release
        {112, 1, {{37, 1.0f}}}, {112, 127, {{37, 1.0f}}}, {112, 2, {}}, {112, 65, {{37, -1.0f}}},
        {7, 127, {{0, 1.0f}}}, {30, 127, {}},
    };
    for (const Step& step : steps)
    {
        juce::MidiMessage message = juce::MidiMessage::controllerEvent(1, step.cc, step.value);
        // This is the way back from the slots: controller 7, which processMidi just passes on,
        // sets parameter 0 here, with 127 becoming 1.0.
        manager.processControlEvent(message);
        drain();
        EXPECT_EQ(target.changes, step.expected) << step.cc << " " << step.value;
        // Clears the record but not the manager, whose memory of the last values must carry over
        // to the next step. Both vectors are emptied to keep their indices matched.
        target.changes.clear();
        target.onMessageThread.clear();
    }
}

TEST_F(MidiManager, LearningMapsTheNextControllerAndSaysSo)
{
    // Controller 30 is not in the default map, so its mapping after the block can come from
    // learning alone.
    manager.startLearning(5);
    juce::MidiBuffer in;
    in.addEvent(juce::MidiMessage::controllerEvent(1, 30, 64), 0);
    // Learning ends with the first controller. This one arrives while nothing is being learned and
    // is dropped as unmapped.
    in.addEvent(juce::MidiMessage::controllerEvent(1, 31, 64), 1);
    const std::vector<Bytes> out = filter(in);
    EXPECT_EQ(manager.getCC2Param(5), 30);
    EXPECT_EQ(out, (std::vector<Bytes>{{0, 0xB0, 30, 64}})); // now mapped: kept for the slot
    drain();
    // The learned pair comes before the notice of the changed map, and the block's activity comes
    // last.
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"learned 5 30", "config", "activity"}));
    EXPECT_TRUE(manager.isChanged());
}

TEST_F(MidiManager, AControllerBelongsToOneParameterAndBack)
{
    // The setter takes the controller first and the parameter second, while the getter goes from
    // parameter to controller. Giving 7 to parameter 3 takes it from parameter 0, which then
    // answers -1.
    manager.setCC2Param(7, 3); // CC 7 was Level's
    EXPECT_EQ(manager.getCC2Param(0), -1);
    EXPECT_EQ(manager.getCC2Param(3), 7);
    manager.setCC2Param(-1, 2); // "none" for Filter Resonance
    EXPECT_EQ(manager.getCC2Param(2), -1);
    manager.removeCC2Param(3);
    EXPECT_EQ(manager.getCC2Param(3), -1);
    drain();
    // Three calls edited the map and two notices arrive, so a listener cannot use their number as
    // a count of edits.
    EXPECT_EQ(listener.heard, (std::vector<std::string>{"config", "config"}));
}

TEST_F(MidiManager, OnScreenNotesArePlayedAtTheStartOfTheNextBlock)
{
    // The two velocities differ, 0.1 and 0.9, yet both events come out with velocity 64 below.
    manager.guiNoteOnOff(64, true, 0.1f);
    manager.guiNoteOnOff(64, false, 0.9f);
    manager.guiNoteOnOff(200, true, 1.0f); // not a note
    juce::MidiBuffer in;
    in.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(90)), 5);
    // The queued pair sits at position 0, on before off, ahead of the host's note at 5. The number
    // 200 is above 127 and leaves no event.
    EXPECT_EQ(filter(in), (std::vector<Bytes>{{0, 0x90, 64, 64}, {0, 0x80, 64, 64}, {5, 0x90, 60, 90}}));
    // An empty second block shows that the queue was emptied by the first, so the notes are not
    // played twice.
    EXPECT_TRUE(filter(juce::MidiBuffer()).empty());
}

TEST_F(MidiManager, TheFadeOutBlockHoldsOneAllNotesOff)
{
    juce::MidiBuffer in;
    in.addEvent(juce::MidiMessage::noteOn(1, 60, static_cast<juce::uint8>(90)), 5);
    // Fills the instruments' buffer with a note, so that the replacement has something to remove.
    filter(in);
    manager.replaceWithAllNotesOff();
    std::vector<Bytes> out;
    for (const juce::MidiMessageMetadata m : manager.getInstrumentMidi())
        out.emplace_back(m.samplePosition, m.data[0], m.data[1], m.data[2]);
    // 0x7B is 123, the all-notes-off controller, on channel 1. The note at position 5 is gone.
    EXPECT_EQ(out, (std::vector<Bytes>{{0, 0xB0, 0x7B, 0x00}}));
}

TEST_F(MidiManager, TheRenderThreadSideAllocatesNothing)
{
    if (!testing_support::allocationCountingEnabled())
        GTEST_SKIP() << "no allocation counting in this build";
    // Puts the manager in learning mode, so that taking over a controller is part of what gets
    // measured.
    manager.startLearning(8);
    juce::MidiBuffer in;
    // The controller numbers run from 0 to 127 and then again from 0 to 71, so mapped, unmapped
    // and channel mode controllers all occur.
    for (int i = 0; i < 200; ++i)
        in.addEvent(juce::MidiMessage::controllerEvent(1, i % 128, i % 128), i);
    in.addEvent(juce::MidiMessage::pitchWheel(1, 100), 300);
    // Copied before the measurement, since filling a buffer allocates.
    juce::MidiBuffer copy(in);
    std::size_t allocations = 0;
    std::thread renderThread([&] {
        // Opened inside the thread's function, so starting the thread is not counted.
        testing_support::AllocationScope scope;
        manager.processMidi(copy);
        // JUCE stores a message this short inside the object, so creating it within the scope adds
        // no allocation.
        juce::MidiMessage button = juce::MidiMessage::controllerEvent(1, 22, 127);
        manager.processControlEvent(button);
        // Read while the scope is still open and handed out through the captured variable; the
        // join makes it readable on the test's thread.
        allocations = scope.count();
    });
    renderThread.join();
    EXPECT_EQ(allocations, 0u);
}

// MIDI sends 24 clock messages per quarter note, so each block stands for one quarter. Their
// spacing comes from the real time between the calls, not from the positions in the block.
TEST_F(MidiManager, TheMidiClockGivesATempo)
{
    juce::MidiBuffer quarter;
    for (int i = 0; i < 24; ++i)
        quarter.addEvent(juce::MidiMessage::midiClock(), i);
    // Three blocks have two intervals between them. The block sent after the loop adds the third,
    // and the estimate appears.
    for (int q = 0; q < 3; ++q)
    {
        filter(quarter);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(manager.getEstimatedTempo(), 0.0); // three quarters: not yet
    filter(quarter);
    // Three quarter notes of about 50 ms: about 1200 beats per minute.
    EXPECT_GT(manager.getEstimatedTempo(), 600.0);
    // Reaching 1300 would take quarters of about 46 ms, shorter than the sleeps. The lower bound
    // of 600 allows quarters of up to 100 ms on a busy machine.
    EXPECT_LT(manager.getEstimatedTempo(), 1300.0);
}

// Without a file: the channel is 0 and the default map holds.
TEST_F(MidiManager, TheMappingFileKeepsTheChannelAndTheMapAndFillsInTheDefaults)
{
    // Pairs of parameter and controller, in the order getCC2Param maps them.
    const std::pair<int, int> defaults[] = {{0, 7},   {1, 74},   {2, 71},   {9, 93},   {10, 91},  {11, 73},
                                            {12, 75}, {13, 79},  {14, 72},  {36, 20},  {35, 21},  {18, 22},
                                            {19, 23}, {20, 24},  {21, 25},  {27, 104}, {28, 105}, {29, 106},
                                            {30, 107}, {37, 112}, {38, 113}};
    for (const auto& [param, cc] : defaults)
        EXPECT_EQ(manager.getCC2Param(param), cc) << param;
    EXPECT_EQ(manager.getMidiChannel(), 0);
    // Loading does not count as a change, which is what the save below relies on.
    EXPECT_FALSE(manager.isChanged());

    const juce::File file(juce::String(folders.root()) + "/midi.prefs");
    // With false as the second argument an unchanged map is not written. The later save passes
    // true and writes although nothing was edited since its load.
    manager.saveToFile(file, false);
    EXPECT_FALSE(file.exists()); // nothing changed since the load

    // Of five entries two take effect: controller 30 for parameter 0, and -1 for parameter 9. The
    // others have a parameter number out of range, no controller number, or one that is not
    // numeric.
    file.replaceWithText("<TessmoorMidi channel=\"5\"><CC cc_number=\"30\" param_number=\"0\"/>"
                         "<CC cc_number=\"31\" param_number=\"50\"/><CC param_number=\"1\"/>"
                         "<CC cc_number=\"x7\" param_number=\"2\"/><CC cc_number=\"-1\" param_number=\"9\"/></TessmoorMidi>");
    manager.loadFromFile(file);
    EXPECT_EQ(manager.getMidiChannel(), 5);
    // The file's entry replaces the default 7, while parameters without a usable entry keep their
    // defaults.
    EXPECT_EQ(manager.getCC2Param(0), 30);
    EXPECT_EQ(manager.getCC2Param(1), 74); // entries without a usable number are ignored
    EXPECT_EQ(manager.getCC2Param(2), 71);
    EXPECT_EQ(manager.getCC2Param(9), -1); // explicitly none
    manager.saveToFile(file, true);
    const juce::String text = file.loadFileAsString();
    EXPECT_TRUE(text.contains("channel=\"5\""));
    // The saved entries are ordered by controller, so -1 comes before 30 although parameter 9
    // comes after parameter 0.
    EXPECT_LT(text.indexOf("cc_number=\"-1\" param_number=\"9\" param_name=\"Chorus\""),
              text.indexOf("cc_number=\"30\" param_number=\"0\" param_name=\"Level\""));
    // The entry with the unusable parameter number was not kept in memory, so saving drops it from
    // the file.
    EXPECT_FALSE(text.contains("param_number=\"50\""));
}

} // namespace
