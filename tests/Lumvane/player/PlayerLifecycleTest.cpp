// The player's life: what the host sees of it, the one-time start-up with its
// slots, database and start preset, the deferred saves and the destruction.
#include "PlayerFixture.h"

#include "Lumvane/FindFolder.h"
#include "Lumvane/PlayerFileFrame.h"
#include "Lumvane/presets/BinaryPreset.h"
#include "Lumvane/ui/CSplashScreen.h"

#include <sstream>

namespace player_test {
namespace {

using testing_support::runMessageLoopUntil;

// Returns whole lines, in the order they were printed. The search is pinned to position 0, so a
// line that has the prefix only further along is left out. Trailing blanks stay, which is why the
// expected error lines below end in a space.
std::vector<std::string> linesStartingWith(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> found;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(prefix, 0) == 0)
            found.push_back(line);
    return found;
}

using PlayerLifecycle = PlayerTest;

TEST_F(PlayerLifecycle, TheHostSeesAnInstrumentWith17ParametersAndNoPrograms)
{
    // Created but not prepared, so the last check can still find the player uninitialised.
    create({}, false);
    const AudioFilterBase::FilterInfo& info = player->filterInfo;
    EXPECT_EQ(info.code, 0x516E4276u); // 'QnBv'
    EXPECT_EQ(info.numInputChannels, 0);
    EXPECT_EQ(info.numOutputChannels, 2);
    EXPECT_EQ(info.latencySamples, 0);
    EXPECT_TRUE(info.isSynth);
    EXPECT_TRUE(info.wantsMidiInput);
    EXPECT_FALSE(info.unusedFlag1 || info.unusedFlag2 || info.unusedFlag3);

    EXPECT_EQ(player->getNumParameters(), 17);
    EXPECT_EQ(player->getNumPrograms(), 0);
    EXPECT_EQ(player->getCurrentProgram(), 0);
    EXPECT_EQ(player->getProgramName(0), "");
    // Names do not stop at the 17 parameters the host counts: 26, 34 and 41 have one too. The gap
    // at 17, the index after the last name (42) and a negative index give an empty string.
    const std::pair<int, const char*> names[] = {{0, "Level"},        {4, "LFO Amnt"},    {8, "Param4"},
                                                 {16, "Pitch Wheel"}, {17, ""},           {26, "General tune"},
                                                 {34, "Save Snapshot 8"}, {41, "Octave Shift Dec"}, {42, ""}, {-1, ""}};
    for (const auto& [index, name] : names)
        EXPECT_EQ(player->getParameterName(index), name) << index;
    EXPECT_EQ(player->savePresetBase(true), 0);
    EXPECT_EQ(player->getSnapShot(), 0);
    // Nothing of the above started the instruments.
    EXPECT_FALSE(player->isInitialised());
}

TEST_F(PlayerLifecycle, WithEveryBundleMissingFiveSlotsFailAndTheBlocksAreSilent)
{
    // No bundle is installed beforehand, and the player is created before the capture begins, so
    // the captured text covers prepareToPlay alone.
    create();
    testing::internal::CaptureStdout();
    player->prepareToPlay(44100.0, 512);
    const std::string out = testing::internal::GetCapturedStdout();

    // The comparison takes in the order of the messages as well as their text: one line for each
    // of the slots 0, 1, 2, 3 and 6, which the loop below finds null.
    EXPECT_EQ(linesStartingWith(out, "Error loading "),
              (std::vector<std::string>{"Error loading Ambrel : -43 ", "Error loading Cindral : -43 ",
                                        "Error loading Seltane : -43 ", "Error loading Dastrel : -43 ",
                                        "Error loading zorvane : -43 "}))
        << out;
    EXPECT_TRUE(linesStartingWith(out, "Error loading preset base").empty());
    EXPECT_TRUE(player->isInitialisationComplete());
    for (int id : {0, 1, 2, 3, 6})
        EXPECT_EQ(player->getInstrument(id), nullptr) << id;
    for (int id : {4, 5})
        EXPECT_NE(player->getInstrument(id), nullptr) << id; // the built-in engine always loads
    // Slots 4 and 5 exist, yet neither becomes current. Without a current slot a parameter's text
    // is "0".
    EXPECT_EQ(player->getCurrentInstrument(), nullptr);
    EXPECT_EQ(player->getParameterText(3), "0");

    // The block carries a note, so its silence comes from having no current slot and not from
    // having nothing to play.
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, 1.0f), 0);
    // The tempo is static and outlives a player. Zeroing it first means the 133.0 read after the
    // block must have been published during that block.
    CEngineHost::setEstimatedTempo(0.0);
    render(256, midi);
    EXPECT_EQ(*std::max_element(left.begin(), left.end()), 0.0f);
    EXPECT_EQ(*std::min_element(right.begin(), right.end()), 0.0f);
    EXPECT_EQ(CEngineHost::estimatedTempo(), 133.0); // still published
}

