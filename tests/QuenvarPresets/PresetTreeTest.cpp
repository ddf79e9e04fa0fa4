/*
 * Lays preset stores out as folders on disk, builds a PresetTree over them and compares the tree,
 * printed as one line of text, with the expected picture. Construction either reads the cache file
 * or walks the folders and writes that file, so many tests build a second tree, or change files
 * between two builds, to tell the two paths apart. The fixture and its helpers come from
 * TreeTestSupport.h; the disk is the only state that passes from one tree to the next. The later
 * tests cover the openers that read and write preset files, and the listeners.
 */
#include "QuenvarPresets/CBank.h"
#include "QuenvarPresets/CCPFileIO.h"
#include "QuenvarPresets/CPreset.h"
#include "QuenvarPresets/PresetTree.h"
#include "TreeTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace store_test;

// The flag selects a factory bank, shown as (F), over a user bank, shown as (U). A preset is a
// name and the text of its Parametres file. The three sub-banks across two banks matter to the
// tests of the All bank, which sits at position 2.
const std::vector<BankLayout> kTwoBanks = {
    {"Pads", false, {{"Warm", {{"A", "x 1\n"}, {"B", ""}}}, {"Cold", {{"C", ""}}}}},
    {"Leads", true, {{"Keys", {{"D", ""}}}}},
};

class PresetTreeTest : public StoreTest
{
protected:
    // Construction does the loading, so each call looks at the disk afresh, and a call whose
    // result is dropped still leaves a cache file behind.
    std::unique_ptr<PresetTree> tree() { return std::make_unique<PresetTree>(&identity); }

    // What a tree built from the folders alone holds, and the cache it writes.
    std::string walked(std::string* cache = nullptr)
    {
        const std::string saved = exists(treeFile()) ? readFile(treeFile()) : std::string();
        const bool had = exists(treeFile());
        fs::remove(treeFile());
        const std::string text = describe(*tree());
        if (cache != nullptr)
            *cache = readFile(treeFile());
        if (had)
            writeFile(treeFile(), saved);
        else
            fs::remove(treeFile());
        return text;
    }
};

TEST_F(PresetTreeTest, TheWalkWritesTheCacheFile)
{
    makeStore(kTwoBanks);
    auto t = tree();
    EXPECT_EQ("Pads(U)[Warm{A,B},Cold{C}] Leads(F)[Keys{D}]", describe(*t));
    const std::string expected = expectedCache(kTwoBanks);
    EXPECT_EQ(expected, readFile(treeFile()));
    // A record is a four-character tag, a two-byte length with the high byte first, and the value:
    // PELL, 0, 4, 0000 takes 10 bytes. The five records here take 10 + 8 + 10 + 10 + 8 = 46. The
    // explicit size keeps the zero bytes, and the split literals stop a hex escape from swallowing
    // the digits that follow it.
    EXPECT_EQ(std::string("PELL\x00\x04" "0000NBBK\x00\x02" "02BANK\x00\x04PadsTYPE\x00\x04USERNBSB\x00\x02" "02", 46),
              expected.substr(0, 46));
    // An absent cache does not set the flag; a cache that is present but rejected does, as
    // DamagedCacheTest checks.
    EXPECT_FALSE(t->IsRebuildSet());
    // Taking exactly four characters means the check does not depend on a terminator after the
    // version.
    EXPECT_EQ("0000", std::string(t->GetVersion(), 4));

    // After an edit the tree writes the cache from memory, as a walk would.
    ASSERT_EQ(0, t->Sort());
    EXPECT_EQ("Leads(F)[Keys{D}] Pads(U)[Warm{A,B},Cold{C}]", describe(*t));
    EXPECT_EQ(expectedCache({kTwoBanks[1], kTwoBanks[0]}), readFile(treeFile()));
}

