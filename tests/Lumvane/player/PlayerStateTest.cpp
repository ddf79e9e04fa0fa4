// The state element, the host chunk that carries it, and the snapshots that
// store it: what is written, what a restore applies and in which slot, what is
// refused, the editor's pads and the snapshot file.
#include "PlayerFilesSupport.h"

#include "Lumvane/instruments/QuenvarInstrument.h"

#include <climits>

namespace player_test {
namespace {

using testing_support::deliverPendingMessages;
using testing_support::runMessageLoopUntil;

// The zlib stream of `content`, at the default level.
juce::MemoryBlock compressed(const std::string& content)
{
    // The compressor writes into this buffer and is scoped more tightly than it, so the stream is
    // finished and closed before the bytes are copied out.
    juce::MemoryOutputStream out;
    {
        // Level -1 is zlib's default, and window bits of 0 keep the zlib wrapper rather than raw
        // deflate or gzip.
        juce::GZIPCompressorOutputStream zip(out, -1, 0);
        zip.write(content.data(), content.size());
        zip.flush();
    }
    return out.getMemoryBlock();
}

// Takes the frame as it comes, valid or not, so a test can pair a good header with a bad frame or
// the reverse. The header needs four bytes and no terminator; the NUL of a string literal is not
// copied.
juce::MemoryBlock withHeader(const char header[4], const juce::MemoryBlock& frame)
{
    juce::MemoryBlock chunk(header, 4);
    chunk.append(frame.getData(), frame.getSize());
    return chunk;
}

// Builds a state by hand instead of asking the player for one. Values go in as the given text,
// unparsed, so a test can hold out-of-range numbers or words; an empty preset name leaves the
// attribute out altogether.
juce::XmlElement stateElement(const std::string& preset, std::initializer_list<std::pair<const char*, const char*>> attributes)
{
    juce::XmlElement state("TessmoorChunk");
    if (!preset.empty())
        state.setAttribute("preset_identifier", juce::String(preset));
    for (const auto& [name, value] : attributes)
        state.setAttribute(name, value);
    return state;
}

// Two presets share instrument 0 and a third sits on instrument 3, so the tests can tell a restore
// within the current slot from one that needs a switch of slots.
class PlayerState : public PlayerTest
{
protected:
    // Instrument 0's "A1" (current, handed over) and "A2", instrument 3's "D1".
    void startOnTwoInstruments()
    {
        installProbes({0, 3});
        start({distinctPreset(0, 1, "A1"), distinctPreset(0, 2, "A2"), distinctPreset(3, 1, "D1")});
        ASSERT_EQ(player->getCurrentPreset(), preset("A1"));
        // The start preset goes through a hand-over too; without these blocks a test would begin
        // with a switch still pending and its isSwitching() checks would mean nothing.
        renderHandOver();
    }

    // The first block fades the outgoing slot out, the second fades the incoming one in. Until the
    // host renders, getCurrentInstrument() still answers the outgoing slot, so tests call this
    // before they read values through the player.
    void renderHandOver()
    {
        render(64);
        render(64);
    }