TEST_F(PlayerLifecycle, ABundleThatLoadsNoEngineIsReportedWithItsCode)
{
    // Both files are present, so their codes differ from the -43 of a missing bundle: -5 for this
    // one and -4 for the next.
    testing_support::installBundle(folders, NULL_ENGINE_BUNDLE, "ambrel.plugin");
    testing_support::installBundle(folders, NO_ENTRY_BUNDLE, "dastrel.plugin");
    create();
    testing::internal::CaptureStdout();
    player->prepareToPlay(44100.0, 512);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(linesStartingWith(out, "Error loading Ambrel : ").front(), "Error loading Ambrel : -5 ");
    EXPECT_EQ(linesStartingWith(out, "Error loading Dastrel : ").front(), "Error loading Dastrel : -4 ");
    // The failed slots are gone (the leak checker of the sanitizer build sees to it).
    EXPECT_EQ(player->getInstrument(0), nullptr);
    EXPECT_EQ(player->getInstrument(3), nullptr);
}

TEST_F(PlayerLifecycle, StartUpRunsOnceWhateverTheFirstCallIs)
{
    // Each entry is one way a host may first touch the player. The loop makes that call first and
    // then all three kinds again, so every pass ends with the same calls and differs only in which
    // one triggered the start-up.
    const std::vector<std::pair<std::string, std::function<void(Lumvane&)>>> firstCalls = {
        {"getParameter", [](Lumvane& p) { p.getParameter(0); }},
        {"prepareToPlay", [](Lumvane& p) { p.prepareToPlay(48000.0, 64); }},
        {"createEditor", [](Lumvane& p) { delete p.createEditor(); }},
    };
    for (const auto& [name, first] : firstCalls)
    {
        // Declared before the player so that it is destroyed after it: a started player still
        // writes its files while it is being destroyed.
        TempFolders fresh;
        testing_support::installBundle(fresh, PROBE_BUNDLE, "ambrel.plugin");
        Lumvane lumvane;
        EXPECT_FALSE(lumvane.isInitialised());
        first(lumvane);
        EXPECT_TRUE(lumvane.isInitialisationComplete()) << name;
        lumvane.getParameter(1);
        lumvane.prepareToPlay(44100.0, 512);
        delete lumvane.createEditor();
        // The log is found by the path of the installed bundle, and each pass has its own folder,
        // so the single kCreate counted below belongs to this pass's player.
        CProbeLog* log = testing_support::probeLogOf(testing_support::productFolderOf(fresh) + "/ambrel.plugin");
        ASSERT_NE(log, nullptr) << name;
        EXPECT_EQ(countCalls(*log, EProbeCall::kCreate), 1) << name;
        EXPECT_EQ(lumvane.getCurrentInstrument(), lumvane.getInstrument(0)) << name;
    }
}

TEST_F(PlayerLifecycle, ReadingTuneOrOctaveShiftDoesNotStartTheInstruments)
{
    // Both reads must come before the read of parameter 0, since that one starts the instruments
    // for good. Until then there is no slot to ask, and the answers are the defaults, 0.5 and 0.
    create();
    EXPECT_FLOAT_EQ(player->getParameter(26), 0.5f);
    EXPECT_FLOAT_EQ(player->getParameter(39), 0.0f);
    EXPECT_FALSE(player->isInitialised());
    // Any other read starts them, then answers.
    EXPECT_FLOAT_EQ(player->getParameter(0), 0.0f);
    EXPECT_TRUE(player->isInitialisationComplete());
}

TEST_F(PlayerLifecycle, StartingOffTheMessageThreadShowsNoSplashAndNeverWaitsForIt)
{
    installProbes({0});
    create();
    // The message thread is blocked in join(): a start-up that waited for it
    // would never end.
    std::thread hostThread([&] { player->getParameter(0); });
    hostThread.join();
    EXPECT_TRUE(player->isInitialisationComplete());
    EXPECT_EQ(CSplashScreen::showing(), nullptr);
    EXPECT_EQ(CSplashScreen::fading(), nullptr);
    EXPECT_EQ(player->getCurrentInstrument(), player->getInstrument(0));
}

