// The toolbar's preset commands: new, delete and save of the current preset, and
// the export and import of preset lists through the dialogs.
#include "PlayerFilesSupport.h"

#include "common/juce/ScriptedDialogs.h"

#include "Lumvane/presets/PresetVocabulary.h"
#include "platform/folders/Folders.h"

namespace player_test {
namespace {

using testing_support::deliverPendingMessages;
using testing_support::ScriptedDialogs;

// Records what the database announces.
class CListener : public PresetManagerListener
{
public:
    // Keeps the message number and the pointer and drops the two integers between them. The
    // pointer is only compared later, so it may outlive what it points to.
    void presetManagerMessage(int what, int, int, const void* p) override { messages.emplace_back(what, p); }
    std::vector<std::pair<int, const void*>> messages;
};

class PresetEditing : public PlayerTest
{
protected:
    PresetEditing() : mScope(dialogs) {}

    // Must be called before start() for the player to find these presets when it loads its lists.
    // The factory presets are given to start() instead.
    void writeUserPresets(const std::vector<SPresetDesc>& descs)
    {
        FindFolder::getUserPresetFile().replaceWithText(presetList(descs, true)->toString());
    }

    // The unique ids in the user-preset file, in order.
    std::vector<std::string> idsInUserFile()
    {
        // A missing or unparsable file gives an empty vector, just like a list without presets.
        // Tests that care about the difference also check that the file exists.
        std::vector<std::string> ids;
        if (const auto list = juce::parseXML(FindFolder::getUserPresetFile()))
            for (const juce::XmlElement* p : list->getChildIterator())
                if (const juce::XmlElement* id = p->getChildByName("PresetId"))
                    ids.push_back(id->getStringAttribute("ids").toStdString());
        return ids;
    }

    juce::File home() const { return juce::File(juce::String(platform::folders::homeFolder())); }

    // The only alert shown since the last call: a warning with one button "Ok".
    void expectOneWarning(const juce::String& title, const juce::String& message)
    {
        // A failed ASSERT leaves only this helper, not the calling test. The alerts are cleared at
        // the end so that the next call counts from zero.
        ASSERT_EQ(dialogs.alerts.size(), 1u) << message;
        const ScriptedDialogs::Alert& alert = dialogs.alerts[0];
        EXPECT_EQ(alert.icon, platform::dialogs::Icon::warning);
        EXPECT_EQ(alert.title, title);
        EXPECT_EQ(alert.message, message);
        EXPECT_EQ(alert.buttons, juce::StringArray("Ok"));
        dialogs.alerts.clear();
    }

