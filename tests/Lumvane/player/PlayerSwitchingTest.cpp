// Preset switching on the message thread: the slot's preparation, the presets that
// cannot be played, next and previous, and the reactions to the database.
#include "PlayerFixture.h"

#include "Lumvane/FindFolder.h"

namespace player_test {
namespace {

using testing_support::deliverPendingMessages;

class PlayerSwitching : public PlayerTest
{
protected:
    void renderHandOver()
    {
        render(64);
        render(64);
    }
};

// The slot is prepared in order: default mapping, the engine's preset, forced
// parameters, the general tune, associations, stored values, the values read back.
TEST_F(PlayerSwitching, TheSlotIsPreparedInOrder)
{
    installProbes({3});
    SPresetDesc desc = presetDesc(3, 2, "D1", "D1", "Pad");
    desc.bank = 1;
    desc.subBank = 1;
    desc.associations = {{5, 40}};
    desc.stored = {{3, 0.25f}};
    start({desc});
    CProbeLog& log = probe(3);
    log.clearCalls();
    player->setPreset(preset("D1"));

    std::vector<std::string> calls;
    for (int i = 0; i < log.count; ++i)
    {
        const CProbeCall& c = log.calls[i];
        switch (c.kind)
        {
        case EProbeCall::kSetPreset:
            calls.push_back("preset " + std::to_string(c.a) + "." + std::to_string(c.b) + "." + std::to_string(c.c));
            break;
        case EProbeCall::kAdaptMW: calls.push_back("mw"); break;
        case EProbeCall::kAdaptAT: calls.push_back("at"); break;
        case EProbeCall::kSetParameter: calls.push_back("set " + std::to_string(c.a)); break;
        default: break;
        }
    }
    // 117 the tune, 82 LFO Rate's engine parameter.
    EXPECT_EQ(calls, (std::vector<std::string>{"preset 1.1.2", "mw", "at", "set 117", "set 82"}));
    EXPECT_EQ(player->getInstrument(3)->getMapping(5), 40);
    EXPECT_EQ(player->getCurrentPreset(), preset("D1"));
}

// A preset whose instrument has no slot: one line, nothing changes.
TEST_F(PlayerSwitching, APresetWithoutASlotIsRefusedWithOneLine)
{
    installProbes({0});
    SPresetDesc orphan = presetDesc(2, 0, "S1"); // no bundle for instrument 2
    SPresetDesc foreign = presetDesc(7, 0, "X1"); // no instrument 7
    start({presetDesc(0, 1, "A1"), orphan, foreign});
    renderHandOver();
    CQPreset* before = player->getCurrentPreset();
    ASSERT_NE(before, nullptr);
    for (const char* id : {"S1", "X1"})
    {
        testing::internal::CaptureStdout();
        player->setPreset(preset(id));
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
        EXPECT_EQ(player->getCurrentPreset(), before) << id;
        EXPECT_FALSE(player->isSwitching()) << id;
        EXPECT_FALSE(player->suspended) << id;
        EXPECT_EQ(player->getCurrentInstrument(), player->getInstrument(0)) << id;
    }
}

// Next and previous move through the result list and stop at either end.
TEST_F(PlayerSwitching, NextAndPreviousStopAtTheEndsOfTheResultList)
{
    installProbes({0});
    start({presetDesc(0, 0, "P0", "A"), presetDesc(0, 1, "P1", "B"), presetDesc(0, 2, "P2", "C")});
    IPresetManager& db = *player->getPresetManager();
    const auto at = [&] { return db.getIndiceForPreset(player->getCurrentPreset()); };
    struct Step
    {
        bool next;
        int expected;
    };
    ASSERT_EQ(at(), 0);
    const Step steps[] = {{false, 0}, {true, 1}, {true, 2}, {true, 2}, {false, 1}, {true, 2}};
    for (const Step& step : steps)
    {
        step.next ? player->changeToNextPreset(false) : player->changeToPreviousPreset(false);
        renderHandOver();
        EXPECT_EQ(at(), step.expected);
    }

    // The current preset filtered out of the list: next takes the first, previous nothing.
    db.setFilter("preset_name", "A", true);
    db.setFilter("preset_name", "B", true);
    ASSERT_EQ(at(), -1);
    player->changeToPreviousPreset(false);
    EXPECT_EQ(player->getCurrentPreset(), preset("P2"));
    player->changeToNextPreset(false);
    renderHandOver();
    EXPECT_EQ(player->getCurrentPreset(), preset("P0"));
}

TEST_F(PlayerSwitching, PostedNextAndPreviousRunOnTheMessageThreadAndNeedTheDatabase)
{
    installProbes({0});
    create({presetDesc(0, 0, "P0", "A"), presetDesc(0, 1, "P1", "B")});
    // Before the database exists: nothing happens.
    player->changeToNextPreset(false);
    player->changeToNextPreset(true);
    deliverPendingMessages();
    EXPECT_FALSE(player->isInitialised());

    player->prepareToPlay(44100.0, 512);
    renderHandOver();
    std::thread hostThread([&] { player->changeToNextPreset(true); });
    hostThread.join();
    EXPECT_EQ(player->getCurrentPreset(), preset("P0")); // not yet
    deliverPendingMessages();
    EXPECT_EQ(player->getCurrentPreset(), preset("P1"));
    renderHandOver();
    player->changeToPreviousPreset(true);
    deliverPendingMessages();
    EXPECT_EQ(player->getCurrentPreset(), preset("P0"));
}

// A slot that renders is not reprogrammed while it renders: the preparation of a
// slot that is current, fading out or incoming runs with processing suspended.
TEST_F(PlayerSwitching, PreparingASlotThatRendersSuspendsProcessing)
{
    installProbes({0, 3});
    start({presetDesc(0, 1, "A1"), presetDesc(0, 2, "A2"), presetDesc(3, 1, "D1"), presetDesc(3, 2, "D2")});
    renderHandOver();
    struct Case
    {
        const char* preset;
        bool renderFirst;
        bool suspended;
    };
    const Case cases[] = {
        {"D1", true, false}, // instrument 3 is not heard yet
        {"D2", true, true},  // instrument 3 is current
        {"A1", true, false}, // instrument 0 is not heard
        {"A2", false, true}, // instrument 0 is incoming
        {"D1", false, true}, // instrument 3 is current and fading out
    };
    for (const Case& c : cases)
    {
        if (c.renderFirst)
            renderHandOver();
        host.takeChanges();
        player->setPreset(preset(c.preset));
        const std::vector<CFakeHost::Change> changes = host.takeChanges();
        ASSERT_EQ(changes.size(), 17u) << c.preset;
        for (const CFakeHost::Change& change : changes)
            EXPECT_EQ(change.suspended, c.suspended) << c.preset;
        EXPECT_FALSE(player->suspended) << c.preset;
    }
}

// A second switch during a hand-over replaces it; the render thread carries the
// latest one out.
TEST_F(PlayerSwitching, ASecondSwitchDuringAHandOverIsCarriedOut)
{
    installProbes({0, 3});
    start({presetDesc(0, 1, "A1"), presetDesc(0, 2, "A2"), presetDesc(3, 1, "D1")});
    renderHandOver();
    player->setPreset(preset("D1"));
    render(64); // instrument 0 faded out; instrument 3 is next
    player->setPreset(preset("A2")); // waits 100 ms for a host that does not render
    EXPECT_EQ(player->getHandOver().state().fadingOut, 3);
    EXPECT_EQ(player->getHandOver().state().incoming, 0);
    renderHandOver();
    EXPECT_FALSE(player->isSwitching());
    EXPECT_EQ(player->getCurrentInstrument(), player->getInstrument(0));
    EXPECT_EQ(player->getCurrentPreset(), preset("A2"));
}

// Writes of host parameters: dropped while the slot is prepared, given to the
// incoming slot once the switch is handed over.
TEST_F(PlayerSwitching, HostWritesDuringASwitchAreShownAndReachOnlyTheIncomingSlot)
{
    installProbes({0, 3});
    start({presetDesc(0, 1, "A1"), presetDesc(3, 1, "D1")});
    renderHandOver();
    CRecordingEditor editor(player.get());
    player->activeEditor = &editor;
    bool written = false;
    editor.onGui = [&](int id, float) {
        if (id == 0 && !written) // the first value reported by the preparation
        {
            written = true;
            player->setParameter(3, 0.7f);
        }
    };
    player->setPreset(preset("D1"));
    ASSERT_TRUE(written);
    // LFO Rate: engine parameter 35 on instrument 0, 82 on instrument 3.
    EXPECT_NE(probe(0).parameters[35], 0.7f);
    EXPECT_NE(probe(3).parameters[82], 0.7f);
    bool shown = false;
    for (const CRecordingEditor::Gui& g : editor.takeGui())
        shown = shown || (g.id == 3 && g.value == 0.7f);
    EXPECT_TRUE(shown);

    ASSERT_TRUE(player->isSwitching()); // handed over, not rendered yet
    player->setParameter(3, 0.6f);
    EXPECT_FLOAT_EQ(probe(3).parameters[82], 0.6f);
    EXPECT_FLOAT_EQ(player->getParameter(3), 0.6f);
    EXPECT_NE(probe(0).parameters[35], 0.6f);
    player->activeEditor = nullptr;
}

TEST_F(PlayerSwitching, AUserPresetEditIsSavedAtOnceAFavouriteMarkLater)
{
    folders.writeFile("config/Quenvar/Brimvale/user_presets.prefs",
                      presetList({presetDesc(4, 0, "U1", "Mine")}, true)->toString().toStdString());
    start({presetDesc(4, 1, "F1", "Theirs")});
    const juce::File userFile = FindFolder::getUserPresetFile();
    userFile.deleteFile();
    IPresetManager& db = *player->getPresetManager();

    db.setAttribute(preset("F1"), lumvane::vocabulary::kFavourite, "yes");
    deliverPendingMessages();
    EXPECT_FALSE(userFile.existsAsFile()); // a factory preset: the user presets stay as they are

    db.setAttribute(preset("U1"), lumvane::vocabulary::kPresetName, "Renamed");
    deliverPendingMessages();
    ASSERT_TRUE(userFile.existsAsFile());
    EXPECT_TRUE(userFile.loadFileAsString().contains("Renamed"));
}

} // namespace
} // namespace player_test