TEST_F(PresetTreeTest, QueriesByPosition)
{
    // Positions 0 and 1 are the stored banks and position 2, one past them, is the All bank.
    // GetNbBank leaves it out and GetNbrFichiers counts it, hence 2 and 3.
    makeStore(kTwoBanks);
    auto t = tree();
    EXPECT_EQ(2, t->GetNbBank());
    EXPECT_EQ(3, t->GetNbrFichiers());
    EXPECT_STREQ("Pads", t->GetBankName(0));
    EXPECT_STREQ("Leads", t->lectureNomFichier(1));
    EXPECT_STREQ("All", t->GetBankName(2));
    EXPECT_STREQ("Error", t->GetBankName(3));
    EXPECT_STREQ("Error", t->GetBankName(-1));
    EXPECT_EQ(nullptr, t->GetBankAt(-1));
    EXPECT_EQ(nullptr, t->GetBankAt(3));
    EXPECT_EQ(t->GetBankAll(), t->GetBankAt(2));
    // The bank object carries its own placeholder name; the text All comes from the tree's
    // GetBankName, so the two answers differ for the same bank.
    EXPECT_STREQ("Bank?", t->GetBankAll()->GetName());
    EXPECT_EQ(1, t->IsBankWritable(0));
    EXPECT_EQ(0, t->IsBankWritable(1));
    EXPECT_EQ(0, t->IsBankWritable(2));
    EXPECT_EQ(0, t->IsBankWritable(7));
    EXPECT_STREQ("Cold", t->GetSubBankName(0, 1));
    EXPECT_STREQ("Cold", t->lectureNomBanque(0, 1));
    // Within the All bank the sub-banks run on across banks: Warm is 0, Cold is 1 and Keys, the
    // first of bank 1, is 2.
    EXPECT_STREQ("Keys", t->GetSubBankName(2, 2));
    EXPECT_STREQ("Error", t->GetSubBankName(0, 2));
    EXPECT_STREQ("Error", t->GetSubBankName(5, 0));
    EXPECT_STREQ("B", t->GetPresetName(0, 0, 1));
    EXPECT_STREQ("B", t->lectureNomInstrument(0, 0, 1));
    EXPECT_STREQ("D", t->GetPresetName(2, 2, 0));
    EXPECT_STREQ("Error", t->GetPresetName(0, 0, 2));
    EXPECT_STREQ("Error", t->GetPresetName(0, 9, 0));
    EXPECT_EQ(2, t->GetNbSubBank(0));
    EXPECT_EQ(2, t->GetNbrBanque(0));
    EXPECT_EQ(3, t->GetNbSubBank(2));
    EXPECT_EQ(0, t->GetNbSubBank(3));
    EXPECT_EQ(0, t->GetNbSubBank(-1));
    EXPECT_EQ(2, t->GetNbPresets(0, 0));
    EXPECT_EQ(2, t->GetNbrInstrument(0, 0));
    EXPECT_EQ(1, t->GetNbPresets(2, 1));
    // A bad sub-bank index gives 0 in the All bank but -1 in a stored bank, and a bad bank index
    // gives -1 too. Callers that test for failure have to allow for both.
    EXPECT_EQ(0, t->GetNbPresets(2, 99));
    EXPECT_EQ(-1, t->GetNbPresets(0, 99));
    EXPECT_EQ(-1, t->GetNbPresets(5, 0));
    EXPECT_EQ(1, t->SearchBankName("Leads"));
    // The search is case-sensitive and covers stored banks only, so the All bank cannot be found
    // by its name.
    EXPECT_EQ(-1, t->SearchBankName("leads"));
    EXPECT_EQ(-1, t->SearchBankName("All"));
}