    // Declared before mScope, so it is built before the scope that refers to it and destroyed
    // after it.
    ScriptedDialogs dialogs;

private:
    platform::dialogs::ScopedDialogs mScope;
};

// The copy must take the values the knobs have now, not those stored in F1, so all 17 parameters
// are moved before the command.
TEST_F(PresetEditing, ANewPresetIsAUserCopyHoldingTheKnobsAndIsWrittenAtOnce)
{
    installProbes({0});
    start({distinctPreset(0, 1, "F1", "Lead")});
    ASSERT_EQ(player->getCurrentPreset(), preset("F1"));
    render(64);
    // The values run from 0.04 to 0.68 in steps of 0.04. As they all differ, a parameter stored
    // under a wrong index would be noticed.
    for (int i = 0; i < 17; ++i)
        player->setParameter(i, 0.04f * static_cast<float>(i + 1));
    player->newPreset();

    CQPreset* copy = player->getCurrentPreset();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, preset("F1"));
    EXPECT_TRUE(copy->mIsUser);
    EXPECT_EQ(copy->getAttribute("preset_name"), "Lead copy");
    EXPECT_EQ(copy->getAttribute("preset_user"), "yes");
    EXPECT_EQ(copy->mIds[0], 'U');
    // Looking the new id up in the database returns the same object, so the copy has been added to
    // the list and is not just held by the player.
    EXPECT_EQ(preset(copy->mIds), copy);
    for (int i = 0; i < 17; ++i)
    {
        EXPECT_FLOAT_EQ(copy->getParameter(i), 0.04f * static_cast<float>(i + 1)) << i;
        // Making the copy current must not move the knobs: the player still reports what was set
        // before the command.
        EXPECT_FLOAT_EQ(player->getParameter(i), 0.04f * static_cast<float>(i + 1)) << i;
    }
    EXPECT_EQ(idsInUserFile(), std::vector<std::string>{copy->mIds});
    EXPECT_FALSE(preset("F1")->mIsUser);
}

TEST_F(PresetEditing, WithoutACurrentPresetTheCommandsDoNothing)
{
    start({presetDesc(3, 0, "D1")}); // no preset of instrument 0: none is current
    ASSERT_EQ(player->getCurrentPreset(), nullptr);
    const int count = player->getPresetManager()->getNumPreset();
    // Removed first so that finding the file afterwards can only mean that one of the three
    // commands wrote it.
    FindFolder::getUserPresetFile().deleteFile();
    player->newPreset();
    player->deletePreset();
    player->saveCurrentPreset();
    EXPECT_EQ(player->getPresetManager()->getNumPreset(), count);
    EXPECT_FALSE(FindFolder::getUserPresetFile().existsAsFile());
}

// The next preset of the result list, else the previous one, else the first of
// the whole list other than the deleted one after the filters are reset.
TEST_F(PresetEditing, DeletingSelectsANeighbourAndWritesTheUserPresets)
{
    struct Case
    {
        const char* label;
        const char* current;
        std::vector<std::pair<const char*, const char*>> filters;
        const char* expected;
        bool filtersReset;
    };
    // With the user filter on, the list is UA, UB, UC: deleting UC finds no next preset and falls
    // back to UB, deleting UB moves on to UC. With a name filter on B, nothing is left beside UB,
    // so the filters are reset and UA is taken. UC outside a list of A has no neighbours, so the
    // filters are reset although UA is listed. In the last case UA heads the whole list itself and
    // must be passed over for UB.
    const Case cases[] = {
        {"last of the list", "UC", {{"preset_user", "yes"}}, "UB", false},
        {"first of the list", "UA", {{"preset_user", "yes"}}, "UB", false},
        {"middle of the list", "UB", {{"preset_user", "yes"}}, "UC", false},
        {"only one in the list", "UB", {{"preset_name", "B"}}, "UA", true},
        {"not in the list", "UC", {{"preset_name", "A"}}, "UA", true},
        {"first of the whole list", "UA", {{"preset_name", "A"}}, "UB", true},
    };
    installProbes({0});
    for (const Case& c : cases)
    {
        // Each case needs its own file and player, since the deletion of the case before has
        // rewritten the user presets.
        writeUserPresets({distinctPreset(0, 1, "UA", "A"), distinctPreset(0, 2, "UB", "B"), distinctPreset(0, 3, "UC", "C")});
        start({distinctPreset(0, 0, "F1", "Z")});
        IPresetManager& db = *player->getPresetManager();
        player->setPreset(preset(c.current));
        for (const auto& [field, value] : c.filters)
            db.setFilter(field, value, true);
        player->deletePreset();
        EXPECT_EQ(preset(c.current), nullptr) << c.label;
        ASSERT_NE(player->getCurrentPreset(), nullptr) << c.label;
        EXPECT_EQ(player->getCurrentPreset()->mIds, c.expected) << c.label;
        // The filter still being on shows that a neighbour came from the result list; its being
        // off shows that the whole list was used.
        EXPECT_EQ(db.isFilterOn(c.filters[0].first, c.filters[0].second), !c.filtersReset) << c.label;
        const std::vector<std::string> left = idsInUserFile();
        EXPECT_EQ(std::count(left.begin(), left.end(), c.current), 0) << c.label;
        // Two of the three user presets remain. F1 is not counted, because factory presets are not
        // written to this file.
        EXPECT_EQ(left.size(), 2u) << c.label;
        stop();
    }
}

TEST_F(PresetEditing, DeletingTheLastPresetLeavesNoneCurrentAndAFactoryPresetStays)
{
    installProbes({0});
    writeUserPresets({distinctPreset(0, 1, "UA", "A")});
    start();
    // UA is loaded, but start-up leaves no preset current here, so the test has to select it
    // before it can be deleted.
    ASSERT_EQ(player->getCurrentPreset(), nullptr);
    player->setPreset(preset("UA"));
    ASSERT_EQ(player->getCurrentPreset(), preset("UA"));
    CListener listener;
    player->getPresetManager()->addPresetManagerListener(&listener);
    player->deletePreset();
    EXPECT_EQ(player->getCurrentPreset(), nullptr);
    EXPECT_EQ(player->getPresetManager()->getNumPreset(), 0);
    EXPECT_TRUE(idsInUserFile().empty());
    // The announcements arrive through the message loop; without this call the search below could
    // miss them.
    deliverPendingMessages();
    const auto current = std::find_if(listener.messages.begin(), listener.messages.end(),
                                      [](const auto& m) { return m.first == 3; });
    // Message 3 must be present and carry a null pointer: listeners have to be told when no preset
    // is current any more, and must cope with null.
    ASSERT_NE(current, listener.messages.end());
    EXPECT_EQ(current->second, nullptr);
    // The listener is a local object, so it is taken off the database before it goes out of scope.
    player->getPresetManager()->removePresetManagerListener(&listener);
    // The other commands still work on nothing.
    player->saveCurrentPreset();
    // Nothing is asserted for these two calls; they pass by returning normally with no current
    // preset and an empty list.
    player->newPreset();
    stop();

    // A factory preset is not deleted.
    start({distinctPreset(0, 1, "F1")});
    FindFolder::getUserPresetFile().deleteFile();
    player->deletePreset();
    EXPECT_EQ(player->getCurrentPreset(), preset("F1"));
    EXPECT_FALSE(FindFolder::getUserPresetFile().existsAsFile());
}

// The same steps are run on a factory preset and then on a user preset, with one listener over
// both, so that the final count covers the refused save as well.
TEST_F(PresetEditing, SavingStoresTheKnobsInAUserPresetOnly)
{
    installProbes({0});
    writeUserPresets({distinctPreset(0, 1, "UA", "A")});
    start({distinctPreset(0, 2, "F1", "B")});
    CListener listener;
    player->getPresetManager()->addPresetManagerListener(&listener);

    // A factory preset changes nothing and writes no file.
    player->setPreset(preset("F1"));
    player->setParameter(2, 0.7f);
    FindFolder::getUserPresetFile().deleteFile();
    player->saveCurrentPreset();
    // F1 still answers -1 and not 0.7, so the knob moved but the preset's stored value did not.
    EXPECT_FLOAT_EQ(preset("F1")->getParameter(2), -1.0f);
    EXPECT_FALSE(FindFolder::getUserPresetFile().existsAsFile());

    player->setPreset(preset("UA"));
    player->setParameter(2, 0.35f);
    player->saveCurrentPreset();
    EXPECT_FLOAT_EQ(preset("UA")->getParameter(2), 0.35f);
    ASSERT_TRUE(FindFolder::getUserPresetFile().existsAsFile());
    // 0.35 has no exact float; the nearest one is written with nine significant digits as
    // 0.349999994. Nine digits are enough to read the same float back.
    EXPECT_TRUE(FindFolder::getUserPresetFile().loadFileAsString().contains("param=\"2\" val=\"0.349999994\""));
    deliverPendingMessages();
    // One message 7 for the whole test: the user preset's save announces itself, the refused
    // factory save does not.
    EXPECT_EQ(std::count_if(listener.messages.begin(), listener.messages.end(),
                            [](const auto& m) { return m.first == 7; }),
              1);
    player->getPresetManager()->removePresetManagerListener(&listener);
}

TEST_F(PresetEditing, ExportingWritesTheListsUserPresetsWithTheListExtension)
{
    writeUserPresets({distinctPreset(4, 1, "UA", "A"), distinctPreset(4, 2, "UB", "B"), distinctPreset(5, 1, "UC", "C")});
    start({distinctPreset(4, 0, "F1", "D")});
    IPresetManager& db = *player->getPresetManager();
    // Values of the same field add up, so the result list holds UA, UC and F1 but not UB. The
    // export then drops F1 for not being a user preset, which leaves A and C.
    db.setFilter("preset_name", "A", true);
    db.setFilter("preset_name", "C", true);
    db.setFilter("preset_name", "D", true);

    // The wrong extension is deliberate: mine.txt must become mine.bvpresets, replaced and not
    // appended, and nothing may appear under the chosen name.
    const juce::File chosen(juce::String(folders.root()) + "/out/mine.txt");
    chosen.getParentDirectory().createDirectory();
    // Answers are queued before the command that opens the dialog. An export or import run with no
    // answer queued counts as cancelled.
    dialogs.fileAnswers.push_back(chosen);
    player->exportPresets();
    EXPECT_TRUE(dialogs.alerts.empty());
    ASSERT_EQ(dialogs.fileRequests.size(), 1u);
    const ScriptedDialogs::FileRequest& request = dialogs.fileRequests[0];
    EXPECT_TRUE(request.save);
    EXPECT_EQ(request.title, "Export current preset list");
    EXPECT_EQ(request.initial, home());
    EXPECT_EQ(request.patterns, "*.bvpresets");
    EXPECT_TRUE(request.warnAboutOverwriting);

    EXPECT_FALSE(chosen.exists());
    const juce::File written = chosen.withFileExtension("bvpresets");
    const auto bank = readFrameFile(written);
    ASSERT_NE(bank, nullptr);
    EXPECT_EQ(bank->getTagName(), "TessmoorBank");
    std::vector<std::string> names;
    for (const juce::XmlElement* p : bank->getChildIterator())
        names.push_back(p->getChildByName("PresetAttributes")->getStringAttribute("preset_name").toStdString());
    EXPECT_EQ(names, (std::vector<std::string>{"A", "C"})); // the factory preset D stays out

    // Cancelled: nothing. A file that cannot be written: the error box.
    written.deleteFile();
    player->exportPresets();
    EXPECT_FALSE(written.exists());
    // The parent folder does not exist, so the file cannot be created. The message gives the bare
    // file name, with the extension already added to theirs.
    dialogs.fileAnswers.push_back(juce::File(juce::String(folders.root()) + "/missing/folder/theirs"));
    player->exportPresets();
    expectOneWarning("Error", "An error occurs while exporting theirs.bvpresets");
}

TEST_F(PresetEditing, ExportingAListWithoutUserPresetsOnlyTellsSo)
{
    writeUserPresets({distinctPreset(4, 1, "UA", "A")});
    start({distinctPreset(4, 0, "F1", "D")});
    // Only F1 passes this filter, so the user preset UA exists but is not in the list to be
    // exported.
    player->getPresetManager()->setFilter("preset_user", "no", true);
    // An answer is ready, so a dialog opened by mistake would lead to a written file. The empty
    // request list shows that the check comes before the dialog.
    dialogs.fileAnswers.push_back(juce::File(juce::String(folders.root()) + "/mine.bvpresets"));
    player->exportPresets();
    expectOneWarning("Export presets", "There is no preset to export");
    EXPECT_TRUE(dialogs.fileRequests.empty());
    EXPECT_FALSE(TempFolders::exists(folders.root() + "/mine.bvpresets"));
}

TEST_F(PresetEditing, AnImportThatIsNotAPresetBankShowsTheErrorAndChangesNothing)
{
    start({distinctPreset(4, 0, "F1", "D")});
    const int count = player->getPresetManager()->getNumPreset();
    FindFolder::getUserPresetFile().deleteFile();
    // Each file fails on one point only: this one has the proper frame but the wrong root element,
    // the plain one has the right root but no frame. U9 is put inside so that a partial import
    // would show up in the lookup.
    juce::XmlElement other("TessmoorUserPresets");
    other.addChildElement(presetElement(presetDesc(4, 1, "U9", "Nine")));
    const juce::File wrongRoot(juce::String(folders.root()) + "/bank.bvpresets");
    writeFrameFile(wrongRoot, other);
    const juce::File plain(juce::String(folders.root()) + "/plain.bvpresets");
    plain.replaceWithText("<TessmoorBank/>");
    for (const juce::File& file : {wrongRoot, plain})
    {
        dialogs.fileAnswers.push_back(file);
        player->importPresets();
        expectOneWarning("Error", "An error occurs while importing " + file.getFileName());
        EXPECT_EQ(player->getPresetManager()->getNumPreset(), count);
        EXPECT_EQ(preset("U9"), nullptr);
    }
    EXPECT_FALSE(FindFolder::getUserPresetFile().existsAsFile());
    ASSERT_FALSE(dialogs.fileRequests.empty());
    const ScriptedDialogs::FileRequest& request = dialogs.fileRequests[0];
    EXPECT_FALSE(request.save);
    EXPECT_EQ(request.title, "Select preset bank to import");
    EXPECT_EQ(request.initial, home());
    EXPECT_EQ(request.patterns, "*.bvpresets");

    // Cancelled: nothing at all.
    player->importPresets();
    // The helper cleared the earlier alerts, so an empty list here speaks for the cancelled import
    // alone.
    EXPECT_TRUE(dialogs.alerts.empty());
}

// A successful import reaches the user-preset file at once; a current preset
// replaced by an imported one gives way to it, and can then be deleted.
TEST_F(PresetEditing, ImportedPresetsAreWrittenAtOnceAndReplaceTheCurrentOne)
{
    writeUserPresets({distinctPreset(4, 1, "UA", "A")});
    start({distinctPreset(4, 0, "F1", "D")});
    player->setPreset(preset("UA"));
    CQPreset* const old = preset("UA");
    juce::XmlElement bank("TessmoorBank");
    // The id UA is already taken, which raises the one question answered with Replace. UN is new
    // and is added without a question, hence a single alert below.
    bank.addChildElement(presetElement(distinctPreset(4, 1, "UA", "A again")));
    bank.addChildElement(presetElement(distinctPreset(5, 2, "UN", "New")));
    const juce::File file(juce::String(folders.root()) + "/theirs.bvpresets");
    writeFrameFile(file, bank);
    dialogs.fileAnswers.push_back(file);
    dialogs.alertAnswers.push_back(1); // Replace
    player->importPresets();
    ASSERT_EQ(dialogs.alerts.size(), 1u);
    EXPECT_EQ(dialogs.alerts[0].title, "Import presets");

    ASSERT_NE(preset("UN"), nullptr);
    CQPreset* const replacement = preset("UA");
    ASSERT_NE(replacement, old);
    EXPECT_EQ(replacement->getAttribute("preset_name"), "A again");
    // The player must follow the replacement: it now points to the imported object and not to the
    // one it had selected.
    EXPECT_EQ(player->getCurrentPreset(), replacement);
    std::vector<std::string> ids = idsInUserFile();
    // Sorted because the test checks which presets were saved, not their order in the file.
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (std::vector<std::string>{"UA", "UN"}));
    EXPECT_TRUE(FindFolder::getUserPresetFile().loadFileAsString().contains("A again"));

    // The deletion works only if the current preset is the object now in the database, so it also
    // tests that the player's pointer was renewed.
    player->deletePreset();
    EXPECT_EQ(preset("UA"), nullptr);
}

} // namespace
} // namespace player_test
