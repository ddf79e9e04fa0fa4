// The player's preference, favourite and user-preset files and the factory list
// built in: what is written, what is read back, the defaults, and writes that
// fail keeping the old file.
#include "PlayerFilesSupport.h"

#include "Lumvane/presets/PresetVocabulary.h"

#include <sys/resource.h>

#include <csignal>
#include <filesystem>

namespace player_test {
namespace {

using testing_support::deliverPendingMessages;
using testing_support::runMessageLoopUntil;

// While it lives, no file of this process grows beyond a few bytes: every
// write of a new file fails (as a full disk would make it), whoever runs it.
class CFileSizeLimit
{
public:
    // The signal is set to be ignored before the limit is lowered. In the other order, a write
    // between the two calls could still end the process.
    CFileSizeLimit()
    {
        // The default action of SIGXFSZ is to terminate the process. Ignored, it lets the
        // offending write return an error that the code under test can handle.
        mOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &mOld);
        // Copying the old limits keeps the hard limit as it was. Only the soft one drops, so the
        // destructor may raise it again without privileges.
        rlimit tiny = mOld;
        tiny.rlim_cur = 8;
        ::setrlimit(RLIMIT_FSIZE, &tiny);
    }
    // Undone in reverse order: the limit is lifted while the signal is still ignored, so no write
    // meets the small limit with the old handler in place.
    ~CFileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &mOld);
        std::signal(SIGXFSZ, mOldHandler);
    }

private:
    rlimit mOld{};
    void (*mOldHandler)(int) = nullptr;
};

// The names directly inside a folder, subfolders included but not entered. A folder that does not
// exist makes the iterator throw.
std::vector<std::string> folderEntries(const juce::File& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.getFullPathName().toStdString()))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no defined order, so two listings can be compared only once sorted.
    std::sort(names.begin(), names.end());
    return names;
}

// The five interface preferences as one value, so that a test compares them together. The field
// order is the one uiPrefs() and the expected values rely on, since both fill the struct by
// position.
struct SUiPrefs
{
    int lcd, anim, over, clic, assign;
    bool operator==(const SUiPrefs& o) const
    {
        return lcd == o.lcd && anim == o.anim && over == o.over && clic == o.clic && assign == o.assign;
    }
};

// Used by the test framework to print a mismatch, for example 3/0/0/1/1.
std::ostream& operator<<(std::ostream& out, const SUiPrefs& p)
{
    return out << p.lcd << "/" << p.anim << "/" << p.over << "/" << p.clic << "/" << p.assign;
}

class PlayerFiles : public PlayerTest
{
protected:
    // Asks the running player through its getters rather than reading the file, so start() must
    // come first.
    SUiPrefs uiPrefs()
    {
        return {player->getLcdSkin(), player->animationEnabled(), player->showPopupWhenMouseOver(),
                player->showPopupWhenMouseClic(), player->showAssignationLCDs()};
    }
};

