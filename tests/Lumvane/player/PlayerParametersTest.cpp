// The player parameters: what every get and set does, what the editor and the
// host are told, and the operations on the current slot's engine parameters.
#include "PlayerFixture.h"

#include "common/AllocCounter.h"

namespace player_test {
namespace {

using testing_support::deliverPendingMessages;
using testing_support::runMessageLoopUntil;

// Instrument 3's default mapping: Filter Cutoff (1) on engine parameter 25, LFO
// Rate (3) on 82, Param1 (5) on none.
constexpr int kDastrelCutoff = 25;

class PlayerParameters : public PlayerTest
{
protected:
    // A probe as instrument 3, on a preset of it.
    void startOnInstrument3()
    {
        installProbes({3});
        start({presetDesc(3, 1, "D1")});
        player->setPreset(preset("D1"));
        render(64);
        render(64);
        ASSERT_FALSE(player->isSwitching());
        ASSERT_EQ(player->getCurrentInstrument(), player->getInstrument(3));
    }

    CRecordingEditor& openEditor()
    {
        editor = std::make_unique<CRecordingEditor>(player.get());
        player->activeEditor = editor.get();
        return *editor;
    }

    // The editor goes first: it must not outlive its player.
    void TearDown() override
    {
        if (player != nullptr)
            player->activeEditor = nullptr;
        editor.reset();
        stop();
    }

    std::unique_ptr<CRecordingEditor> editor;
};

TEST_F(PlayerParameters, AHostValueOnAnInstrument3PresetReachesEngineParameter25AndReadsBack)
{
    startOnInstrument3();
    player->setParameter(1, 0.3f); // the adapter's SetParameter
    EXPECT_FLOAT_EQ(probe(3).parameters[kDastrelCutoff], 0.3f);
    EXPECT_FLOAT_EQ(player->getParameter(1), 0.3f);
    EXPECT_EQ(player->getParameterText(1), "0.30");
    // Outside the host's range there is no text.
    EXPECT_EQ(player->getParameterText(17), "");
}

// What each parameter reports to the editor, as setParameter takes it.
TEST_F(PlayerParameters, TheEditorIsShownWhatEachParameterTakes)
{
    start();
    CRecordingEditor& shown = openEditor();
    struct Case
    {
        int index;
        float value;
        std::vector<std::pair<int, float>> expected;
    };
    const Case cases[] = {
        {0, 0.25f, {{0, 0.25f}}},   {16, -1.0f, {{16, -1.0f}}}, {17, 0.9f, {{17, 0.9f}}},
        {18, 1.0f, {}},             {25, 0.2f, {}},             {26, 0.75f, {{26, 0.75f}}},
        {27, 1.0f, {}},             {34, 0.0f, {}},             {35, 0.0f, {}},
        {36, 0.0f, {}},             {39, 5.0f, {{39, 3.0f}}},   {40, 1.0f, {{39, 3.0f}}},
        {41, 1.0f, {{39, 2.0f}}},   {39, -7.0f, {{39, -3.0f}}}, {40, 0.0f, {{40, 0.0f}}},
        {41, -1.0f, {{41, -1.0f}}}, {42, 0.5f, {{42, 0.5f}}},   {100005, 1.0f, {{100005, 1.0f}}},
        {200003, 0.4f, {{200003, 0.4f}}},
    };
    for (const Case& c : cases)
    {
        player->setParameter(c.index, c.value);
        std::vector<std::pair<int, float>> got;
        for (const CRecordingEditor::Gui& g : shown.takeGui())
        {
            got.emplace_back(g.id, g.value);
            EXPECT_TRUE(g.onMessageThread);
        }
        EXPECT_EQ(got, c.expected) << "parameter " << c.index << " = " << c.value;
    }
    EXPECT_FLOAT_EQ(player->getParameter(26), 0.75f);
    EXPECT_FLOAT_EQ(player->getParameter(39), -3.0f);
}

TEST_F(PlayerParameters, BrowseParametersMoveAndPressTheEditorsFocus)
{
    start();
    CRecordingEditor& shown = openEditor();
    for (const float value : {1.0f, 0.0f, -0.5f, 0.2f})
        player->setParameter(37, value);
    for (const float value : {0.0f, 1.0f, -1.0f})
        player->setParameter(38, value);
    EXPECT_EQ(shown.browseSteps, (std::vector<int>{1, -1, 1}));
    EXPECT_EQ(shown.browseActions, 1);
    EXPECT_TRUE(shown.takeGui().empty());
}

// Next and previous fire once per rise above 0.5 and re-arm below it.
TEST_F(PlayerParameters, NextAndPreviousFireOncePerRiseAboveOneHalf)
{
    installProbes({3});
    start({presetDesc(3, 0, "A", "A"), presetDesc(3, 1, "B", "B"), presetDesc(3, 2, "C", "C"),
           presetDesc(3, 3, "D", "D")});
    const auto position = [&] { return player->getPresetManager()->getIndiceForPreset(player->getCurrentPreset()); };
    player->setPreset(preset("A"));
    struct Step
    {
        int index;
        float value;
        int position; // of the current preset once the posted request has run
    };
    const Step steps[] = {{35, 0.7f, 1}, {35, 1.0f, 1}, {35, 0.5f, 1}, {35, 0.9f, 1}, {35, 0.3f, 1},
                          {35, 0.6f, 2}, {36, 0.8f, 1}, {36, 0.8f, 1}, {36, 0.0f, 1}, {36, 1.0f, 0}};
    for (const Step& step : steps)
    {
        player->setParameter(step.index, step.value);
        deliverPendingMessages();
        render(64); // lets a switch hand over
        render(64);
        EXPECT_EQ(position(), step.position) << step.index << " = " << step.value;
    }
}

TEST_F(PlayerParameters, WheelsFromTheRenderThreadReachTheSlotAndTheHostButPostNothing)
{
    startOnInstrument3();
    CRecordingEditor& shown = openEditor();
    host.takeChanges();
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::pitchWheel(1, 12288), 10);
    midi.addEvent(juce::MidiMessage::controllerEvent(1, 1, 64), 20);

