#include "QuenvarPresets/CBank.h"
#include "QuenvarPresets/CCPFileIO.h"
#include "QuenvarPresets/CPreset.h"
#include "QuenvarPresets/PresetTree.h"
#include "TreeTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace store_test;

// Callers hand over buffers of at least kMaxName + 1 bytes; these leave room
// for the overlong names the tests try.
using Name = char[512];

// Adds a tree with a recording listener to the store helpers of StoreTest. Reading the listener
// with take also empties it, so each check sees only the events since the one before.
class PresetTreeEditTest : public StoreTest
{
protected:
    // The listener joins after the constructor has loaded the tree, so what it records comes from
    // the test's own edits. The returned tree is a local of the test and is destroyed before the
    // fixture's listener, whose address it was given.
    std::unique_ptr<PresetTree> open()
    {
        auto t = std::make_unique<PresetTree>(&identity);
        t->AddPresetTreeListener(&listener);
        return t;
    }

    // A new tree on the same folder shows what the edited tree holds, read
    // from a cache that equals the one a walk of the folders writes.
    void expectReloadShows(const PresetTree& t)
    {
        const std::string picture = describe(t);
        ASSERT_TRUE(exists(treeFile()));
        // The text is kept before any new tree is built, because it must be the cache the edit
        // left and not one written by a later constructor.
        const std::string cache = readFile(treeFile());
        {
            PresetTree fresh(&identity);
            EXPECT_EQ(picture, describe(fresh));
            // A flag that stays false shows that this tree came from the cache, not from a walk.
            EXPECT_FALSE(fresh.IsRebuildSet());
        }
        // Without the cache the next constructor has to walk the folders, and it writes the file
        // again. Equal text then means that the edit and the walk agree byte for byte.
        fs::remove(treeFile());
        PresetTree walked(&identity);
        EXPECT_EQ(picture, describe(walked));
        EXPECT_EQ(cache, readFile(treeFile()));
    }

    // strcpy does not check the length, so the text must stay below 512 bytes; the longest name
    // tried here has 255.
    static void set(Name& name, const std::string& text) { std::strcpy(name, text.c_str()); }

    RecordingListener listener;
};

// ---------------------------------------------------------------------------
// Create

TEST_F(PresetTreeEditTest, CreatingABankMakesOneSubBankWithOnePreset)
{
    // Zeta sorts behind Alpha and Beta, so the new bank stays in folder P2 and no renumbering
    // mixes into this test.
    makeStore({{"Alpha", false, {{"S", {{"a", ""}}}}}, {"Beta", false, {{"S", {{"a", ""}}}}}});
    auto t = open();
    Name bank, subBank, preset;
    set(bank, "Zeta");
    set(subBank, "");
    set(preset, "Lead");
    ASSERT_EQ(0, t->CreerRepertoireFichier(bank, subBank, preset));
    // The chosen names come back in the caller's buffers: the empty sub-bank name has become
    // Default0.
    EXPECT_STREQ("Zeta", bank);
    EXPECT_STREQ("Default0", subBank);
    EXPECT_STREQ("Lead", preset);
    // Events run from the inside out, with the preset before the sub-bank and the bank that hold
    // it.
    EXPECT_EQ((std::vector<std::string>{"preset", "subbank", "bank"}), listener.take());
    EXPECT_EQ("Alpha(U)[S{a}] Beta(U)[S{a}] Zeta(U)[Default0{Lead}]", describe(*t));
    const Snapshot expected = {{"NomPreset", "Zeta"},
                               {"B0", "<dir>"},
                               {"B0/NomBanque", "Default0"},
                               {"B0/I0", "<dir>"},
                               {"B0/I0/NomInstrument", "Lead"},
                               {"B0/I0/Parametres", ""}};
    EXPECT_EQ(expected, snapshot(bankFolder(2)));
    EXPECT_EQ("S{a@0.0.0,a@1.0.0} Default0{Lead@2.0.0}", describeAll(*t));
    expectReloadShows(*t);
}

TEST_F(PresetTreeEditTest, ANewBankIsSortedIntoPlace)
{
    makeStore({{"Beta", false, {{"S", {{"b", ""}}}}}, {"Gamma", false, {{"S", {{"g", ""}}}}}});
    auto t = open();
    // Recording starts once the tree is open, so the list holds the renames of the edit alone.
    RenameRecorder renames(save());
    Name bank, subBank, preset;
    set(bank, "Aaa");
    set(subBank, "New");
    set(preset, "");
    ASSERT_EQ(0, t->CreerRepertoireFichier(bank, subBank, preset));
    // Renumbering takes two passes. Aaa is written as P2, and moving it straight to P0 would
    // collide with Beta, so each folder first goes to the bare number of its new place and then
    // gets its letter back.
    EXPECT_EQ((std::vector<std::string>{"P2>0", "P0>1", "P1>2", "0>P0", "1>P1", "2>P2"}), renames.renames());
    EXPECT_EQ("Aaa(U)[New{Default0}] Beta(U)[S{b}] Gamma(U)[S{g}]", describe(*t));
    EXPECT_EQ("Aaa", readFile(bankFolder(0) + "/NomPreset"));
    EXPECT_EQ("b", readFile(presetFolder(1, 0, 0) + "/NomInstrument"));
    expectReloadShows(*t);
}