TEST_F(PresetTreeTest, TheAllBankMergesSubBanksByName)
{
    makeStore({{"Zero", false, {{"Bass", {{"b1", ""}, {"b2", ""}}}, {"Keys", {{"k1", ""}}}}},
               {"One", false, {{"Keys", {{"k2", ""}, {"k3", ""}}}, {"Pads", {{"p1", ""}}}}}});
    auto t = tree();
    // Each preset is followed by its bank, sub-bank and preset position in the stored banks. Both
    // Keys sub-banks become one, placed where the name first appeared, so k2 at 1.0.0 follows k1
    // at 0.1.0.
    EXPECT_EQ("Bass{b1@0.0.0,b2@0.0.1} Keys{k1@0.1.0,k2@1.0.0,k3@1.0.1} Pads{p1@1.1.0}", describeAll(*t));
    EXPECT_EQ(t->GetBankAt(1)->GetSubBankAt(0)->GetPresetAt(1), t->GetBankAll()->GetSubBankAt(1)->GetPresetAt(2));
    EXPECT_EQ(3, t->GetNbPresets(2, 1));

    // The All bank shares the preset objects.
    char name[CCPFileIO::kMaxName + 1] = "k0";
    // Renames k3, the second preset of One's Keys. That sub-bank is then in name order, so k0
    // moves to 1.0.0 and k2 to 1.0.1. In the All bank k0 still comes after k1, because the merge
    // keeps bank order and does not sort across banks.
    ASSERT_EQ(0, t->EcritureNomInstrument(name, 1, 0, 1));
    EXPECT_EQ("Bass{b1@0.0.0,b2@0.0.1} Keys{k1@0.1.0,k0@1.0.0,k2@1.0.1} Pads{p1@1.1.0}", describeAll(*t));
    t->GetBankAt(0)->GetSubBankAt(0)->GetPresetAt(0)->SetName("renamed");
    EXPECT_EQ(0, t->RefreshBankAll());
    EXPECT_STREQ("renamed", t->GetPresetName(2, 0, 0));
}

// What an edit cut short leaves, as the walk finds it: every item listed
// again, in folders named after their positions, and nothing else left.
TEST_F(PresetTreeTest, AWalkPutsRightWhatAnInterruptedEditLeft)
{
    // One bank under an arbitrary folder name: sub-bank S with preset p<name>.
    const auto bankAt = [this](const std::string& folder, const std::string& name) {
        // The bank, sub-bank and preset each get a name file, since an item without one is not
        // listed.
        writeFile(save() + "/" + folder + "/NomPreset", name);
        writeFile(save() + "/" + folder + "/B0/NomBanque", "S");
        writeFile(save() + "/" + folder + "/B0/I0/NomInstrument", "p" + name);
        writeFile(save() + "/" + folder + "/B0/I0/Parametres", "id " + name + "\n");
    };
    struct Case
    {
        const char* name;
        std::function<void()> lay;
        std::string tree;
        std::vector<std::string> saveFolder;
        // The default is an empty lambda because calling a std::function that holds nothing
        // throws, and the loop calls this member for every case.
        std::function<void()> also = [] {};
    };
    const std::vector<Case> cases = {
        {"a bare number, then a gap",
         [&] {
             // The bare 0 becomes P0, and P2 closes the gap by becoming P1.
             bankAt("0", "A");
             bankAt("P2", "C");
         },
         "A(U)[S{pA}] C(U)[S{pC}]", {"P0", "P1"}},
        // Cut after two of four moves: the moved ones keep the places meant for them.
        {"bare numbers beside folders yet to move",
         [&] {
             // A bare number goes ahead of the P folder with the same number. A and B therefore
             // take P0 and P1, while C and D shift from P0 and P1 to P2 and P3.
             bankAt("0", "A");
             bankAt("1", "B");
             bankAt("P0", "C");
             bankAt("P1", "D");
         },
         "A(U)[S{pA}] B(U)[S{pB}] C(U)[S{pC}] D(U)[S{pD}]", {"P0", "P1", "P2", "P3"}},
        {"a bare number past the end",
         [&] {
             // The bare 5 sorts after P0, and then the numbering closes up, so A ends at P1 rather
             // than P5.
             bankAt("5", "A");
             bankAt("P0", "B");
         },
         "B(U)[S{pB}] A(U)[S{pA}]", {"P0", "P1"}},
        {"leftovers of creations, removals, imports and rewrites",
         [&] {
             bankAt("P0", "A");
             // A folder without a name file is no bank, so it is removed and B moves from P2 into
             // its place. The folders with a ~ or .new prefix go as well, although they hold
             // complete banks. Other survives because its name fits none of the store's patterns.
             fs::create_directories(save() + "/P1");
             bankAt("~P1", "Gone");
             bankAt(".newP3", "Half");
             bankAt("P2", "B");
             writeFile(save() + "/.~lv0123456789abcdef.tmp", "x");
             writeFile(root() + "/.~lvfedcba9876543210.tmp", "x");
             writeFile(presetFolder(0, 0, 0) + "/.~lv00000000000000aa.tmp", "x");
             writeFile(save() + "/Other/kept", "not the store's");
         },
         "A(U)[S{pA}] B(U)[S{pB}]", {"Other", "P0", "P1"},
         [&] {
             EXPECT_EQ((Snapshot{{"NomInstrument", "pA"}, {"Parametres", "id A\n"}}), snapshot(presetFolder(0, 0, 0)));
             EXPECT_EQ("not the store's", readFile(save() + "/Other/kept"));
         }},
        {"sub-banks and presets",
         [&] {
             // The same rules hold one and two levels down. Bare 0 becomes B0 ahead of B2, which
             // becomes B1; inside it, bare 0 gives y at I0 and I1 keeps x. I3 has parameters but
             // no name file, so it is dropped.
             writeFile(bankFolder(0) + "/NomPreset", "A");
             writeFile(save() + "/P0/B2/NomBanque", "S");
             writeFile(save() + "/P0/B2/I0/NomInstrument", "s");
             writeFile(save() + "/P0/0/NomBanque", "T");
             writeFile(save() + "/P0/0/I1/NomInstrument", "x");
             writeFile(save() + "/P0/0/0/NomInstrument", "y");
             writeFile(save() + "/P0/0/I3/Parametres", "");
         },
         "A(U)[T{y,x},S{s}]", {"P0"},
         [&] {
             EXPECT_EQ((std::vector<std::string>{"B0", "B1", "NomPreset"}), entries(bankFolder(0)));
             EXPECT_EQ((std::vector<std::string>{"I0", "I1", "NomBanque"}), entries(subBankFolder(0, 0)));
         }},
    };
    for (const Case& c : cases)
    {
        // Clears the cache together with the folders; a cache left by the previous case could be
        // read in place of the walk under test.
        fs::remove_all(root());
        fs::create_directories(save());
        c.lay();
        EXPECT_EQ(c.tree, describe(*tree())) << c.name;
        EXPECT_EQ(c.saveFolder, entries(save())) << c.name;
        EXPECT_EQ((std::vector<std::string>{"ambt.dat", "save"}), entries(root())) << c.name;
        c.also();
        // The first tree has renamed folders and written the cache, so this one checks that the
        // cache describes the store after the repair.
        EXPECT_EQ(c.tree, describe(*tree())) << c.name << ", from the cache";
    }
}