TEST_F(PlayerFiles, ThePreferencesAreWrittenInTheirOrderAndReadBack)
{
    // Installed before start(), so that the bundle of instrument 0 is in place when a preset of
    // that instrument is selected.
    installProbes({0});
    const std::vector<SPresetDesc> lists = {presetDesc(0, 1, "A1"), presetDesc(0, 2, "A2")};
    start(lists);
    player->setLcdSkin(3);
    player->enableAnimation(0);
    player->setShowPopupWhenMouseOver(0);
    player->setShowPopupWhenMouseClic(1);
    player->setShowAssignationLCDs(1);
    player->setParameter(26, 0.3f);
    player->setPreset(preset("A2"));
    // The player is destroyed before the file is read, so whatever it writes while shutting down
    // is included.
    stop();

    const juce::File file = FindFolder::getPluginPrefFile();
    const auto prefs = readFrameFile(file);
    ASSERT_NE(prefs, nullptr);
    EXPECT_EQ(prefs->getTagName(), "TmPrefs");
    EXPECT_EQ(attributeNames(*prefs), std::vector<std::string>{"tune"});
    // The float nearest to 0.3 is about 0.3000000119, which gives this text at nine significant
    // digits, enough to restore the same float.
    EXPECT_EQ(prefs->getStringAttribute("tune"), "0.300000012");
    ASSERT_EQ(childTags(*prefs), (std::vector<std::string>{"lastpreset", "ui_prefs"}));
    EXPECT_EQ(prefs->getChildElement(0)->getStringAttribute("presetid"), "A2");
    const juce::XmlElement& ui = *prefs->getChildElement(1);
    EXPECT_EQ(attributeNames(ui), (std::vector<std::string>{"lcd", "anim", "over", "clic", "assign"}));
    EXPECT_EQ(ui.toString(juce::XmlElement::TextFormat().singleLine().withoutHeader()),
              "<ui_prefs lcd=\"3\" anim=\"0\" over=\"0\" clic=\"1\" assign=\"1\"/>");

    start(lists);
    EXPECT_EQ(uiPrefs(), (SUiPrefs{3, 0, 0, 1, 1}));
    EXPECT_FLOAT_EQ(player->getParameter(26), 0.3f);
    // Presets belong to the database of one player, so A2 is looked up again by id in the new one.
    EXPECT_EQ(player->getCurrentPreset(), preset("A2"));
    // Written again unchanged: the same document.
    const juce::MemoryBlock first = [&] { juce::MemoryBlock b; file.loadFileAsData(b); return b; }();
    stop();
    juce::MemoryBlock second;
    file.loadFileAsData(second);
    EXPECT_EQ(first, second);
}

// The defaults of a "ui_prefs" without some attributes, the skin kept to the four
// the editor has, and the tune applied only from 0 up.
TEST_F(PlayerFiles, PreferencesReadTheirDefaultsAndKeepTheSkinToFour)
{
    using Attrs = std::vector<std::pair<const char*, const char*>>;
    struct Case
    {
        // Tells an empty "ui_prefs", which gives skin 2, from a missing one, which gives skin 0.
        bool withUi;
        Attrs ui;
        const char* tune; // null: missing
        SUiPrefs expected;
        float expectedTune;
    };
    // Skins 4, -1 and a number too large for an int all become 0, while a missing "lcd" gives 2. A
    // negative or missing tune leaves parameter 26 at 0.5, a tune of 3 is limited to 1, and 0 is
    // accepted as it is.
    const Case cases[] = {
        {true, {{"lcd", "1"}}, "0.25", {1, 1, 1, 1, 0}, 0.25f},
        {true, {{"lcd", "4"}}, "-1", {0, 1, 1, 1, 0}, 0.5f},
        {true, {{"lcd", "-1"}}, nullptr, {0, 1, 1, 1, 0}, 0.5f},
        {true, {{"lcd", "99999999999"}}, "3", {0, 1, 1, 1, 0}, 1.0f},
        {true, {}, "0", {2, 1, 1, 1, 0}, 0.0f},
        {true, {{"anim", "0"}, {"over", "0"}, {"clic", "0"}, {"assign", "1"}}, "-0.5", {2, 0, 0, 0, 1}, 0.5f},
        {false, {}, "0.75", {0, 1, 1, 1, 0}, 0.75f},
    };
    for (const Case& c : cases)
    {
        juce::XmlElement prefs("TmPrefs");
        if (c.tune != nullptr)
            prefs.setAttribute("tune", c.tune);
        if (c.withUi)
        {
            juce::XmlElement* ui = prefs.createNewChildElement("ui_prefs");
            for (const auto& [name, value] : c.ui)
                ui->setAttribute(name, value);
        }
        // A child with an unknown tag must be ignored. No case expects skin 3, so taking "lcd"
        // from here would show.
        prefs.createNewChildElement("Unknown")->setAttribute("lcd", 3);
        writeFrameFile(FindFolder::getPluginPrefFile(), prefs);
        start();
        const std::string label = prefs.toString(juce::XmlElement::TextFormat().singleLine()).toStdString();
        EXPECT_EQ(uiPrefs(), c.expected) << label;
        EXPECT_FLOAT_EQ(player->getParameter(26), c.expectedTune) << label;
        // Stopped here rather than by the next start(), so the old player is gone before the next
        // case's file is written.
        stop();
    }
}