TEST_F(PresetTreeEditTest, UniqueNamesTakeTheFirstFreeSuffix)
{
    // The taken names decide the suffixes. Default0 exists, so an empty bank name becomes
    // Default1; Lead and Lead0 exist, so another Lead becomes Lead1; S exists without a suffix, so
    // the next one is S0.
    makeStore({{"Default0", false, {{"S", {{"Lead", ""}, {"Lead0", ""}}}}}});
    auto t = open();
    Name bank, subBank, preset;
    set(bank, "");
    set(subBank, "");
    set(preset, "");
    ASSERT_EQ(0, t->CreerRepertoireFichier(bank, subBank, preset));
    EXPECT_STREQ("Default1", bank);
    EXPECT_EQ((std::vector<std::string>{"preset", "subbank", "bank"}), listener.take());

    set(preset, "Lead");
    ASSERT_EQ(0, t->CreerRepertoireInstrument(preset, 0, 0));
    EXPECT_STREQ("Lead1", preset);
    EXPECT_EQ(std::vector<std::string>{"preset"}, listener.take());
    set(subBank, "S");
    set(preset, "x");
    ASSERT_EQ(0, t->CreerRepertoireBanque(subBank, preset, 0));
    EXPECT_STREQ("S0", subBank);
    EXPECT_EQ((std::vector<std::string>{"preset", "subbank"}), listener.take());
    // Names need to be unique only among siblings: the new bank Default1 can hold a sub-bank
    // Default0 with a preset Default0.
    EXPECT_EQ("Default0(U)[S{Lead,Lead0,Lead1},S0{x}] Default1(U)[Default0{Default0}]", describe(*t));
    expectReloadShows(*t);
}

TEST_F(PresetTreeEditTest, RefusedCreationsChangeNothing)
{
    makeStore({{"A", false, {{"S", {{"a", ""}}}}}});
    auto t = open();
    const Snapshot before = snapshot(base());
    const std::string picture = describe(*t);
    for (const std::string& bad : {std::string("two words"), std::string("x{y"), std::string("caf\xc3\xa9"),
                                   std::string("a\tb"), std::string(255, 'n')})
    {
        Name a, b, c;
        set(a, bad);
        set(b, "ok");
        set(c, "ok");
        EXPECT_EQ(-1, t->CreerRepertoireFichier(a, b, c)) << bad;
        set(a, "ok");
        set(c, bad);
        // Here the bank and sub-bank names are fine and only the preset name is bad, so it has to
        // be found before any folder is made.
        EXPECT_EQ(-1, t->CreerRepertoireFichier(a, b, c)) << bad;
        EXPECT_EQ(-1, t->CreerRepertoireBanque(c, b, 0)) << bad;
        EXPECT_EQ(-1, t->CreerRepertoireInstrument(c, 0, 0)) << bad;
    }
    Name missing;
    set(missing, "x");
    // Now the names are good and the parent is missing: the store has one bank with one sub-bank,
    // so index 1 is already past the end.
    EXPECT_EQ(-1, t->CreerRepertoireBanque(missing, missing, 1));
    EXPECT_EQ(-1, t->CreerRepertoireInstrument(missing, 0, 1));
    EXPECT_EQ(-1, t->CreerRepertoireInstrument(missing, 5, 0));
    EXPECT_EQ(before, snapshot(base()));
    EXPECT_EQ(picture, describe(*t));
    EXPECT_TRUE(listener.take().empty());

    // Created names fit the callers' 128-byte buffers, suffix included.
    Name full;
    set(full, std::string(128, 'n'));
    // With its terminator a name of 128 characters needs 129 bytes, one more than the buffer has;
    // 127 characters just fit.
    EXPECT_EQ(-1, t->CreerRepertoireInstrument(full, 0, 0));
    set(full, std::string(127, 'n'));
    ASSERT_EQ(0, t->CreerRepertoireInstrument(full, 0, 0));
    listener.take();
    const Snapshot created = snapshot(base());
    set(full, std::string(127, 'n'));
    // The name is taken now, and a suffix would bring it to 128 characters, so the call is refused
    // instead of cutting the name.
    EXPECT_EQ(-1, t->CreerRepertoireInstrument(full, 0, 0));
    EXPECT_TRUE(listener.take().empty());
    EXPECT_EQ(created, snapshot(base()));
}