TEST_F(PresetTreeTest, ALaterConstructionReadsTheCache)
{
    makeStore(kTwoBanks);
    tree();
    // A name changed behind the tree's back goes unnoticed while the cache is valid: the next tree
    // still shows A, and Changed appears only once the cache is removed.
    writeFile(presetFolder(0, 0, 0) + "/NomInstrument", "Changed");
    EXPECT_EQ("Pads(U)[Warm{A,B},Cold{C}] Leads(F)[Keys{D}]", describe(*tree()));
    fs::remove(treeFile());
    EXPECT_EQ("Pads(U)[Warm{Changed,B},Cold{C}] Leads(F)[Keys{D}]", describe(*tree()));
}

TEST_F(PresetTreeTest, FactoryNameFilesReadTheSameBothWays)
{
    makeStore({{"Strings", true, {{"S", {{"a", ""}}}}}, {"My Bank", false, {{"S", {{"a", ""}}}}}});
    // Sixteen bytes: seven for the name, a space, seven for FACTORY and a closing zero, which the
    // explicit size preserves. The name stops at the first space, which is also why My Bank is
    // listed as My.
    writeFile(bankFolder(0) + "/NomPreset", std::string("Strings FACTORY\0", 16));
    const std::string picture = "Strings(F)[S{a}] My(U)[S{a}]";
    EXPECT_EQ(picture, describe(*tree()));
    // The first tree walked the folders and this one has the cache to read; both must cut the
    // names in the same way.
    EXPECT_EQ(picture, describe(*tree()));
    EXPECT_EQ(expectedCache({{"Strings", true, {{"S", {{"a", ""}}}}}, {"My", false, {{"S", {{"a", ""}}}}}}),
              readFile(treeFile()));
}