    // The pads lit and darkened since the last call: (GUI id, value).
    std::vector<std::pair<int, float>> padChanges(CRecordingEditor& editor)
    {
        // Pad ids are 18 plus the slot: slot 2 is 20, slot 7 is 25. Reading takes the recorded
        // updates away, so a call whose result is dropped serves as a reset. The order is kept,
        // which lets a test demand that the old pad goes dark before the new one lights.
        std::vector<std::pair<int, float>> pads;
        for (const CRecordingEditor::Gui& g : editor.takeGui())
            if (g.id >= 18 && g.id <= 25)
                pads.emplace_back(g.id, g.value);
        return pads;
    }
};

TEST_F(PlayerState, TheChunkIsTheHeaderThenOneFrameOfTheStateElement)
{
    // Before start-up there is no chunk: the block keeps what it held.
    installProbes({0});
    // create() stops short of start-up, which prepareToPlay() performs below; the gap between the
    // two is what the first check needs.
    create({distinctPreset(0, 1, "A1")});
    juce::MemoryBlock untouched("xyz", 3);
    player->getStateInformation(untouched);
    EXPECT_EQ(untouched.toString(), "xyz");

    player->prepareToPlay(44100.0, 512);
    // As a float, 0.3 is slightly more than 0.3, which is why the text further down reads
    // 0.300000012.
    player->setParameter(3, 0.3f);
    juce::MemoryBlock chunk;
    player->getStateInformation(chunk);
    // Six bytes are four of header and the first two of the zlib stream; the assertion guards the
    // pointer range built from them.
    ASSERT_GT(chunk.getSize(), 6u);
    const auto* bytes = static_cast<const unsigned char*>(chunk.getData());
    // 0x78 0x9C is how a zlib stream at the default level begins, so the compressed frame follows
    // the header with no length field or padding between them.
    EXPECT_EQ(std::vector<int>(bytes, bytes + 6), (std::vector<int>{0xAF, 0xBB, 0xC8, 0x01, 0x78, 0x9C}));

    // The frame: magic, one line of XML, one NUL, nothing after.
    const std::string content = inflate(bytes + 4, chunk.getSize() - 4);
    // Four bytes of magic and the closing NUL make five; anything not longer than that has no XML,
    // and the subtraction below relies on it.
    ASSERT_GT(content.size(), 5u);
    EXPECT_EQ(content.substr(0, 4), std::string("\x13\x58\x62\x45", 4));
    // The first NUL found is also the last byte, which proves both that there is one and that
    // nothing follows it.
    EXPECT_EQ(content.find('\0'), content.size() - 1);
    // Drops the magic at the front and the NUL at the end: content of 105 bytes leaves 100 of
    // text.
    const std::string text = content.substr(4, content.size() - 5);
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
    // rfind() with position 0 can match at the start alone, so this is a prefix test.
    EXPECT_EQ(text.rfind("<TessmoorChunk preset_identifier=\"A1\" 0=\"0\" 1=\"0\" 2=\"0\" 3=\"0.300000012\"", 0), 0u) << text;

    const auto state = juce::parseXML(juce::String::fromUTF8(text.c_str()));
    ASSERT_NE(state, nullptr);
    std::vector<std::string> order = {"preset_identifier"};
    for (int i = 0; i < 17; ++i)
        order.push_back(std::to_string(i));
    for (const char* name : {"tune", "preset_range", "preset_polyphony", "preset_polymode", "preset_step", "preset_sync"})
        order.push_back(name);
    // The vectors are compared in order, so moving an attribute in the written state fails here
    // even if its name and value stay right.
    EXPECT_EQ(attributeNames(*state), order);
    EXPECT_EQ(state->getNumChildElements(), 0);
    EXPECT_EQ(state->getStringAttribute("tune"), "0.5");
    // Performance types 1, 3, 2, 4, 5 as the probe engine answers them.
    const std::pair<const char*, const char*> performance[] = {
        {"preset_range", "10"}, {"preset_polyphony", "30"}, {"preset_polymode", "20"}, {"preset_step", "40"}, {"preset_sync", "50"}};
    // The probe answers ten times the type, so a swapped pair shows: polyphony is type 3 and must
    // read 30, polymode is type 2 and must read 20.
    for (const auto& [name, value] : performance)
        EXPECT_EQ(state->getStringAttribute(name), value) << name;
}

TEST_F(PlayerState, WithoutACurrentPresetTheStateHoldsTheTuneAndPerformanceOnlyAndRestoresNothing)
{
    installProbes({0});
    start({distinctPreset(3, 1, "D1")}); // no preset of instrument 0: none is current
    ASSERT_EQ(player->getCurrentPreset(), nullptr);
    const auto state = stateOf(*player);
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(attributeNames(*state), (std::vector<std::string>{"tune", "preset_range", "preset_polyphony",
                                                               "preset_polymode", "preset_step", "preset_sync"}));
    // 0.9 differs from the tune in force, so a restore that applied the tune before it looked for
    // the preset would show up in parameter 26.
    state->setAttribute("tune", 0.9);
    EXPECT_FALSE(player->setXmlState(*state));
    EXPECT_FLOAT_EQ(player->getParameter(26), 0.5f);
}

// Restoring the current preset's state applies the values without a switch;
// negative values and performance values below -9 count as absent.
TEST_F(PlayerState, ARestoreAppliesTheValuesItHoldsAndLeavesTheRest)
{
    startOnTwoInstruments();
    struct Case
    {
        const char* macro3;     // attribute "3"; null: missing
        float expected3;
        const char* range;      // attribute "preset_range"; null: missing
        int expectedRange;
    };
    // Macro values are capped at 1, so 7.5 and the overflowing 1e9999 both give 1. Performance
    // values lose their fraction towards zero: 2.7 becomes 2 and -2.7 becomes -2. -9 is still
    // taken while -9.5 leaves the 10 in place, and "abc" counts as present and reads as 0.
    const Case cases[] = {
        {"-0.5", 0.25f, "-9", -9},  {"0", 0.0f, "-9.5", 10},    {"0.75", 0.75f, "2.7", 2},
        {"7.5", 1.0f, "-2.7", -2},  {"1e9999", 1.0f, nullptr, 10}, {nullptr, 0.25f, "abc", 0},
    };
    CProbeLog& log = probe(0);
    for (const Case& c : cases)
    {
        // Both values are put back before the restore, so "absent" has a known result, 0.25 and
        // 10, whatever the previous case left behind.
        player->setParameter(3, 0.25f);
        log.perfValue[1] = 10;
        log.clearCalls();
        // The tune is valid in all the cases; finding it applied shows that one absent value does
        // not stop the rest of the state.
        juce::XmlElement state = stateElement("A1", {{"tune", "0.625"}});
        if (c.macro3 != nullptr)
            state.setAttribute("3", c.macro3);
        if (c.range != nullptr)
            state.setAttribute("preset_range", c.range);
        restoreState(*player, chunkOf(state));
        const std::string label = std::string(c.macro3 ? c.macro3 : "-") + " / " + (c.range ? c.range : "-");
        EXPECT_FLOAT_EQ(player->getParameter(3), c.expected3) << label;
        EXPECT_EQ(log.perfValue[1], c.expectedRange) << label;
        EXPECT_FLOAT_EQ(player->getParameter(26), 0.625f) << label;
        // The state names the preset that is already current, so the engine must not be told to
        // load it again.
        EXPECT_EQ(countCalls(log, EProbeCall::kSetPreset), 0) << label;
        EXPECT_FALSE(player->isSwitching()) << label;
    }
}

TEST_F(PlayerState, AStateOfAnUnknownPresetOrAnotherElementChangesNothing)
{
    startOnTwoInstruments();
    player->setParameter(3, 0.25f);
    // All three values differ from those in force, so a partly applied state cannot pass
    // unnoticed.
    const juce::XmlElement unknown = stateElement("gone", {{"3", "0.9"}, {"tune", "0.9"}, {"preset_range", "3"}});
    juce::XmlElement otherTag = stateElement("A2", {{"3", "0.9"}, {"tune", "0.9"}});
    // Differs from the expected tag in letter case alone: the tag has to match exactly.
    otherTag.setTagName("tessmoorchunk");
    juce::XmlElement withChild("TmPrefs");
    // The parent takes ownership of the child, hence the copy on the heap. A state nested in
    // another element is not searched for.
    withChild.addChildElement(new juce::XmlElement(stateElement("A2", {{"3", "0.9"}})));
    for (const juce::XmlElement* state : std::initializer_list<const juce::XmlElement*>{&unknown, &otherTag, &withChild})
    {
        // setXmlState() reports the refusal; the chunk route below returns nothing, so there the
        // unchanged player is the evidence.
        EXPECT_FALSE(player->setXmlState(*state)) << state->getTagName();
        restoreState(*player, chunkOf(*state));
        EXPECT_EQ(player->getCurrentPreset(), preset("A1")) << state->getTagName();
        EXPECT_FLOAT_EQ(player->getParameter(3), 0.25f) << state->getTagName();
        EXPECT_FLOAT_EQ(player->getParameter(26), 0.5f) << state->getTagName();
        EXPECT_EQ(probe(0).perfValue[1], 10) << state->getTagName();
    }
}

TEST_F(PlayerState, ChunksThatAreNotAStateAreIgnored)
{
    const juce::XmlElement state = stateElement("A2", {{"3", "0.9"}, {"tune", "0.9"}});
    // Written in the same form as the frame's own text, one line without an XML header, so the
    // hand-built chunks differ from a good one just where intended.
    const std::string text = juce::String(state.toString(juce::XmlElement::TextFormat().singleLine().withoutHeader()))
                                 .toStdString();
    // Accepting this state would move the preset from A1 to A2 and the tune from 0.5 to 0.9, the
    // two things checked after the bad chunks.
    const juce::MemoryBlock good = chunkOf(state);

    // Before start-up even a good chunk is lost.
    installProbes({0, 3});
    create({distinctPreset(0, 1, "A1"), distinctPreset(0, 2, "A2")});
    // The chunk is dropped, not kept for later: after start-up the current preset is still A1.
    restoreState(*player, good);
    EXPECT_FALSE(player->isInitialised());
    player->prepareToPlay(44100.0, 512);
    ASSERT_EQ(player->getCurrentPreset(), preset("A1"));

    // The chunks fail at successive layers: length, header, magic, compression and XML. The wrong
    // header and the wrong magic are off by one in their last byte, so all four bytes have to be
    // compared.
    const std::pair<const char*, juce::MemoryBlock> chunks[] = {
        {"empty", juce::MemoryBlock()},
        {"the header only", juce::MemoryBlock("\xAF\xBB\xC8\x01", 4)},
        {"another header", withHeader("\xAF\xBB\xC8\x02", CPlayerFileFrame::writeFrame(state))},
        {"another magic", withHeader("\xAF\xBB\xC8\x01", compressed(std::string("\x13\x58\x62\x44", 4) + text + '\0'))},
        {"not compressed", withHeader("\xAF\xBB\xC8\x01", juce::MemoryBlock(text.data(), text.size()))},
        {"truncated", juce::MemoryBlock(good.getData(), good.getSize() / 2)},
        {"not XML", withHeader("\xAF\xBB\xC8\x01", compressed(std::string("\x13\x58\x62\x45", 4) + "<Tessmoor" + '\0'))},
    };
    for (const auto& [name, chunk] : chunks)
    {
        restoreState(*player, chunk);
        EXPECT_EQ(player->getCurrentPreset(), preset("A1")) << name;
        EXPECT_FLOAT_EQ(player->getParameter(26), 0.5f) << name;
    }
    // A null pointer with a size that claims data must be refused before anything is read.
    player->setStateInformation(nullptr, 100);
    // The good chunk works after all the refusals, so they came from the content and left the
    // player able to restore.
    restoreState(*player, good);
    EXPECT_EQ(player->getCurrentPreset(), preset("A2"));
    EXPECT_FLOAT_EQ(player->getParameter(3), 0.9f);
}

// A state of another instrument's preset: while the switch waits for the render
// thread, the values, the tune and the performance values go to the incoming
// slot; the outgoing slot keeps its own.
TEST_F(PlayerState, AStateOnAnotherInstrumentFillsTheIncomingSlot)
{
    startOnTwoInstruments();
    CProbeLog& outgoing = probe(0);
    CProbeLog& incoming = probe(3);
    // Engine parameter 203 carries macro 3 on both probes, so a value sent to the wrong slot would
    // land under the same index there.
    const float outgoingValue = outgoing.parameters[203];
    restoreState(*player, chunkOf(stateElement("D1", {{"3", "0.6"}, {"tune", "0.7"}, {"preset_range", "5"},
                                                       {"preset_polyphony", "7"}, {"preset_sync", "-1"}})));
    // No block has been rendered since the restore, so the checks down to the hand-over see the
    // switch while it waits.
    ASSERT_TRUE(player->isSwitching());
    EXPECT_EQ(player->getCurrentPreset(), preset("D1"));
    EXPECT_FLOAT_EQ(incoming.parameters[203], 0.6f);
    EXPECT_FLOAT_EQ(outgoing.parameters[203], outgoingValue);
    EXPECT_EQ(incoming.perfValue[1], 5);
    EXPECT_EQ(incoming.perfValue[3], 7);
    // -1 is negative but above the -9 limit for performance values, so it is passed on; a macro
    // value of -1 would be skipped.
    EXPECT_EQ(incoming.perfValue[5], -1);
    EXPECT_EQ(outgoing.perfValue[1], 10);
    // Kept as the engine's raw value and later compared with itself, so the test does not depend
    // on how a tune maps to the engine's range.
    const float restoredTune = incoming.parameters[117]; // instrument 3's tune parameter

    renderHandOver();
    EXPECT_EQ(player->getCurrentInstrument(), player->getInstrument(3));
    EXPECT_FLOAT_EQ(player->getParameter(3), 0.6f);
    // The incoming slot had tune 0.7 already: setting it again changes nothing,
    // setting 0.5 does.
    player->setParameter(26, 0.7f);
    EXPECT_FLOAT_EQ(incoming.parameters[117], restoredTune);
    player->setParameter(26, 0.5f);
    EXPECT_NE(incoming.parameters[117], restoredTune);
}

TEST_F(PlayerState, ASaveRestoresItsPresetValuesTuneAndPerformance)
{
    startOnTwoInstruments();
    player->setPreset(preset("D1"));
    renderHandOver();
    // Runs from 0.05 to 0.85 in equal steps, so the seventeen values are distinct and in range,
    // and a mixed-up index shows.
    for (int i = 0; i < 17; ++i)
        player->setParameter(i, 0.05f * static_cast<float>(i + 1));
    player->setParameter(26, 0.375f);
    // Gives 2 to 6, none of which is a value the probe starts with (10 to 50).
    for (int type = 1; type <= 5; ++type)
        player->setPerfParValue(type, type + 1);
    juce::MemoryBlock saved;
    player->getStateInformation(saved);

    // Moves to the other instrument and another tune, so the restore has to switch slots and
    // cannot pass on values left in place.
    player->setPreset(preset("A2"));
    renderHandOver();
    player->setParameter(26, 0.5f);
    restoreState(*player, saved);
    renderHandOver();
    EXPECT_EQ(player->getCurrentPreset(), preset("D1"));
    for (int i = 0; i < 17; ++i)
        EXPECT_FLOAT_EQ(player->getParameter(i), 0.05f * static_cast<float>(i + 1)) << i;
    EXPECT_FLOAT_EQ(player->getParameter(26), 0.375f);
    for (int type = 1; type <= 5; ++type)
        EXPECT_EQ(player->getPerfParValue(type), type + 1) << type;
    // And the state reads back as it was saved.
    juce::MemoryBlock again;
    player->getStateInformation(again);
    // Compares the compressed bytes, so the attribute order and the text of the numbers must
    // survive the round trip as well as the values.
    EXPECT_EQ(again, saved);
}

// Performance values are bounded by the engine: the built-in one keeps its voice
// count and bend range within its tables.
TEST_F(PlayerState, TheBuiltInEngineBoundsThePerformanceValuesOfAState)
{
    // No probes are installed here, so the slot runs the built-in engine.
    start({presetDesc(4, 0, "V1")});
    player->setPreset(preset("V1"));
    renderHandOver();
    // 1e300 does not fit an int, and converting it directly is undefined in C++; it has to be
    // bounded first. The results, 11 and 9, are the upper ends.
    restoreState(*player, chunkOf(stateElement("V1", {{"preset_range", "1e300"}, {"preset_polyphony", "99999"}})));
    renderHandOver();
    EXPECT_EQ(player->getPerfParValue(1), 11);
    EXPECT_EQ(player->getPerfParValue(3), 9);
    // Both lie above the -9 limit, so they count as present and reach the engine, which raises
    // them to 0.
    restoreState(*player, chunkOf(stateElement("V1", {{"preset_range", "-8"}, {"preset_polyphony", "-5"}})));
    EXPECT_EQ(player->getPerfParValue(1), 0);
    EXPECT_EQ(player->getPerfParValue(3), 0);
}

// ---- snapshots ------------------------------------------------------------------------

TEST_F(PlayerState, ARecallRunsOnceUntilTheValuesChangeAndThePadsFollow)
{
    startOnTwoInstruments();
    CRecordingEditor editor(player.get());
    // The editor lives on this test's stack, so the pointer is cleared at the end, before the
    // editor is destroyed.
    player->activeEditor = &editor;

    player->setParameter(3, 0.4f);
    // false carries the request out at once; true would post it to the message thread.
    player->saveSnapShot(2, false);
    EXPECT_EQ(padChanges(editor), (std::vector<std::pair<int, float>>{{20, 1.0f}}));
    player->saveSnapShot(5, false);
    // Saving to slot 5 moves the light: pad 20 goes dark first, then pad 23 lights.
    EXPECT_EQ(padChanges(editor), (std::vector<std::pair<int, float>>{{20, 0.0f}, {23, 1.0f}}));

    // A save does not count as a recall: recalling 2 runs.
    player->setParameter(3, 0.9f);
    player->recallSnapShot(2, false);
    EXPECT_FLOAT_EQ(player->getParameter(3), 0.4f);
    EXPECT_EQ(player->getRecalledSnap(), 2);
    EXPECT_EQ(padChanges(editor), (std::vector<std::pair<int, float>>{{23, 0.0f}, {20, 1.0f}}));

    // Again: nothing happens (the engine's value, changed behind the player's back, stays).
    probe(0).parameters[203] = 0.8f;
    player->recallSnapShot(2, false);
    EXPECT_FLOAT_EQ(player->getParameter(3), 0.8f);

    // A knob moved: the recall restores the values again.
    player->setParameter(3, 0.9f);
    // Moving a knob through the player forgets the recalled slot, which is what lets the same
    // recall run a second time.
    EXPECT_EQ(player->getRecalledSnap(), -1);
    player->recallSnapShot(2, false);
    EXPECT_FLOAT_EQ(player->getParameter(3), 0.4f);

    // A preset switch darkens the pad.
    padChanges(editor);
    player->setPreset(preset("A2"));
    EXPECT_EQ(padChanges(editor), (std::vector<std::pair<int, float>>{{20, 0.0f}}));
    EXPECT_EQ(player->getCurrentSnap(), -1);
    player->activeEditor = nullptr;
}

TEST_F(PlayerState, ARecallSwitchesToItsPresetAndRestoresEverything)
{
    startOnTwoInstruments();
    player->setPreset(preset("D1"));
    renderHandOver();
    player->setParameter(1, 0.3f);
    player->setParameter(26, 0.75f);
    player->setPerfParValue(1, 4);
    player->saveSnapShot(0, false);

    player->setPreset(preset("A1"));
    renderHandOver();
    player->setParameter(26, 0.5f);
    CRecordingEditor editor(player.get());
    player->activeEditor = &editor;
    // From the host's automation thread: posted, carried out on the message thread.
    std::thread automation([&] { player->setParameter(18, 1.0f); });
    automation.join();
    // The automation thread has finished, yet the preset is unchanged: the request waits in the
    // message queue until this thread delivers it.
    EXPECT_EQ(player->getCurrentPreset(), preset("A1"));
    deliverPendingMessages();
    EXPECT_EQ(player->getCurrentPreset(), preset("D1"));
    renderHandOver();
    EXPECT_FLOAT_EQ(player->getParameter(1), 0.3f);
    EXPECT_FLOAT_EQ(player->getParameter(26), 0.75f);
    EXPECT_EQ(player->getPerfParValue(1), 4);
    // Pad 18 is lit once and no pad is darkened, although the recall went through a preset switch.
    EXPECT_EQ(padChanges(editor), (std::vector<std::pair<int, float>>{{18, 1.0f}}));
    player->activeEditor = nullptr;
}

TEST_F(PlayerState, TheSnapshotFileFollowsOneSecondAfterTheLastSave)
{
    startOnTwoInstruments();
    const juce::File file = FindFolder::getSnapshotsFile();
    player->setParameter(3, 0.125f);
    // Slot 7 is saved before slot 0, while the file is expected to list 0 first: the order is by
    // slot, not by time of saving.
    player->saveSnapShot(7, false);
    player->setPreset(preset("D1"));
    renderHandOver();
    player->saveSnapShot(0, false);
    EXPECT_FALSE(file.existsAsFile());
    EXPECT_TRUE(player->isTimerRunning());
    // The limit of three seconds leaves slack over the one-second delay on a slow machine.
    ASSERT_TRUE(runMessageLoopUntil([&] { return file.existsAsFile(); }, 3000));

    const auto snapshots = readFrameFile(file);
    ASSERT_NE(snapshots, nullptr);
    EXPECT_EQ(snapshots->getTagName(), "TmSnapshotPresets");
    // Two children for two saved slots: empty slots leave no placeholder in the file.
    ASSERT_EQ(childTags(*snapshots), (std::vector<std::string>{"TessmoorChunk", "TessmoorChunk"}));
    const juce::XmlElement* first = snapshots->getChildElement(0);
    const juce::XmlElement* last = snapshots->getChildElement(1);
    EXPECT_EQ(first->getStringAttribute("num"), "0");
    EXPECT_EQ(first->getStringAttribute("preset_identifier"), "D1");
    EXPECT_EQ(last->getStringAttribute("num"), "7");
    EXPECT_EQ(last->getStringAttribute("3"), "0.125");
    EXPECT_EQ(attributeNames(*last).back(), "num");
    // false makes the order of attributes count, so the stored copy and the file must agree in
    // that too, with "num" included.
    EXPECT_TRUE(last->isEquivalentTo(player->getStoredSnapShot(7), false));
}

// At start-up: the preferences' snapshots, then the snapshot file's, slot by slot;
// a number that is not a slot is ignored, the later of two equal numbers wins.
TEST_F(PlayerState, SnapshotsFromThePreferencesAreOverriddenByTheSnapshotFile)
{
    // Returns an element on the heap because addChildElement() takes ownership of it.
    const auto chunk = [](const char* num, const char* value) {
        auto* state = new juce::XmlElement(stateElement("A1", {{"3", value}}));
        state->setAttribute("num", num);
        return state;
    };
    juce::XmlElement prefs("TmPrefs");
    prefs.addChildElement(chunk("1", "0.1"));
    prefs.addChildElement(chunk("2", "0.2"));
    writeFrameFile(FindFolder::getPluginPrefFile(), prefs);
    juce::XmlElement snapshots("TmSnapshotPresets");
    // Slot 2 goes from 0.2 in the preferences to 0.3 and then 0.4. Plain integer parsing would
    // turn "abc" into 0, so the check that slot 0 stays empty shows that such text is refused.
    for (const auto& [num, value] : {std::pair{"2", "0.3"}, {"2", "0.4"}, {"9", "0.5"}, {"-1", "0.5"}, {"abc", "0.5"}, {"", "0.5"}})
        snapshots.addChildElement(chunk(num, value));
    // Slot 3 is a valid number, but the tag is not that of a state, so the slot must stay empty.
    snapshots.createNewChildElement("Other")->setAttribute("num", 3);
    writeFrameFile(FindFolder::getSnapshotsFile(), snapshots);

    installProbes({0});
    start({distinctPreset(0, 1, "A1")});
    // Slot 1 appears in the preferences alone and survives: the snapshot file overrides single
    // slots and does not replace the whole set.
    ASSERT_NE(player->getStoredSnapShot(1), nullptr);
    EXPECT_EQ(player->getStoredSnapShot(1)->getStringAttribute("3"), "0.1");
    ASSERT_NE(player->getStoredSnapShot(2), nullptr);
    EXPECT_EQ(player->getStoredSnapShot(2)->getStringAttribute("3"), "0.4");
    for (int n : {0, 3, 4, 5, 6, 7})
        EXPECT_EQ(player->getStoredSnapShot(n), nullptr) << n;
    player->recallSnapShot(2, false);
    EXPECT_FLOAT_EQ(player->getParameter(3), 0.4f);

    // A damaged snapshot file leaves the slots empty.
    stop();
    // The preferences have to go too, or their snapshots would fill slots 1 and 2 and hide the
    // effect of the damaged file.
    FindFolder::getPluginPrefFile().deleteFile();
    ASSERT_TRUE(FindFolder::getSnapshotsFile().replaceWithText("not a frame"));
    start({distinctPreset(0, 1, "A1")});
    for (int n = 0; n < 8; ++n)
        EXPECT_EQ(player->getStoredSnapShot(n), nullptr) << n;
}

// Slot numbers outside 0..7 and requests before start-up do nothing; a host's
// save before start-up does not overwrite the snapshot file.
TEST_F(PlayerState, SnapshotRequestsOutsideTheSlotsOrBeforeStartUpDoNothing)
{
    juce::XmlElement snapshots("TmSnapshotPresets");
    snapshots.addChildElement(new juce::XmlElement(stateElement("A1", {{"num", "3"}})));
    writeFrameFile(FindFolder::getSnapshotsFile(), snapshots);
    const std::string before = TempFolders::readFile(FindFolder::getSnapshotsFile().getFullPathName().toStdString());

    installProbes({0});
    create({distinctPreset(0, 1, "A1")});
    player->setParameter(27, 1.0f); // save snapshot 1, posted
    // Delivered before prepareToPlay(), so the posted save runs into a player that has not
    // started; afterwards it would be an ordinary save to slot 0.
    deliverPendingMessages();
    player->prepareToPlay(44100.0, 512);
    EXPECT_EQ(player->getStoredSnapShot(0), nullptr);
    EXPECT_NE(player->getStoredSnapShot(3), nullptr);

    // -1 and 8 lie just beyond the two ends. INT_MIN and INT_MAX catch a range check made after an
    // offset is added, which could overflow.
    for (const int n : {-1, 8, INT_MIN, INT_MAX})
        for (const bool posted : {false, true})
        {
            player->saveSnapShot(n, posted);
            player->recallSnapShot(n, posted);
        }
    deliverPendingMessages();
    // A save writes the file a second later, so the comparison below would pass too early if a
    // timer were still running.
    EXPECT_FALSE(player->isTimerRunning());
    EXPECT_EQ(TempFolders::readFile(FindFolder::getSnapshotsFile().getFullPathName().toStdString()), before);
    EXPECT_EQ(player->getCurrentSnap(), -1);
}

TEST_F(PlayerState, ASnapshotOfADeletedPresetRecallsNothing)
{
    // The user presets are read from disk, so the list has to be in place before the player
    // starts.
    folders.writeFile("config/Quenvar/Brimvale/user_presets.prefs",
                      presetList({distinctPreset(0, 3, "U1", "Mine")}, true)->toString().toStdString());
    startOnTwoInstruments();
    player->setPreset(preset("U1"));
    player->saveSnapShot(4, false);
    player->deletePreset(); // selects a neighbour
    ASSERT_EQ(preset("U1"), nullptr);
    // Whichever neighbour was chosen is taken as the reference, so the test does not depend on the
    // rule for choosing it.
    CQPreset* current = player->getCurrentPreset();
    ASSERT_NE(current, nullptr);
    player->recallSnapShot(4, false);
    EXPECT_EQ(player->getCurrentPreset(), current);
    // The failed recall is not recorded as the recalled slot, so it does not count as having been
    // carried out.
    EXPECT_EQ(player->getRecalledSnap(), -1);
}

} // namespace
} // namespace player_test