TEST_F(PresetTreeEditTest, AFailedCreationLeavesTheTreeAsItWas)
{
    makeStore({{"A", false, {{"S", {{"a", ""}}}}}});
    auto t = open();
    const std::string picture = describe(*t);
    Name bank, subBank, preset;
    set(bank, std::string(40, 'B'));
    set(subBank, "S");
    set(preset, "p");
    {
        // The limit lasts for this block and makes the write of a 40-byte name fail, while S and p
        // would fit. In the second call only the preset name is too long.
        FileSizeLimit limit(10);
        EXPECT_NE(0, t->CreerRepertoireFichier(bank, subBank, preset));
        set(preset, std::string(40, 'p'));
        EXPECT_NE(0, t->CreerRepertoireInstrument(preset, 0, 0));
    }
    EXPECT_EQ(picture, describe(*t));
    // No half-made P1 or I1 may remain, since a later walk would find it.
    EXPECT_EQ((std::vector<std::string>{"P0"}), entries(save()));
    EXPECT_EQ((std::vector<std::string>{"I0", "NomBanque"}), entries(subBankFolder(0, 0)));
    EXPECT_FALSE(exists(treeFile()));
    // With the cache gone, this tree has to read the folders, so its listing also shows that the
    // disk is as before.
    PresetTree fresh(&identity);
    EXPECT_EQ(picture, describe(fresh));
}

// ---------------------------------------------------------------------------
// Rename

TEST_F(PresetTreeEditTest, RenamingAPresetSortsAndRenumbersItsFolders)
{
    makeStore({{"A", false, {{"S", {{"Bass", "b 1\n"}, {"Chord", "c 2\n"}}}}}});
    auto t = open();
    RenameRecorder renames(subBankFolder(0, 0));
    Name name;
    set(name, "Zap");
    ASSERT_EQ(0, t->EcritureNomInstrument(name, 0, 0, 0));
    // Zap sorts behind Chord, so the two presets swap places: Chord goes from I1 over 0 to I0, and
    // the renamed preset from I0 over 1 to I1. Parameter files travel inside their folders.
    EXPECT_EQ((std::vector<std::string>{"I1>0", "I0>1", "0>I0", "1>I1"}), renames.renames());
    EXPECT_EQ("A(U)[S{Chord,Zap}]", describe(*t));
    EXPECT_EQ("c 2\n", readFile(presetFolder(0, 0, 0) + "/Parametres"));
    // A rename stores the name with its terminating zero, four bytes for Zap, whereas creation
    // stores it without. The explicit length keeps the zero in the expected string.
    EXPECT_EQ(std::string("Zap\0", 4), readFile(presetFolder(0, 0, 1) + "/NomInstrument"));
    EXPECT_EQ(std::vector<std::string>{"preset"}, listener.take());
    EXPECT_EQ("S{Chord@0.0.0,Zap@0.0.1}", describeAll(*t));
    expectReloadShows(*t);
}

TEST_F(PresetTreeEditTest, RenamingBanksAndSubBanks)
{
    makeStore({{"Strings", true, {{"S", {{"a", ""}}}, {"T", {{"b", ""}}}}}, {"Mine", false, {{"S", {{"c", ""}}}}}});
    auto t = open();
    Name name;
    set(name, "Violins");
    ASSERT_EQ(0, t->EcritureNomFichier(name, 0));
    // The factory mark lives in the name file behind the name, and the rename keeps it. Violins
    // takes 7 bytes, the space and mark 8 and the zero 1, which makes 16.
    EXPECT_EQ(std::string("Violins FACTORY\0", 16), readFile(bankFolder(0) + "/NomPreset"));
    EXPECT_EQ(0, t->IsBankWritable(0));
    EXPECT_EQ(std::vector<std::string>{"bank"}, listener.take());

    set(name, "Alpha");
    ASSERT_EQ(0, t->EcritureNomFichier(name, 1));
    EXPECT_EQ(std::vector<std::string>{"bank"}, listener.take());
    EXPECT_EQ(std::string("Alpha\0", 6), readFile(bankFolder(1) + "/NomPreset"));
    // Alpha stays second although its name sorts first, because factory banks come before user
    // banks.
    EXPECT_EQ("Violins(F)[S{a},T{b}] Alpha(U)[S{c}]", describe(*t));

    set(name, "R");
    // T becomes R and moves ahead of S, so its preset b is found under sub-bank 0 afterwards.
    ASSERT_EQ(0, t->EcritureNomBanque(name, 0, 1));
    EXPECT_EQ(std::vector<std::string>{"subbank"}, listener.take());
    EXPECT_EQ("Violins(F)[R{b},S{a}] Alpha(U)[S{c}]", describe(*t));
    EXPECT_EQ(std::string("R\0", 2), readFile(subBankFolder(0, 0) + "/NomBanque"));
    EXPECT_EQ("b", readFile(presetFolder(0, 0, 0) + "/NomInstrument"));
    expectReloadShows(*t);
}