struct CacheDamage
{
    const char* name;
    std::function<std::string(const std::string&)> damage;
};

class DamagedCacheTest : public PresetTreeTest, public ::testing::WithParamInterface<CacheDamage>
{
};

TEST_P(DamagedCacheTest, LeadsToAWalkWithoutDuplicates)
{
    makeStore(kTwoBanks);
    const std::string good = expectedCache(kTwoBanks);
    // The damage is done before any tree exists, so the constructor meets it as its first input.
    writeFile(treeFile(), GetParam().damage(good));
    auto t = tree();
    EXPECT_EQ("Pads(U)[Warm{A,B},Cold{C}] Leads(F)[Keys{D}]", describe(*t));
    EXPECT_TRUE(t->IsRebuildSet());
    EXPECT_EQ(good, readFile(treeFile()));
    // Some damage shows only after several banks have been read. Whatever was loaded by then has
    // to be dropped before the walk, from the All bank too, or items would be listed twice.
    EXPECT_EQ("Warm{A@0.0.0,B@0.0.1} Cold{C@0.1.0} Keys{D@1.0.0}", describeAll(*t));
}

std::string replaceOnce(std::string text, const std::string& from, const std::string& to)
{
    // Only the first match changes: NBSB 01 belongs to Leads, as Pads has 02. Text without a match
    // comes back intact, and the test would then fail on its rebuild flag instead of passing
    // unnoticed.
    const auto at = text.find(from);
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// Some cases keep every record well formed and only make a count disagree with what follows;
// others break a tag, a digit or a length. In overlongLength the bytes 2 and 1 claim 513 bytes,
// more than the whole file holds. The last argument names the tests, and googletest accepts only
// letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(
    Damage, DamagedCacheTest,
    ::testing::Values(
        CacheDamage{"noSubBanks", [](const std::string& s) { return replaceOnce(s, record("NBSB", "01"), record("NBSB", "00")); }},
        CacheDamage{"noBanks", [](const std::string& s) { return replaceOnce(s, record("NBBK", "02"), record("NBBK", "00")); }},
        CacheDamage{"fewerBanks", [](const std::string& s) { return replaceOnce(s, record("NBBK", "02"), record("NBBK", "01")); }},
        CacheDamage{"moreBanks", [](const std::string& s) { return replaceOnce(s, record("NBBK", "02"), record("NBBK", "03")); }},
        CacheDamage{"foreignFirstTag", [](const std::string& s) { return "XXXX" + s.substr(4); }},
        CacheDamage{"foreignLaterTag", [](const std::string& s) { return replaceOnce(s, "SBNK", "SBNQ"); }},
        CacheDamage{"shortVersion", [](const std::string& s) { return replaceOnce(s, record("PELL", "0000"), record("PELL", "00")); }},
        CacheDamage{"countWithLetters", [](const std::string& s) { return replaceOnce(s, record("NBPR", "02"), record("NBPR", "2x")); }},
        CacheDamage{"emptyName", [](const std::string& s) { return replaceOnce(s, record("PRST", "B"), record("PRST", "")); }},
        CacheDamage{"overlongLength", [](const std::string& s) { return replaceOnce(s, record("BANK", "Pads"), std::string("BANK\x02\x01", 6)); }},
        CacheDamage{"trailingBytes", [](const std::string& s) { return s + "x"; }},
        CacheDamage{"empty", [](const std::string&) { return std::string(); }}),
    [](const ::testing::TestParamInfo<CacheDamage>& info) { return std::string(info.param.name); });

TEST_F(PresetTreeTest, ACacheCutAnywhereLeadsToAWalk)
{
    makeStore(kTwoBanks);
    const std::string good = expectedCache(kTwoBanks);
    // Cuts at record boundaries are included, where what remains is well formed but incomplete.
    // The full length is left out because that cache is valid.
    for (std::size_t length = 0; length < good.size(); ++length)
    {
        writeFile(treeFile(), good.substr(0, length));
        auto t = tree();
        EXPECT_EQ("Pads(U)[Warm{A,B},Cold{C}] Leads(F)[Keys{D}]", describe(*t)) << length;
        EXPECT_EQ(good, readFile(treeFile())) << length;
    }
}