TEST_F(PlayerFiles, APreferencesFileThatIsNotAFrameOfTmPrefsReadsAsAbsent)
{
    // The values differ from the defaults, so a player that accepted this root would show skin 3
    // and a tune of 0.1.
    juce::XmlElement other("TmPreferredPresets");
    other.setAttribute("tune", 0.1);
    other.createNewChildElement("ui_prefs")->setAttribute("lcd", 3);
    const juce::MemoryBlock otherFrame = CPlayerFileFrame::writeFrame(other);
    const juce::File file = FindFolder::getPluginPrefFile();
    // The first content decodes but has the wrong root. The plain XML has the right root but no
    // frame around it, and its 21 bytes leave out the terminating zero.
    const std::pair<const char*, juce::MemoryBlock> contents[] = {
        {"another root", otherFrame},
        {"plain XML", juce::MemoryBlock("<TmPrefs tune=\"0.1\"/>", 21)},
        {"empty", juce::MemoryBlock()},
        {"truncated", juce::MemoryBlock(otherFrame.getData(), otherFrame.getSize() / 2)},
    };
    for (const auto& [name, bytes] : contents)
    {
        ASSERT_TRUE(file.replaceWithData(bytes.getData(), bytes.getSize()));
        start();
        EXPECT_EQ(uiPrefs(), (SUiPrefs{0, 1, 1, 1, 0})) << name;
        EXPECT_FLOAT_EQ(player->getParameter(26), 0.5f) << name;
        stop();
    }
    // A folder in its place: nothing is read, and the player still starts.
    file.deleteFile();
    // The file had to be deleted first, since a directory cannot be created at a path that a file
    // holds.
    ASSERT_TRUE(file.createDirectory());
    start();
    EXPECT_TRUE(player->isInitialisationComplete());
}

TEST_F(PlayerFiles, AFavouriteMarkIsWrittenOneSecondLaterAndReadAtStartUp)
{
    const std::vector<SPresetDesc> lists = {presetDesc(4, 0, "F1", "One"), presetDesc(4, 1, "F2", "Two")};
    start(lists);
    const juce::File file = FindFolder::getPluginPrefPresetFile();
    player->getPresetManager()->setAttribute(preset("F2"), lumvane::vocabulary::kFavourite, "yes");
    // Runs what is already queued, so the check below shows that the mark is written neither at
    // once nor by a message posted at once.
    deliverPendingMessages();
    EXPECT_FALSE(file.existsAsFile());
    // Returns as soon as the file appears; the 3000 ms leave room for a slow machine beyond the
    // one-second delay.
    ASSERT_TRUE(runMessageLoopUntil([&] { return file.existsAsFile(); }, 3000));
    const auto preferred = readFrameFile(file);
    ASSERT_NE(preferred, nullptr);
    EXPECT_EQ(preferred->getTagName(), "TmPreferredPresets");
    ASSERT_EQ(childTags(*preferred), std::vector<std::string>{"FavPreset"});
    EXPECT_EQ(preferred->getChildElement(0)->toString(juce::XmlElement::TextFormat().singleLine().withoutHeader()),
              "<FavPreset 0=\"F2\"/>");
    stop();

    start(lists);
    auto& db = *static_cast<CPresetManager*>(player->getPresetManager());
    EXPECT_EQ(db.getFavoriteIds(), std::set<std::string>{"F2"});
    stop();

    // Another root marks nothing.
    juce::XmlElement wrong("TmPrefs");
    // The mark is on F1, not F2, and this file replaces the earlier one. The empty set below
    // therefore shows both that F1 was not read and that F2 was not remembered elsewhere.
    wrong.createNewChildElement("FavPreset")->setAttribute("0", "F1");
    writeFrameFile(file, wrong);
    start(lists);
    EXPECT_TRUE(static_cast<CPresetManager*>(player->getPresetManager())->getFavoriteIds().empty());
}