TEST_F(PresetTreeEditTest, RefusedRenamesChangeNeitherDiskNorMemory)
{
    makeStore({{"Bank", false, {{"Sub", {{"Pre", "x 1\n"}}}}}});
    auto t = open();
    const Snapshot before = snapshot(base());
    const std::string picture = describe(*t);
    // An empty name is refused here, while the creating calls take it as a request for a default
    // name.
    for (const std::string& bad : {std::string(""), std::string("two words"), std::string("User FACTORY"),
                                   std::string(255, 'n'), std::string("x{y"), std::string("\x80")})
    {
        Name name;
        set(name, bad);
        EXPECT_EQ(-1, t->EcritureNomFichier(name, 0)) << bad;
        EXPECT_EQ(-1, t->EcritureNomBanque(name, 0, 0)) << bad;
        EXPECT_EQ(-1, t->EcritureNomInstrument(name, 0, 0, 0)) << bad;
        // These calls also take a name for an existing item, and must refuse the same texts.
        EXPECT_EQ(-1, t->SetBankFileName(name, 0)) << bad;
        EXPECT_EQ(-1, t->SetSubBankFileName(name, 0, 0)) << bad;
        EXPECT_EQ(-1, t->SetPresetFileName(name, 0, 0, 0)) << bad;
    }
    Name fine;
    set(fine, "Fine");
    // Each index is one past the last item of its level.
    EXPECT_EQ(-1, t->EcritureNomFichier(fine, 1));
    EXPECT_EQ(-1, t->EcritureNomBanque(fine, 0, 1));
    EXPECT_EQ(-1, t->EcritureNomInstrument(fine, 0, 0, 1));
    EXPECT_EQ(-1, t->EcritureNomInstrument(nullptr, 0, 0, 0));
    EXPECT_EQ(before, snapshot(base()));
    EXPECT_EQ(picture, describe(*t));
    EXPECT_TRUE(listener.take().empty());
    // The attempt with User FACTORY must not have turned this into a factory bank.
    EXPECT_EQ(1, t->IsBankWritable(0));
}

TEST_F(PresetTreeEditTest, ARenameWhoseNameFileCannotBeWrittenChangesNothing)
{
    makeStore({{"Bank", false, {{"Sub", {{"Pre", ""}}}}}});
    auto t = open();
    Name name;
    set(name, std::string(64, 'z'));
    {
        // The name has 64 bytes and the limit is 16, so the failure comes while the name file is
        // being written.
        FileSizeLimit limit(16);
        EXPECT_NE(0, t->EcritureNomInstrument(name, 0, 0, 0));
    }
    EXPECT_EQ("Bank(U)[Sub{Pre}]", describe(*t));
    // The old name is still complete, so the failed write cannot have cut the existing file.
    EXPECT_EQ("Pre", readFile(presetFolder(0, 0, 0) + "/NomInstrument"));
    EXPECT_TRUE(listener.take().empty());
    PresetTree fresh(&identity);
    EXPECT_EQ("Bank(U)[Sub{Pre}]", describe(fresh));
}

// ---------------------------------------------------------------------------
// Delete

TEST_F(PresetTreeEditTest, DeletingABankRenumbersTheOthers)
{
    makeStore({{"A", false, {{"S", {{"a", ""}}}}}, {"B", false, {{"S", {{"b", ""}}}}}, {"C", false, {{"S", {{"c", ""}}}}}});
    auto t = open();
    // Removing A moves B from P1 to P0 and C from P2 to P1. The recorder shows the order of those
    // steps, not just the folders that result.
    RenameRecorder renames(save());
    ASSERT_EQ(0, t->SuprimeRepertoireFichier(0));
    // The deleted bank leaves the list with one rename, then its folder goes.
    EXPECT_EQ((std::vector<std::string>{"P0>~P0", "P1>0", "P2>1", "0>P0", "1>P1"}), renames.renames());
    EXPECT_EQ((std::vector<std::string>{"P0", "P1"}), entries(save()));
    EXPECT_EQ("B(U)[S{b}] C(U)[S{c}]", describe(*t));
    EXPECT_EQ("S{b@0.0.0,c@1.0.0}", describeAll(*t));
    EXPECT_EQ(std::vector<std::string>{"bank"}, listener.take());
    expectReloadShows(*t);

    // An index past the end counts as nothing to do for DeleteBank, which returns 0, whereas
    // DeleteBankFile reports it with -21.
    EXPECT_EQ(0, t->DeleteBank(7));
    EXPECT_EQ("B(U)[S{b}] C(U)[S{c}]", describe(*t));
    EXPECT_EQ(-21, t->DeleteBankFile(7));
}