TEST_F(PlayerLifecycle, ACallOnAnotherThreadDuringStartUpWaitsForItsEnd)
{
    // Either thread may get there first and do the start-up, and the checks hold both ways. The
    // single kCreate at the end shows that the other thread did not start the instruments a second
    // time.
    installProbes({0, 1, 2, 3, 6});
    create();
    std::atomic<bool> prepared{false};
    std::thread hostThread([&] { player->getParameter(0); });
    std::thread otherThread([&] {
        player->prepareToPlay(44100.0, 512);
        // Whoever initialised, every slot exists once prepareToPlay returns.
        prepared = player->isInitialisationComplete() && player->getInstrument(6) != nullptr;
    });
    hostThread.join();
    otherThread.join();
    EXPECT_TRUE(prepared);
    EXPECT_EQ(countCalls(probe(0), EProbeCall::kCreate), 1);
}

// After the preset lists: the preferences' last preset when it exists, else the
// first factory preset of instrument 0 in the result list (sorted by name).
TEST_F(PlayerLifecycle, TheStartPresetIsTheLastPresetElseTheFirstFactoryPresetOfInstrument0)
{
    // The order is chosen to tell the rules apart. F4 comes first by name but belongs to
    // instrument 4; F0b stands before F0a in the list, but "Mike" sorts before "Zulu", so F0a is
    // the fallback.
    const std::vector<SPresetDesc> factory = {
        presetDesc(4, 0, "F4", "Alpha"), presetDesc(0, 1, "F0b", "Zulu"), presetDesc(0, 2, "F0a", "Mike"),
        presetDesc(3, 0, "F3", "Bravo")};
    struct Case
    {
        const char* lastPreset; // null: no "lastpreset" in the preferences
        std::vector<SPresetDesc> factory;
        const char* expected;   // null: no preset
    };
    // In turn: a last preset that exists wins, even on instrument 3; none stored falls back to
    // F0a; an unknown id does the same; and with presets of instruments 4 and 3 only, nothing is
    // selected.
    const Case cases[] = {
        {"F3", factory, "F3"},
        {nullptr, factory, "F0a"},
        {"gone", factory, "F0a"},
        {nullptr, {factory[0], factory[3]}, nullptr},
    };
    installProbes({0, 3});
    for (const Case& c : cases)
    {
        // The preferences are rewritten on every pass and before the player is created, so neither
        // an earlier case nor its player's own saving decides the result.
        juce::XmlElement prefs("TmPrefs");
        if (c.lastPreset != nullptr)
            prefs.createNewChildElement("lastpreset")->setAttribute("presetid", c.lastPreset);
        const juce::MemoryBlock frame = CPlayerFileFrame::writeFrame(prefs);
        ASSERT_TRUE(FindFolder::getPluginPrefFile().replaceWithData(frame.getData(), frame.getSize()));
        const std::string label = c.lastPreset != nullptr ? c.lastPreset : "none";
        create(c.factory);
        player->prepareToPlay(44100.0, 512);
        // The stored id is kept as read, even "gone", which matches no preset.
        EXPECT_EQ(player->mLastPresetId, c.lastPreset != nullptr ? c.lastPreset : "") << label;
        CQPreset* current = player->getCurrentPreset();
        if (c.expected == nullptr)
            EXPECT_EQ(current, nullptr) << label;
        else
        {
            ASSERT_NE(current, nullptr) << label;
            EXPECT_EQ(current->mIds, c.expected) << label;
        }
        stop();
    }
}

TEST_F(PlayerLifecycle, APlayerNeverStartedWritesNothingWhenDestroyed)
{
    create();
    // Asks for a save, which a player that was never started must not carry out on destruction.
    player->midiConfigChanged();
    stop();
    // Looks at the topmost folder, so a folder made without any file in it would fail the test
    // too.
    EXPECT_FALSE(TempFolders::exists(folders.config() + "/Quenvar"));
}

TEST_F(PlayerLifecycle, DestructionWritesTheUserPresetsAndASaveStillWaiting)
{
    start();
    player->getMidiManagerObject().setCC2Param(30, 3);
    player->midiConfigChanged(); // the save waits for the one-second timer
    // The message loop has not run since the request, so the timer cannot have fired: midi.prefs
    // can only come from the destruction.
    stop();
    const std::string folder = folders.config() + "/Quenvar/Brimvale";
    EXPECT_TRUE(TempFolders::readFile(folder + "/midi.prefs").find("cc_number=\"30\" param_number=\"3\"")
                != std::string::npos);
    EXPECT_TRUE(TempFolders::readFile(folder + "/user_presets.prefs").find("<TessmoorUserPresets") != std::string::npos);
}