TEST_F(PresetTreeTest, ACacheOfANewerBankCountIsStale)
{
    makeStore({kTwoBanks[0]});
    tree();
    // Adds a second bank folder while the cache still lists one. Unlike a changed name, a
    // differing number of banks is noticed and leads to a walk.
    makeBank(1, kTwoBanks[1]);
    EXPECT_EQ("Pads(U)[Warm{A,B},Cold{C}] Leads(F)[Keys{D}]", describe(*tree()));
}

TEST_F(PresetTreeTest, EmptyItemsMakeTheCacheUnreadableEveryTime)
{
    makeStore({{"Empty", false, {}}, {"Full", false, {{"S", {{"a", ""}}}, {"T", {}}}}});
    auto first = tree();
    EXPECT_EQ("Empty(U)[] Full(U)[S{a},T{}]", describe(*first));
    EXPECT_EQ(expectedCache({{"Empty", false, {}}, {"Full", false, {{"S", {{"a", ""}}}, {"T", {}}}}}), readFile(treeFile()));
    // The walk writes a count of 00 for an empty bank or sub-bank, and the reader rejects such a
    // count. The cache just written is thus refused, and each load of this store walks again.
    auto second = tree();
    EXPECT_TRUE(second->IsRebuildSet());
    EXPECT_EQ("Empty(U)[] Full(U)[S{a},T{}]", describe(*second));
}

TEST_F(PresetTreeTest, StoresWithoutBanks)
{
    auto empty = tree();
    EXPECT_EQ(0, empty->GetNbBank());
    EXPECT_STREQ("All", empty->GetBankName(0));
    EXPECT_EQ(record("PELL", "0000") + record("NBBK", "00"), readFile(treeFile()));
    // The cache of an empty store has a bank count of 00, which is refused in the same way.
    EXPECT_TRUE(tree()->IsRebuildSet());

    fs::remove_all(root());
    auto none = tree();
    EXPECT_EQ(0, none->GetNbBank());
    // With no root folder the tree is simply empty; loading must not create the folder in order to
    // write a cache.
    EXPECT_FALSE(exists(root()));
}

TEST_F(PresetTreeTest, ANameFileThatIsAFolderCountsAsMissing)
{
    makeStore(kTwoBanks);
    fs::remove(presetFolder(1, 0, 0) + "/NomInstrument");
    // The file has to go first, since a folder cannot be created under a name already in use. The
    // preset is then left out although its own folder and parameters remain.
    fs::create_directories(presetFolder(1, 0, 0) + "/NomInstrument");
    auto t = tree();
    EXPECT_EQ("Pads(U)[Warm{A,B},Cold{C}] Leads(F)[Keys{}]", describe(*t));
}