// Every file is replaced through a temporary file: a write that fails keeps the
// old file whole and leaves nothing beside it.
TEST_F(PlayerFiles, AWriteThatFailsKeepsTheOldFile)
{
    // Written before start(), because the player reads its user presets at start-up and U1 is
    // selected below. This file is plain XML text, not a frame.
    folders.writeFile("config/Quenvar/Brimvale/user_presets.prefs",
                      presetList({presetDesc(4, 0, "U1", "Mine")}, true)->toString().toStdString());
    start({presetDesc(4, 1, "F1")});
    player->setPreset(preset("U1"));
    player->saveSnapShot(1, false);
    // Each file is paired with the call that writes it, so the loop puts all four through the same
    // steps.
    const std::pair<juce::File, std::function<void()>> writes[] = {
        {FindFolder::getPluginPrefFile(), [&] { player->savePreferences(); }},
        {FindFolder::getPluginPrefPresetFile(), [&] { player->savePreferredPresets(false); }},
        {FindFolder::getSnapshotsFile(), [&] { player->saveSnapshots(false); }},
        {FindFolder::getUserPresetFile(), [&] { player->saveUserPresets(); }},
    };
    const juce::File folder = FindFolder::getPluginPrefFile().getParentDirectory();
    for (const auto& [file, write] : writes)
    {
        // Longer than the 8 bytes the limit allows, so a file cut short or partly overwritten
        // cannot pass for the old one.
        const std::string old = "the old contents of " + file.getFileName().toStdString();
        ASSERT_TRUE(file.replaceWithText(old));
        // Listed once the old file is in place, so any additional name afterwards was left by the
        // failed write.
        const std::vector<std::string> before = folderEntries(folder);
        {
            // The limit covers the whole process, including a log file the test output may go to,
            // so it is held for this one call only. It needs a name: an unnamed object would be
            // destroyed before the write.
            const CFileSizeLimit full;
            write();
        }
        EXPECT_EQ(file.loadFileAsString().toStdString(), old);
        EXPECT_EQ(folderEntries(folder), before) << file.getFileName();
        // And the same write succeeds without the limit.
        write();
        // Shows that the write does reach this file, so the unchanged contents above were due to
        // the limit.
        EXPECT_NE(file.loadFileAsString().toStdString(), old) << file.getFileName();
    }
}

TEST_F(PlayerFiles, TheFactoryListIsReadFromAFrameOfAPresetList)
{
    start();
    const juce::MemoryBlock list = CPlayerFileFrame::writeFrame(*presetList({presetDesc(4, 0, "F9")}));
    // Holds a well-formed preset under another root, so only the root can be the reason for
    // refusing it. The element takes ownership of the child added to it.
    juce::XmlElement bank("TessmoorBank");
    bank.addChildElement(presetElement(presetDesc(4, 1, "F8")));
    const juce::MemoryBlock wrongRoot = CPlayerFileFrame::writeFrame(bank);
    const std::string junk = "no frame at all";
    // No data, bytes that are not a frame and half a frame all give -2. A frame that decodes but
    // has another root gives -3, and success is 0.
    EXPECT_EQ(player->loadPresetBase(nullptr, 0), -2);
    EXPECT_EQ(player->loadPresetBase(junk.data(), junk.size()), -2);
    EXPECT_EQ(player->loadPresetBase(list.getData(), list.getSize() / 2), -2);
    EXPECT_EQ(player->loadPresetBase(wrongRoot.getData(), wrongRoot.getSize()), -3);
    // A refused list must add nothing to the database.
    EXPECT_EQ(preset("F8"), nullptr);
    // Loaded after the four refusals, which must not keep a good list from being read.
    EXPECT_EQ(player->loadPresetBase(list.getData(), list.getSize()), 0);
    ASSERT_NE(preset("F9"), nullptr);
    EXPECT_FALSE(preset("F9")->mIsUser);
}

} // namespace
} // namespace player_test