TEST_F(PresetTreeEditTest, DeletingSubBanksAndPresets)
{
    makeStore({{"A", false, {{"R", {{"r", ""}}}, {"S", {{"a", ""}, {"b", "x 1\n"}, {"c", ""}}}}}});
    auto t = open();
    // The indices name bank 0, sub-bank 1 and preset 0, which is a in S. Its followers move up, so
    // b arrives at I0 with its parameters and I2 no longer exists.
    ASSERT_EQ(0, t->SuprimeRepertoireInstrument(0, 1, 0));
    EXPECT_EQ(std::vector<std::string>{"preset"}, listener.take());
    EXPECT_EQ("A(U)[R{r},S{b,c}]", describe(*t));
    EXPECT_EQ("x 1\n", readFile(presetFolder(0, 1, 0) + "/Parametres"));
    EXPECT_FALSE(exists(presetFolder(0, 1, 2)));
    expectReloadShows(*t);

    ASSERT_EQ(0, t->SuprimeRepertoireBanque(0, 0));
    EXPECT_EQ(std::vector<std::string>{"subbank"}, listener.take());
    EXPECT_EQ("A(U)[S{b,c}]", describe(*t));
    // With R gone, S has become sub-bank 0, and b is reached there.
    EXPECT_EQ("b", readFile(presetFolder(0, 0, 0) + "/NomInstrument"));
    expectReloadShows(*t);

    const Snapshot before = snapshot(base());
    // The answers to a missing parent differ, 0 from DeletePreset and -1 from DeleteSubBank, but
    // neither touches the disk or raises an event.
    EXPECT_EQ(0, t->DeletePreset(4, 0, 0));
    EXPECT_EQ(0, t->DeletePreset(0, 4, 0));
    EXPECT_EQ(-1, t->DeleteSubBank(4, 0));
    EXPECT_TRUE(listener.take().empty());
    EXPECT_EQ(before, snapshot(base()));

    // The last preset and the last sub-bank may go; the empty items make
    // the cache unreadable, so the next construction walks.
    ASSERT_EQ(0, t->DeletePreset(0, 0, 0));
    // The same index works twice because c has moved to place 0 after b went.
    ASSERT_EQ(0, t->DeletePreset(0, 0, 0));
    EXPECT_EQ("A(U)[S{}]", describe(*t));
    PresetTree fresh(&identity);
    EXPECT_TRUE(fresh.IsRebuildSet());
    EXPECT_EQ("A(U)[S{}]", describe(fresh));
}

// ---------------------------------------------------------------------------
// Sort

TEST_F(PresetTreeEditTest, FactoryBanksComeFirstEachGroupByName)
{
    struct Case
    {
        std::vector<BankLayout> banks;
        std::string sorted;
    };
    const SubBankLayout sub{"S", {{"p", ""}}};
    // Each row gives the banks in folder order and the listing expected after the sort. In the
    // last row two factory banks are both called C; their sub-banks S and T tell them apart and
    // show that equal names keep their order.
    const std::vector<Case> cases = {
        {{{"B", true, {sub}}, {"A", false, {sub}}, {"D", true, {sub}}}, "B(F)[S{p}] D(F)[S{p}] A(U)[S{p}]"},
        {{{"b", false, {sub}}, {"a", false, {sub}}}, "a(U)[S{p}] b(U)[S{p}]"},
        {{{"Z", false, {sub}}, {"Y", true, {sub}}, {"A", true, {sub}}, {"M", false, {sub}}},
         "A(F)[S{p}] Y(F)[S{p}] M(U)[S{p}] Z(U)[S{p}]"},
        {{{"C", true, {sub}}, {"A", false, {sub}}, {"C", true, {{"T", {{"q", ""}}}}}}, "C(F)[S{p}] C(F)[T{q}] A(U)[S{p}]"},
    };
    for (const Case& c : cases)
    {
        // The whole root goes between rows, so a tree cannot pick up files from the row before.
        fs::remove_all(root());
        fs::create_directories(save());
        makeStore(c.banks);
        auto t = open();
        ASSERT_EQ(0, t->Sort());
        EXPECT_EQ(c.sorted, describe(*t));
        expectReloadShows(*t);
    }
    // Sorting raises no events, in contrast to the edits above.
    EXPECT_TRUE(listener.take().empty());
}