TEST_F(PresetTreeTest, PresetFileOpeners)
{
    makeStore(kTwoBanks);
    writeFile(presetFolder(0, 0, 1) + "/Patch3", "single");
    auto t = tree();
    // The opener hands over a file object that the caller must delete, and null when it cannot
    // open one.
    std::unique_ptr<CCPFileIO> file(t->OuvrirFichierMultiPatchLecture(0, 0, 0));
    ASSERT_NE(nullptr, file);
    char token[CCPFileIO::kMaxToken + 1];
    EXPECT_EQ(ERR_NO, file->ScanString(token));
    EXPECT_STREQ("x", token);
    // A file opened for reading refuses writes with an error code.
    EXPECT_EQ(ERR_WRITE, file->Write("y", 1, 1));
    file->Close();

    fs::remove(presetFolder(0, 0, 1) + "/Parametres");
    // The tree still lists B, but the file itself is gone, so reading fails.
    EXPECT_EQ(nullptr, t->OuvrirFichierMultiPatchLecture(0, 0, 1));
    // The All bank answers questions about names, yet it is not accepted as a place to open files.
    EXPECT_EQ(nullptr, t->OuvrirFichierMultiPatchLecture(2, 0, 0));
    EXPECT_EQ(nullptr, t->OuvrirFichierMultiPatchLecture(-1, 0, 0));

    std::unique_ptr<CCPFileIO> writer(t->OuvrirFichierMultiPatchEcriture(0, 0, 0));
    ASSERT_NE(nullptr, writer);
    writer->Write("z 2\n", 1, 4);
    writer->Close();
    // Read back after Close; the new text replaces the old contents entirely.
    EXPECT_EQ("z 2\n", readFile(presetFolder(0, 0, 0) + "/Parametres"));
    EXPECT_EQ(nullptr, t->OuvrirFichierMultiPatchEcriture(0, 7, 0));

    // The last argument is the number in the file name, so 3 opens Patch3.
    std::unique_ptr<CCPFileIO> single(t->OuvrirFichierSinglePatchLecture(0, 0, 1, 3));
    ASSERT_NE(nullptr, single);
    EXPECT_EQ(nullptr, t->OuvrirFichierSinglePatchLecture(0, 0, 1, 4));
    // Reading Patch4 failed just above, whereas writing creates it.
    std::unique_ptr<CCPFileIO> singleWriter(t->OuvrirFichierSinglePatchEcriture(0, 0, 1, 4));
    ASSERT_NE(nullptr, singleWriter);
    singleWriter->Close();
    EXPECT_TRUE(exists(presetFolder(0, 0, 1) + "/Patch4"));
}

// A write goes only where the tree and any later load list a preset.
TEST_F(PresetTreeTest, WritersOpenOnlyPresetsTheTreeLists)
{
    makeStore(kTwoBanks);
    auto t = tree();
    // Late exists on disk but not in the tree; B, below, is in the tree but has lost its name
    // file. A writer needs both, so each is refused.
    writeFile(presetFolder(0, 1, 1) + "/NomInstrument", "Late");
    fs::remove(presetFolder(0, 0, 1) + "/NomInstrument");
    EXPECT_EQ(nullptr, t->OuvrirFichierMultiPatchEcriture(0, 1, 1));
    EXPECT_EQ(nullptr, t->OuvrirFichierSinglePatchEcriture(0, 1, 1, 0));
    EXPECT_EQ(nullptr, t->OuvrirFichierMultiPatchEcriture(0, 0, 1));
    // A refused open must leave no trace: no new file in the folder, and the cache still in place.
    EXPECT_EQ((std::vector<std::string>{"NomInstrument"}), entries(presetFolder(0, 1, 1)));
    EXPECT_TRUE(exists(treeFile()));

    // A write cut short leaves a temporary file: the cache goes first, so
    // that the next load walks the folders and clears it.
    std::unique_ptr<CCPFileIO> writer(t->OuvrirFichierMultiPatchEcriture(0, 0, 0));
    ASSERT_NE(nullptr, writer);
    EXPECT_FALSE(exists(treeFile()));
    writer->Close();
}

TEST_F(PresetTreeTest, ListenersAreCalledInOrder)
{
    auto t = tree();
    RecordingListener a;
    RecordingListener b;
    t->AddPresetTreeListener(&a);
    t->AddPresetTreeListener(&b);
    // A listener added twice is called twice for each notification.
    t->AddPresetTreeListener(&a);
    t->NotifyBankList();
    t->NotifySubBankList();
    t->NotifyPresetList();
    EXPECT_EQ((std::vector<std::string>{"bank", "bank", "subbank", "subbank", "preset", "preset"}), a.take());
    EXPECT_EQ((std::vector<std::string>{"bank", "subbank", "preset"}), b.take());
    // Removal takes away one registration, so a is still called once. Removing b a second time has
    // no effect.
    t->RemovePresetTreeListener(&a);
    t->RemovePresetTreeListener(&b);
    t->RemovePresetTreeListener(&b);
    t->NotifyBankList();
    // Taking the record also empties it, so only the call made since the last take appears.
    EXPECT_EQ(std::vector<std::string>{"bank"}, a.take());
    EXPECT_TRUE(b.take().empty());
    t->CleanListeners();
    t->NotifyBankList();
    EXPECT_TRUE(a.take().empty());
}

} // namespace