TEST_F(PlayerLifecycle, AMappingChangeIsWrittenOneSecondLaterOnce)
{
    start();
    const juce::File file = FindFolder::getMidiPrefFile();
    player->getMidiManagerObject().setCC2Param(31, 4); // announced to the player as a configuration change
    // Runs what is already posted, the change announcement included, without waiting out the
    // second, so the file must still be missing.
    testing_support::deliverPendingMessages();
    EXPECT_FALSE(file.existsAsFile());
    // The 3000 ms are an upper limit; the loop ends as soon as the file appears.
    EXPECT_TRUE(runMessageLoopUntil([&] { return file.existsAsFile(); }, 3000));
    EXPECT_TRUE(file.loadFileAsString().contains("cc_number=\"31\" param_number=\"4\""));
    // The timer is one-shot and the mapping is saved: nothing is written again.
    file.deleteFile();
    // The condition is never true, so the loop runs for the full 1300 ms, longer than another
    // one-second timer would need. With the file deleted, a second write would show as a new file.
    runMessageLoopUntil([] { return false; }, 1300);
    EXPECT_FALSE(file.existsAsFile());
}

TEST_F(PlayerLifecycle, FolderAndFileNamesOfThePlayer)
{
    const juce::File folder(juce::String(folders.config()) + "/Quenvar/Brimvale");
    // Has to be checked before the array below is built, because calling the getters is what makes
    // the folder.
    ASSERT_FALSE(folder.exists());
    const std::pair<juce::File, const char*> files[] = {
        {FindFolder::getPluginPrefFile(), "plugin_demo.prefs"},   {FindFolder::getPluginPrefPresetFile(), "preferred.prefs"},
        {FindFolder::getSnapshotsFile(), "snap.prefs"},           {FindFolder::getUserPresetFile(), "user_presets.prefs"},
        {FindFolder::getMidiPrefFile(), "midi.prefs"},
    };
    for (const auto& [file, name] : files)
        EXPECT_EQ(file, folder.getChildFile(name)) << name;
    EXPECT_TRUE(folder.isDirectory()); // made on the first request
}

TEST_F(PlayerLifecycle, UserPresetsAreReadAtStartAndWrittenAsXmlText)
{
    // Written before start(), since the list is read during start-up. It is plain XML text, unlike
    // the preferences, which are wrapped in a player file frame.
    folders.writeFile("config/Quenvar/Brimvale/user_presets.prefs",
                      presetList({presetDesc(4, 0, "U1", "Mine")}, true)->toString().toStdString());
    start();
    CQPreset* mine = preset("U1");
    ASSERT_NE(mine, nullptr);
    EXPECT_TRUE(mine->mIsUser);
    player->saveUserPresets();
    const std::string text = TempFolders::readFile(folders.config() + "/Quenvar/Brimvale/user_presets.prefs");
    // Compares the start of the text exactly: no frame before the XML header, CRLF line ends, one
    // blank line after the header and a two-space indent.
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<TessmoorUserPresets>\r\n  <Preset>", 0), 0u)
        << text;
    // A damaged file loads nothing and the player still starts.
    stop();
    // The player must be stopped before this write: its destruction saves the user presets and
    // would replace the damaged text with a good list. Both elements are left unclosed, so the
    // text is not well-formed XML.
    folders.writeFile("config/Quenvar/Brimvale/user_presets.prefs", "<TessmoorUserPresets><Preset>");
    start();
    EXPECT_EQ(preset("U1"), nullptr);
    EXPECT_TRUE(player->isInitialisationComplete());
}

TEST_F(PlayerLifecycle, TheBuiltInFactoryListIsAPlayerFileFrameOfAPresetList)
{
    // Reads the embedded data with the same frame reader the player's files use, and checks the
    // root tag of the XML inside it.
    const auto list = CPlayerFileFrame::readFrame(BinaryPreset::factory_presets,
                                                  static_cast<std::size_t>(BinaryPreset::factory_presetsSize));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getTagName(), "PresetList");
    start();
    EXPECT_EQ(player->loadPresetBase(), 0);
}

} // namespace
} // namespace player_test