// ---------------------------------------------------------------------------
// The engine's import: a written bank added, named and sorted.

TEST_F(PresetTreeEditTest, AnImportedBankJoinsTheTree)
{
    makeStore({{"Beta", false, {{"S", {{"b", ""}}}}}});
    auto t = open();
    // The bank is assembled from heap objects and written to disk before the tree knows of it.
    // Each object is handed on to its parent, and the bank to the tree, so the test deletes none
    // of them.
    auto* bank = new CBank(&identity);
    bank->SetName("Alpha");
    auto* subBank = new CSubBank(&identity);
    subBank->SetName("New");
    auto* preset = new CPreset();
    preset->SetName("n");
    preset->AddParam(new CParam("a", "1"));
    subBank->AddPreset(preset, "", 0, false);
    bank->AddSubBank(subBank, "", false);
    ASSERT_EQ(0, bank->CreateBankDirectory());
    ASSERT_EQ(0, t->AddBank(bank, false));
    Name name;
    set(name, "Alpha");
    // The added bank sits at index 1, behind Beta, until Sort moves it to the front.
    ASSERT_EQ(0, t->SetBankFileName(name, 1));
    // There is no cache at this stage; it must be back by the end, because expectReloadShows
    // starts by reading it.
    EXPECT_FALSE(exists(treeFile()));
    ASSERT_EQ(0, t->Sort());
    EXPECT_EQ("Alpha(U)[New{n}] Beta(U)[S{b}]", describe(*t));
    EXPECT_EQ("a 1\n", readFile(presetFolder(0, 0, 0) + "/Parametres"));
    EXPECT_EQ(0, t->FileSessionModified());
    expectReloadShows(*t);
}

// ---------------------------------------------------------------------------
// Links inside the store

TEST_F(PresetTreeEditTest, LinksInsideTheStoreNeverLeadOutside)
{
    // The outside folder has the name files of all three levels, so a link to it would pass for a
    // bank, a sub-bank or a preset if it were followed.
    const std::string outside = folders.root() + "/outside";
    writeFile(outside + "/NomPreset", "Foreign");
    writeFile(outside + "/NomBanque", "Foreign");
    writeFile(outside + "/NomInstrument", "Foreign");
    writeFile(outside + "/Parametres", "secret 1\n");
    writeFile(outside + "/B0/NomBanque", "Foreign");
    writeFile(outside + "/B0/I0/NomInstrument", "Foreign");
    const Snapshot kept = snapshot(outside);
    makeStore({{"A", false, {{"S", {{"a", ""}}}}}});
    // Inside a real preset the parameter file itself becomes a link; the three links after it
    // stand where the next preset, sub-bank and bank folders would be.
    fs::remove(presetFolder(0, 0, 0) + "/Parametres");
    fs::create_symlink(outside + "/Parametres", presetFolder(0, 0, 0) + "/Parametres");
    fs::create_symlink(outside, presetFolder(0, 0, 1));
    fs::create_symlink(outside, subBankFolder(0, 1));
    fs::create_symlink(outside, bankFolder(1));

    auto t = open();
    EXPECT_EQ("A(U)[S{a}]", describe(*t));
    // Both the linked file in a real preset and presets behind linked folders give null, for
    // reading and for writing.
    EXPECT_EQ(nullptr, t->OuvrirFichierMultiPatchLecture(0, 0, 0));
    EXPECT_EQ(nullptr, t->OuvrirFichierMultiPatchEcriture(0, 0, 0));
    EXPECT_EQ(nullptr, t->OuvrirFichierMultiPatchLecture(0, 0, 1));
    EXPECT_EQ(nullptr, t->OuvrirFichierMultiPatchEcriture(1, 0, 0));
    CBank exporter(&identity);
    std::unique_ptr<CCPFileIO> target(CCPFileIO::GetFileIO(&identity));
    ASSERT_EQ(ERR_NO, target->Open(":export", "wb"));
    // Following the link here would copy the outside text into the exported file.
    EXPECT_EQ(ERR_OPEN, exporter.ExportBank(target.get(), 0, identity.getSavePath(), 0, -1, -1));
    target->Close();

    Name a, b, c;
    set(a, "B");
    set(b, "T");
    set(c, "p");
    // The new bank is due at P1, where a link stands. The link has to give way to a real folder,
    // since writing through it would change the files outside; the sub-bank and the preset below
    // meet the same case.
    ASSERT_EQ(0, t->CreerRepertoireFichier(a, b, c));
    set(b, "U");
    set(c, "q");
    ASSERT_EQ(0, t->CreerRepertoireBanque(b, c, 0));
    set(c, "r");
    ASSERT_EQ(0, t->CreerRepertoireInstrument(c, 0, 0));
    EXPECT_EQ("A(U)[S{a,r},U{q}] B(U)[T{p}]", describe(*t));
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(bankFolder(1))));
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(subBankFolder(0, 1))));
    EXPECT_FALSE(fs::is_symlink(fs::symlink_status(presetFolder(0, 0, 1))));
    EXPECT_EQ(kept, snapshot(outside));
    expectReloadShows(*t);

    // Bank A was laid out with the linked parameter file, so deleting it must remove the link and
    // not what the link points to.
    ASSERT_EQ(0, t->DeleteBank(0));
    EXPECT_EQ("B(U)[T{p}]", describe(*t));
    EXPECT_EQ(kept, snapshot(outside));
}