    std::size_t allocations = 0;
    std::thread renderThread([&] {
        testing_support::AllocationScope scope;
        render(128, midi);
        allocations = scope.count();
    });
    renderThread.join();
    EXPECT_EQ(allocations, 0u);

    // Instrument 3 maps the Pitch Wheel (16) on 114 and the Mod Wheel (15) on 115.
    EXPECT_FLOAT_EQ(probe(3).parameters[114], 12288.0f / 16383.0f);
    EXPECT_FLOAT_EQ(probe(3).parameters[115], 64.0f / 127.0f);
    const std::vector<CFakeHost::Change> changes = host.takeChanges();
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].index, 16);
    EXPECT_EQ(changes[1].index, 15);
    // The editor hears of them on the message thread, in order.
    EXPECT_TRUE(shown.takeGui().empty());
    std::vector<CRecordingEditor::Gui> gui;
    ASSERT_TRUE(runMessageLoopUntil([&] {
        for (const auto& g : shown.takeGui())
            gui.push_back(g);
        return gui.size() >= 2;
    }));
    EXPECT_EQ(gui[0].id, 16);
    EXPECT_FLOAT_EQ(gui[0].value, 12288.0f / 16383.0f);
    EXPECT_EQ(gui[1].id, 15);
    EXPECT_TRUE(gui[0].onMessageThread && gui[1].onMessageThread);
}

TEST_F(PlayerParameters, ChangesAreToldToTheHostOnlyOnceStartedAndOnlyForMacros)
{
    create();
    player->parameterChanged(2, 0.5f); // before start-up: applied, not told
    EXPECT_TRUE(host.takeChanges().empty());
    player->prepareToPlay(44100.0, 512);
    player->parameterChanged(2, 0.5f);
    player->parameterChanged(26, 0.6f);
    const std::vector<CFakeHost::Change> changes = host.takeChanges();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].index, 2);
    EXPECT_FLOAT_EQ(player->getParameter(26), 0.6f);
}

TEST_F(PlayerParameters, AnAssociationIsStoredInThePresetAppliedAndReported)
{
    installProbes({0, 3});
    start({presetDesc(3, 1, "D1")});
    ASSERT_EQ(player->getCurrentPreset(), nullptr);
    // Without a current preset the current slot is still re-mapped.
    player->associateParameter(5, 40);
    EXPECT_EQ(player->getInstrument(0)->getMapping(5), 40);
    EXPECT_EQ(player->getPlugParameterName(5, false), "P40");

    player->setPreset(preset("D1"));
    render(64);
    render(64);
    probe(3).parameters[41] = 0.625f;
    host.takeChanges();
    player->associateParameter(6, 41);
    int engine = -1;
    EXPECT_TRUE(preset("D1")->getParamAssoc(6, engine));
    EXPECT_EQ(engine, 41);
    const std::vector<CFakeHost::Change> changes = host.takeChanges();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0].index, 6);
    EXPECT_FLOAT_EQ(changes[0].value, 0.625f);
}

TEST_F(PlayerParameters, SlotQuestionsGoToTheCurrentSlotAndHaveAnswersWithoutOne)
{
    start(); // no bundle: no current slot
    int voices = -7;
    bool unison = false;
    player->getPolyphony(voices, unison);
    EXPECT_EQ(voices, -7);
    EXPECT_EQ(player->getNumPlugParameters(), 0);
    EXPECT_FALSE(player->isParameterPertinent(1));
    EXPECT_EQ(player->getPlugParameterName(1, true), "");
    EXPECT_EQ(player->getPerfParCapability(3), 0);
    EXPECT_EQ(player->getPerfParValue(3), 0);
    player->setPerfParValue(3, 2);
    EXPECT_FALSE(player->isFullPluginPresent());
    player->openFullPluginWindow();
    stop();

    startOnInstrument3();
    player->getPolyphony(voices, unison);
    EXPECT_EQ(voices, 12);
    EXPECT_TRUE(unison);
    EXPECT_EQ(player->getNumPlugParameters(), 2200);
    EXPECT_TRUE(player->isParameterPertinent(3));
    EXPECT_EQ(player->getPlugParameterName(1, false), "P25");
    EXPECT_EQ(player->getPlugParameterLongName(5, false), "none");
    EXPECT_EQ(player->getPerfParCapability(3), static_cast<int>(0x800080FFu));
    player->setPerfParValue(2, 1);
    EXPECT_EQ(player->getPerfParValue(2), 1);
    EXPECT_FALSE(player->isFullPluginPresent());
}

TEST_F(PlayerParameters, TheGeneralTuneGoesToTheCurrentSlotAndAnIncomingOne)
{
    installProbes({0, 3});
    start({presetDesc(3, 1, "D1")});
    player->setPreset(preset("D1")); // pending: nothing renders
    ASSERT_TRUE(player->isSwitching());
    player->setParameter(26, 0.8f);
    // Instrument 3 writes x - 0.5 + base on engine parameter 117 (base 0 here).
    EXPECT_FLOAT_EQ(probe(3).parameters[117], 0.8f - 0.5f);
    // Instrument 0, still current, writes (x - 0.5) / 3 + base on 2 (base 0.5).
    EXPECT_FLOAT_EQ(probe(0).parameters[2], 0.3f / 3.0f + 0.5f);
}

} // namespace
} // namespace player_test