// ---------------------------------------------------------------------------
// Copy, sessions and the repair pass

TEST_F(PresetTreeEditTest, CopiesRebuildTheTree)
{
    // The presets are given as b before a, and the listing keeps that order: neither opening nor
    // copying sorts them.
    makeStore({{"A", false, {{"S", {{"b", ""}, {"a", ""}}}}}, {"B", false, {{"T", {{"c", ""}}}}}});
    auto t = open();
    EXPECT_EQ(0, t->CopyPresetFile(0, 0, 1, 0));
    EXPECT_EQ(std::vector<std::string>{"subbank"}, listener.take());
    EXPECT_EQ("A(U)[S{b,a}] B(U)[T{c}]", describe(*t));
    EXPECT_EQ(0, t->CopySubBankFile(1, 0));
    EXPECT_EQ(std::vector<std::string>{"subbank"}, listener.take());
    // An index of 5 lies beyond this store; the call still returns 0 but raises no event.
    EXPECT_EQ(0, t->CopyPresetFile(0, 5, 1, 0));
    EXPECT_TRUE(listener.take().empty());
    expectReloadShows(*t);
}

TEST_F(PresetTreeEditTest, SessionFiles)
{
    makeStore({{"A", false, {{"S", {{"a", ""}}}}}});
    auto t = open();
    EXPECT_EQ(0, PresetTree::GetNbSessions());
    EXPECT_EQ(0, t->CreateSessionFile(1));
    EXPECT_EQ(0, t->UpdateSessionTree());
    EXPECT_EQ(0, t->CheckSessionFileQuit());

    EXPECT_EQ(0, t->IsMSFExisting(2));
    // The number ends the file name, so 2 stands for modified2, and 3 further down for running3.
    EXPECT_EQ(0, t->CreateMSF(2));
    EXPECT_TRUE(exists(root() + "/modified2"));
    EXPECT_EQ(1, t->IsMSFExisting(2));
    EXPECT_EQ(0, t->RemoveMSF(2));
    EXPECT_EQ(0, t->IsMSFExisting(2));
    writeFile(root() + "/running3", "");
    EXPECT_EQ(0, t->RemoveSessionFile(3));
    EXPECT_FALSE(exists(root() + "/running3"));

    writeFile(root() + "/session.dat", "");
    // Each call clears at most one leftover here: the first removes session.dat and spares the
    // cache, the second removes the cache, and the third finds neither and still returns 0.
    EXPECT_EQ(0, t->CheckSessionFileLaunch());
    EXPECT_FALSE(exists(root() + "/session.dat"));
    EXPECT_TRUE(exists(treeFile()));
    EXPECT_EQ(0, t->CheckSessionFileLaunch());
    EXPECT_FALSE(exists(treeFile()));
    EXPECT_EQ(0, t->CheckSessionFileLaunch());
}

TEST_F(PresetTreeEditTest, TheRepairPassMendsWithoutLosingParameters)
{
    const std::string outside = folders.root() + "/outside";
    writeFile(outside + "/secret", "keep");
    makeStore({{"A", false, {{"S", {{"a", "x 1\n"}}}}}});
    // The cache lists the sound store and still counts its one bank, so the
    // load reads it and leaves the damage below to the repair pass (a walk
    // would put the numbering right first).
    { PresetTree cached(&identity); }
    // A file, a folder and a link that are not bank folders must all leave the save folder, the
    // link without harm to its target.
    writeFile(save() + "/stray", "x");
    fs::create_directories(save() + "/Other/deep");
    fs::create_symlink(outside, save() + "/linked");
    // Bank folders P0, P2 (nothing else): P2 becomes P1.
    writeFile(bankFolder(2) + "/NomPreset", "Two");
    writeFile(subBankFolder(2, 0) + "/NomBanque", "T");
    writeFile(presetFolder(2, 0, 0) + "/Parametres", "kept 7\n");
    writeFile(presetFolder(2, 0, 0) + "/Patch1", "p 1\n");
    writeFile(presetFolder(2, 0, 0) + "/junk", "x");
    fs::create_directories(presetFolder(2, 0, 0) + "/sub");
    // The name file is a link, so the pass puts a real file with the default name in its place and
    // keeps Parametres and Patch1; junk and the folder sub go.
    fs::create_symlink(outside + "/secret", presetFolder(2, 0, 0) + "/NomInstrument");
    // I3 leaves a gap in the numbers and has no parameter file. It ends as I2 with an empty one.
    fs::create_directories(subBankFolder(0, 0) + "/I3");
    writeFile(subBankFolder(0, 0) + "/I3/NomInstrument", std::string("Three\0", 6));
    // A preset left under a bare number by an interrupted renumbering keeps
    // the place it was moved to.
    writeFile(subBankFolder(0, 0) + "/1/NomInstrument", "One");
    writeFile(subBankFolder(0, 0) + "/1/Parametres", "one 1\n");
    // A bank folder with nothing in it is filled with default names at all three levels.
    fs::create_directories(bankFolder(3));

    auto t = open();
    EXPECT_EQ(0, t->CheckRootDir());
    // The flag is set and the cache is gone, so the next construction has to walk the mended
    // folders.
    EXPECT_TRUE(t->IsRebuildSet());
    EXPECT_FALSE(exists(treeFile()));
    EXPECT_EQ((std::vector<std::string>{"P0", "P1", "P2", "controlMidi"}), entries(save()));
    EXPECT_EQ("", readFile(save() + "/controlMidi"));
    EXPECT_EQ("Two", readFile(bankFolder(1) + "/NomPreset"));
    EXPECT_EQ("Default_Bank", readFile(bankFolder(2) + "/NomPreset"));
    EXPECT_EQ("Default_SubBank", readFile(subBankFolder(2, 0) + "/NomBanque"));
    EXPECT_EQ("Default_Preset", readFile(presetFolder(2, 0, 0) + "/NomInstrument"));
    EXPECT_EQ((Snapshot{{"NomInstrument", "Default_Preset"}, {"Parametres", "kept 7\n"}, {"Patch1", "p 1\n"}}),
              snapshot(presetFolder(1, 0, 0)));
    // I0, the bare 1 and I3 have become I0, I1 and I2, in the order of their numbers.
    EXPECT_EQ((std::vector<std::string>{"I0", "I1", "I2", "NomBanque"}), entries(subBankFolder(0, 0)));
    EXPECT_EQ("one 1\n", readFile(presetFolder(0, 0, 1) + "/Parametres"));
    EXPECT_EQ("x 1\n", readFile(presetFolder(0, 0, 0) + "/Parametres"));
    EXPECT_EQ(std::string("Three\0", 6), readFile(presetFolder(0, 0, 2) + "/NomInstrument"));
    EXPECT_EQ("", readFile(presetFolder(0, 0, 2) + "/Parametres"));
    EXPECT_EQ("keep", readFile(outside + "/secret"));
    EXPECT_EQ(std::vector<std::string>{"secret"}, entries(outside));

    PresetTree fresh(&identity);
    EXPECT_EQ("A(U)[S{a,One,Three}] Two(U)[T{Default_Preset}] Default_Bank(U)[Default_SubBank{Default_Preset}]",
              describe(fresh));

    // A sound store is left alone.
    const Snapshot before = snapshot(save());
    PresetTree again(&identity);
    // The result is 0 with or without repairs, so the flag is what shows that this second pass
    // found nothing to mend.
    EXPECT_EQ(0, again.CheckRootDir());
    EXPECT_FALSE(again.IsRebuildSet());
    EXPECT_EQ(before, snapshot(save()));
}

// A file or folder whose name holds ':' would, joined to its folder's path,
// name an item below a sibling; the repair pass must not reach that item.
TEST_F(PresetTreeEditTest, TheRepairPassNeverReachesThroughANameHoldingTheSeparator)
{
    makeStore({{"A", false, {{"S", {{"a", "x 1\n"}}}}}});
    // Read as a path with ':' between its parts, this name means NomBanque inside sub-bank 0, and
    // the folder made next means that sub-bank's preset I0. Removing either stray by such a path
    // would destroy sound data.
    writeFile(bankFolder(0) + "/B0:NomBanque", "stray");
    fs::create_directories(bankFolder(0) + "/B0:I0");
    const Snapshot before = snapshot(subBankFolder(0, 0));
    auto t = open();
    EXPECT_EQ(0, t->CheckRootDir());
    // Only the sub-bank folder is compared, so the test leaves open what becomes of the two
    // strays.
    EXPECT_EQ(before, snapshot(subBankFolder(0, 0)));
    EXPECT_EQ("A(U)[S{a}]", describe(PresetTree(&identity)));
}

} // namespace
