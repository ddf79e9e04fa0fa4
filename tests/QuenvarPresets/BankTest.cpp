#include "QuenvarPresets/CBank.h"
#include "QuenvarPresets/CCPFileIO.h"
#include "QuenvarPresets/CPreset.h"
#include "StoreTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace store_test;

class BankTest : public StoreTest
{
protected:
    // Gives the colon form that the CBank and CSubBank calls take, ending in ":P2" for bank 2;
    // bankFolder(n) names the same folder for direct file access.
    std::string bankPath(int n) const { return identity.getSavePath() + ":P" + std::to_string(n); }

    // Reads bank n from its folders, sub-banks and presets in folder order.
    void load(CBank& bank, int n)
    {
        // The count ends at the first missing number, so sub-banks behind a gap are not loaded.
        const int count = CBank::GetNbSubBankFile(&identity, bankPath(n));
        for (int j = 0; j < count; ++j)
        {
            // A successful add hands the sub-bank over to the bank, so nothing here deletes it.
            // Tests delete a sub-bank themselves only when it was never added.
            auto* subBank = new CSubBank(&identity);
            // ASSERT_EQ works only in a function returning void, and it leaves just this helper:
            // after a failure the calling test goes on with the sub-banks added so far.
            ASSERT_EQ(0, bank.FillSubBankFromPresets(subBank, bankPath(n), -1, j, -1, -1));
            bank.AddSubBank(subBank, bankPath(n), false);
        }
    }

    // Returns the names in list order and checks on the way that each stored index equals its
    // position, so tests that call it also verify the renumbering.
    static std::vector<std::string> subBankNames(const CBank& bank)
    {
        std::vector<std::string> names;
        for (int j = 0; j < bank.GetNbSubBank(); ++j)
        {
            names.emplace_back(bank.GetSubBankAt(j)->GetName());
            EXPECT_EQ(j, bank.GetSubBankAt(j)->GetIndex());
        }
        return names;
    }

    // A bank in memory with one sub-bank of presets holding parameters.
    std::unique_ptr<CBank> memoryBank(const std::vector<std::vector<std::pair<std::string, std::string>>>& presets)
    {
        auto bank = std::make_unique<CBank>(&identity);
        bank->SetName("Imported");
        auto* subBank = new CSubBank(&identity);
        subBank->SetName("Sub");
        for (std::size_t k = 0; k < presets.size(); ++k)
        {
            auto* preset = new CPreset();
            // Names follow the position: a first list with one pair and an empty second list give
            // P0 with one parameter and P1 with none.
            preset->SetName(("P" + std::to_string(k)).c_str());
            for (const auto& [id, value] : presets[k])
                preset->AddParam(new CParam(id.c_str(), value.c_str()));
            // The empty path and the final false keep the add in memory; with true and a bank path
            // the same call also creates the folder.
            subBank->AddPreset(preset, "", 0, false);
        }
        bank->AddSubBank(subBank, "", false);
        return bank;
    }
};

TEST_F(BankTest, NewRecordsHaveTheirDefaults)
{
    CBank bank(&identity);
    EXPECT_STREQ("Bank?", bank.GetName());
    EXPECT_EQ(-1, bank.GetIndex());
    EXPECT_TRUE(bank.IsUser());
    // Only four characters are compared, so the check does not depend on a terminator after the
    // version.
    EXPECT_EQ("0000", std::string(bank.GetVersion(), 4));
    EXPECT_EQ(nullptr, bank.GetSubBankAt(-1));
    EXPECT_EQ(nullptr, bank.GetSubBankAt(0));
    EXPECT_EQ(-1, bank.SearchSubBankName("x"));
    CSubBank subBank(&identity);
    EXPECT_STREQ("SubBank?", subBank.GetName());
    EXPECT_EQ(-1, subBank.GetIndex());
    EXPECT_EQ(nullptr, subBank.GetPresetAt(0));
    EXPECT_EQ(-1, bank.AddSubBank(nullptr, "", false));
    EXPECT_EQ(-1, subBank.AddPreset(nullptr, "", 0, false));
}

TEST_F(BankTest, ProbingStopsAtTheFirstGap)
{
    const SubBankLayout sub{"S", {{"a", ""}, {"b", ""}}};
    makeStore({{"A", false, {sub, sub}}, {"B", false, {sub}}});
    makeBank(3, {"D", false, {sub}});
    // P2 now exists with a child folder but without NomPreset, so it is no bank: counting stops at
    // 2, although asking for bank 3 directly still finds it.
    fs::create_directories(bankFolder(2) + "/B0");
    EXPECT_EQ(2, CBank::GetNbBank(&identity));
    // These probes answer 0 for found and -1 for missing, so their result must not be used as a
    // truth value.
    EXPECT_EQ(0, CBank::IsBankExisting(&identity, 1));
    EXPECT_EQ(-1, CBank::IsBankExisting(&identity, 2));
    EXPECT_EQ(0, CBank::IsBankExisting(&identity, 3));

    // Losing the name file of B0 hides B1 too, because counting starts at 0: the result for bank 0
    // drops from 2 to 0.
    fs::remove(subBankFolder(0, 0) + "/NomBanque");
    EXPECT_EQ(0, CBank::GetNbSubBankFile(&identity, bankPath(0)));
    EXPECT_EQ(1, CBank::GetNbSubBankFile(&identity, bankPath(1)));
    fs::remove(presetFolder(1, 0, 0) + "/NomInstrument");
    EXPECT_EQ(0, CBank::GetNbPrstFile(&identity, bankPath(1), 0));
    // Sub-bank 1 is addressed by its number here, so its two presets are still counted although
    // the sub-bank count no longer reaches it.
    EXPECT_EQ(2, CBank::GetNbPrstFile(&identity, bankPath(0), 1));
    EXPECT_EQ(0, CBank::IsPresetExisting(&identity, bankPath(0), 1, 1));
    EXPECT_EQ(-1, CBank::IsPresetExisting(&identity, bankPath(0), 1, 2));
}

TEST_F(BankTest, CreateBankDirectoryWritesTheFirstFreeNumber)
{
    const SubBankLayout sub{"S", {{"a", ""}}};
    makeStore({{"A", false, {sub}}, {"B", true, {sub}}});
    // With P0, P1 and P3 taken, the first free number is 2. Filling that gap also makes P3
    // reachable again, which is why the count at the end is 4.
    makeBank(3, {"D", false, {sub}});
    auto bank = memoryBank({{{"alpha", "1"}, {"beta", "0.5"}}, {}});
    ASSERT_EQ(0, bank->CreateBankDirectory());
    // Writing the folders does not give the bank object a position; its index stays at -1.
    EXPECT_EQ(-1, bank->GetIndex());
    // Each parameter becomes a line of id, space and value. The second preset has no parameters
    // and still gets an empty Parametres file.
    const Snapshot expected = {
        {"NomPreset", "Imported"},          {"B0", "<dir>"},
        {"B0/NomBanque", "Sub"},            {"B0/I0", "<dir>"},
        {"B0/I0/NomInstrument", "P0"},      {"B0/I0/Parametres", "alpha 1\nbeta 0.5\n"},
        {"B0/I1", "<dir>"},                 {"B0/I1/NomInstrument", "P1"},
        {"B0/I1/Parametres", ""},
    };
    EXPECT_EQ(expected, snapshot(bankFolder(2)));
    // The exact list also shows that no working folder stays behind in the save folder.
    EXPECT_EQ((std::vector<std::string>{"P0", "P1", "P2", "P3"}), entries(save()));
    EXPECT_EQ(4, CBank::GetNbBank(&identity));
}

TEST_F(BankTest, CreateBankDirectoryMakesTheSaveFolder)
{
    // The save folder disappears along with its parent, so the call has to create the whole chain
    // above P0.
    fs::remove_all(root());
    auto bank = memoryBank({{{"a", "1"}}});
    ASSERT_EQ(0, bank->CreateBankDirectory());
    EXPECT_EQ("Imported", readFile(bankFolder(0) + "/NomPreset"));
}

TEST_F(BankTest, CreateBankDirectoryNeverReusesALeftoverFolder)
{
    makeStore({{"A", false, {{"S", {{"a", ""}}}}}});
    // Without NomPreset this folder belongs to no bank, so number 1 counts as free despite its
    // contents.
    writeFile(bankFolder(1) + "/B0/NomBanque", "Stale");
    writeFile(bankFolder(1) + "/B3/I0/NomInstrument", "Stale");
    writeFile(bankFolder(1) + "/junk", "x");
    auto bank = memoryBank({{{"a", "1"}}});
    ASSERT_EQ(0, bank->CreateBankDirectory());
    // Comparing the complete folder proves that the stale entries are gone, B3 and junk included;
    // merging into the old folder would leave them under the new bank.
    const Snapshot expected = {
        {"NomPreset", "Imported"},     {"B0", "<dir>"},       {"B0/NomBanque", "Sub"},
        {"B0/I0", "<dir>"},            {"B0/I0/NomInstrument", "P0"}, {"B0/I0/Parametres", "a 1\n"},
    };
    EXPECT_EQ(expected, snapshot(bankFolder(1)));
}

TEST_F(BankTest, CreateBankDirectoryRefusesTextsThatDoNotSurvive)
{
    makeStore({{"A", false, {{"S", {{"a", ""}}}}}});
    const Snapshot before = snapshot(base());
    // Ids and values are read back as single tokens, so a space, a line end or an empty text would
    // change the pair or lose it. A single bad pair must make the call refuse the whole bank, even
    // though a good pair comes before it.
    for (const auto& [id, value] : std::vector<std::pair<std::string, std::string>>{
             {"a", "x y"}, {"a", ""}, {"", "1"}, {"a b", "1"}, {"a", "1\n"}, {"a", "\x80"}, {"a", "x}"}})
    {
        auto bank = memoryBank({{{"ok", "1"}, {id, value}}});
        EXPECT_EQ(-1, bank->CreateBankDirectory()) << id << "/" << value;
    }
    EXPECT_EQ(before, snapshot(base()));
}

TEST_F(BankTest, AFailedCreateBankDirectoryLeavesNoPartialBank)
{
    makeStore({{"A", false, {{"S", {{"a", "x 1\n"}}}}}});
    const Snapshot before = snapshot(base());
    // The second preset needs a parameter line of 10 + 40 + 1 = 51 characters, far over the limit
    // of 16, while the names and the first preset's "a 1" stay below it. The failure therefore
    // comes from one file in an otherwise writable bank.
    auto bank = memoryBank({{{"a", "1"}}, {{"parameter", std::string(40, '9')}}});
    {
        // The limit must end with this block, since the second attempt below writes the same long
        // line and has to succeed.
        FileSizeLimit limit(16);
        EXPECT_EQ(-1, bank->CreateBankDirectory());
    }
    EXPECT_EQ(before, snapshot(base()));
    // Reusing the same object shows that a failed attempt leaves the bank in memory intact and
    // number 1 free.
    ASSERT_EQ(0, bank->CreateBankDirectory());
    EXPECT_EQ("parameter " + std::string(40, '9') + "\n", readFile(presetFolder(1, 0, 1) + "/Parametres"));
}

TEST_F(BankTest, SortRenamesThroughBareNumbers)
{
    makeStore({{"A", false, {{"b", {}}, {"a", {}}, {"c", {}}}}});
    // The marker records each folder's old number, which tells a moved folder apart from one whose
    // name file was merely rewritten.
    for (int j = 0; j < 3; ++j)
        writeFile(subBankFolder(0, j) + "/marker", std::to_string(j));
    CBank bank(&identity);
    load(bank, 0);
    RenameRecorder recorder(bankFolder(0));
    EXPECT_EQ(0, bank.Sort(bankPath(0)));
    // Renaming B1 straight to B0 would collide with the folder still there, so folders first move
    // to their new number without a prefix and then receive it. The third sub-bank is already in
    // place, so B2 is not touched.
    EXPECT_EQ((std::vector<std::string>{"B1>0", "B0>1", "0>B0", "1>B1"}), recorder.renames());
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), subBankNames(bank));
    EXPECT_EQ("1", readFile(subBankFolder(0, 0) + "/marker"));
    EXPECT_EQ("0", readFile(subBankFolder(0, 1) + "/marker"));
    EXPECT_EQ("2", readFile(subBankFolder(0, 2) + "/marker"));
    EXPECT_EQ("a", readFile(subBankFolder(0, 0) + "/NomBanque"));

    EXPECT_EQ(0, bank.Sort(bankPath(0)));
    // Sorting a sorted bank must rename nothing. The check relies on renames() returning only the
    // moves made since its previous call.
    EXPECT_TRUE(recorder.renames().empty());
}

TEST_F(BankTest, PresetSortIsStableAndRenumbersItsFolders)
{
    // The two presets called x differ only in their parameter text, which reveals whether equal
    // names keep their order.
    makeStore({{"A", false, {{"S", {{"x", "m 0\n"}, {"b", "m 1\n"}, {"x", "m 2\n"}, {"a", "m 3\n"}}}}}});
    CBank bank(&identity);
    load(bank, 0);
    CSubBank* subBank = bank.GetSubBankAt(0);
    RenameRecorder recorder(subBankFolder(0, 0));
    EXPECT_EQ(0, subBank->Sort(bankPath(0), 0));
    // The sorted order a, b, x, x comes from the old positions 3, 1, 0, 2. Position 1 stays where
    // it is, so I1 is missing from the moves.
    EXPECT_EQ((std::vector<std::string>{"I3>0", "I0>2", "I2>3", "0>I0", "2>I2", "3>I3"}),
              recorder.renames());
    const char* order[] = {"m 3\n", "m 1\n", "m 0\n", "m 2\n"};
    for (int k = 0; k < 4; ++k)
    {
        EXPECT_EQ(order[k], readFile(presetFolder(0, 0, k) + "/Parametres"));
        EXPECT_EQ(k, subBank->GetPresetAt(k)->GetIndex());
    }
}

TEST_F(BankTest, AddingCreatesFreshFoldersWithNameFiles)
{
    makeStore({{"A", false, {{"S", {{"a", ""}}}}}});
    CBank bank(&identity);
    load(bank, 0);
    // B1 holds a preset folder but no NomBanque, so the add may take the number and must clear the
    // old contents first.
    writeFile(subBankFolder(0, 1) + "/I0/NomInstrument", "stale");

    auto* subBank = new CSubBank(&identity);
    subBank->SetName("New");
    ASSERT_EQ(0, bank.AddSubBank(subBank, bankPath(0), true));
    EXPECT_EQ(1, subBank->GetIndex());
    EXPECT_EQ((Snapshot{{"NomBanque", "New"}}), snapshot(subBankFolder(0, 1)));

    auto* preset = new CPreset(false);
    preset->SetName("Lead");
    // The bank path does not say which sub-bank is meant, so its position, 1, is passed
    // separately.
    ASSERT_EQ(0, subBank->AddPreset(preset, bankPath(0), 1, true));
    EXPECT_EQ(0, preset->GetIndex());
    EXPECT_EQ((Snapshot{{"NomInstrument", "Lead"}, {"Parametres", ""}}), snapshot(presetFolder(0, 1, 0)));

    // A folder that holds its name file belongs to an item: never touched.
    writeFile(subBankFolder(0, 2) + "/NomBanque", "Real");
    auto* clash = new CSubBank(&identity);
    EXPECT_EQ(ERR_MKDIR, bank.AddSubBank(clash, bankPath(0), true));
    // A failed add leaves the sub-bank with the caller, who has to delete it.
    delete clash;
    EXPECT_EQ(2, bank.GetNbSubBank());
    EXPECT_EQ((Snapshot{{"NomBanque", "Real"}}), snapshot(subBankFolder(0, 2)));

    const Snapshot before = snapshot(base());
    // Neither a name with a space nor an empty one can be read back as the same single token, so
    // both calls refuse before writing anything.
    EXPECT_EQ(-1, subBank->CreatePresetFile("two words", bankPath(0), 1, 1));
    EXPECT_EQ(-1, bank.CreateSubBankFile("", bankPath(0), 3));
    EXPECT_EQ(before, snapshot(base()));
}

TEST_F(BankTest, RemovingTakesTheFoldersAway)
{
    makeStore({{"A", false, {{"S", {{"a", "x 1\n"}, {"b", ""}}}, {"T", {{"c", ""}}}}}});
    // An additional file makes sure that removal takes the whole folder and not just the name and
    // parameter files.
    writeFile(presetFolder(0, 0, 0) + "/Patch1", "extra");
    CBank bank(&identity);
    load(bank, 0);
    EXPECT_EQ(0, bank.GetSubBankAt(0)->RemovePresetAt(bankPath(0), 0, 0));
    // The remaining preset is not moved down into I0, so after a removal list positions and folder
    // numbers can differ.
    EXPECT_FALSE(exists(presetFolder(0, 0, 0)));
    EXPECT_EQ(1, bank.GetSubBankAt(0)->GetNbPresets());
    EXPECT_EQ(-1, bank.GetSubBankAt(0)->RemovePresetAt(bankPath(0), 0, 5));
    EXPECT_EQ(0, bank.RemoveSubBankAt(bankPath(0), 1));
    EXPECT_FALSE(exists(subBankFolder(0, 1)));
    EXPECT_EQ(1, bank.GetNbSubBank());
    EXPECT_EQ(-1, bank.DeleteSubBankFile(bankPath(0), 4));
    EXPECT_EQ(-1, bank.RemoveSubBankAt(bankPath(0), 4));
}

TEST_F(BankTest, ParameterFilesHoldOneTokenPairPerLine)
{
    makeStore({{"A", false, {{"S", {{"p", ""}}}}}});
    CBank bank(&identity);
    load(bank, 0);
    CPreset* preset = bank.GetSubBankAt(0)->GetPresetAt(0);
    preset->AddParam(new CParam("a", "1"));
    // WriteSubBank writes this value as it stands, whereas CreateBankDirectory refuses a value
    // with a space.
    preset->AddParam(new CParam("b", "x y"));
    std::unique_ptr<CCPFileIO> io(CCPFileIO::GetFileIO(&identity));
    ASSERT_EQ(0, bank.WriteSubBank(io.get(), bankPath(0), 0));
    EXPECT_EQ("a 1\nb x y\n", readFile(presetFolder(0, 0, 0) + "/Parametres"));
    EXPECT_EQ("S", readFile(subBankFolder(0, 0) + "/NomBanque"));

    CPreset back;
    ASSERT_EQ(0, bank.FillPresetsFromPresets(&back, bankPath(0), -1, 0, -1, 0));
    ASSERT_EQ(2, back.GetNbParams());
    EXPECT_STREQ("b", back.GetParamAt(1)->GetID());
    // The line "b x y" reads back as b and x: the rest of the line is dropped and does not start a
    // third parameter.
    EXPECT_STREQ("x", back.GetParamAt(1)->GetValue());
    EXPECT_EQ(-1, bank.WritePresets(io.get(), bankPath(0), 0, 3));
    EXPECT_EQ(-1, bank.WriteSubBank(io.get(), bankPath(0), 3));
}

TEST_F(BankTest, HeaderLinesAreSkippedWholeAndUnfitPairsDropped)
{
    const std::string longName(254, 'N');
    // The long lines would betray a reader that skips only part of a line, since the remainder
    // would then turn up as a pair. END has neither a value nor a line end.
    const std::string parameters = "Nom du fichier      : " + longName + "\nNom de la banque    : S\n"
                                   "# a comment that runs on " + std::string(400, '#') + "\n"
                                   "CUTOFF 0.5\n" + std::string(300, 'i') + " 1\nRES " + std::string(300, 'v') +
                                   "\nLAST 7\n#tail\nEND";
    makeStore({{"A", false, {{"S", {{"p", parameters}}}}}});
    CBank bank(&identity);
    CPreset preset;
    ASSERT_EQ(0, bank.FillPresetsFromPresets(&preset, bankPath(0), -1, 0, -1, 0));
    // Only CUTOFF and LAST survive. A 300-character id or value costs its own pair and must not
    // shift the tokens of the lines after it.
    ASSERT_EQ(2, preset.GetNbParams());
    EXPECT_STREQ("CUTOFF", preset.GetParamAt(0)->GetID());
    EXPECT_STREQ("0.5", preset.GetParamAt(0)->GetValue());
    EXPECT_STREQ("LAST", preset.GetParamAt(1)->GetID());
    EXPECT_STREQ("7", preset.GetParamAt(1)->GetValue());

    fs::remove(presetFolder(0, 0, 0) + "/Parametres");
    // A missing parameter file and a missing preset folder both give ERR_OPEN.
    EXPECT_EQ(ERR_OPEN, bank.FillPresetsFromPresets(&preset, bankPath(0), -1, 0, -1, 0));
    EXPECT_EQ(ERR_OPEN, bank.FillPresetsFromPresets(&preset, bankPath(0), -1, 0, -1, 5));
}

TEST_F(BankTest, NamesAreTheFirstTokenOfTheirFile)
{
    makeStore({{"A", false, {{"My SubBank", {{"Lead one", ""}, {std::string(300, 'L'), ""}}}}}});
    CBank bank(&identity);
    load(bank, 0);
    EXPECT_STREQ("My", bank.GetSubBankAt(0)->GetName());
    EXPECT_STREQ("Lead", bank.GetSubBankAt(0)->GetPresetAt(0)->GetName());
    // The 300-character name does not fit, so the preset keeps its default name instead of a
    // shortened one.
    EXPECT_STREQ("Preset?", bank.GetSubBankAt(0)->GetPresetAt(1)->GetName());
    auto* subBank = new CSubBank(&identity);
    EXPECT_EQ(ERR_OPEN, bank.FillSubBankFromPresets(subBank, bankPath(0), -1, 3, -1, -1));
    delete subBank;
}

TEST_F(BankTest, CopiesOfSubBanksAndPresets)
{
    makeStore({{"A", false, {{"S", {{"a", "x 1\n"}, {"b", ""}}}, {"T", {{"c", ""}}}}}});
    CBank bank(&identity);
    load(bank, 0);
    CSubBank copy(*bank.GetSubBankAt(0));
    ASSERT_EQ(2, copy.GetNbPresets());
    // Copying a sub-bank duplicates its presets, so changing one in the copy leaves the bank's own
    // preset alone.
    EXPECT_NE(bank.GetSubBankAt(0)->GetPresetAt(0), copy.GetPresetAt(0));
    EXPECT_EQ(1, copy.GetPresetAt(1)->GetIndex());
    EXPECT_STREQ("S", copy.GetName());

    ASSERT_EQ(0, bank.CopySubBankFiles(bankPath(0), -1, 0, 1));
    // The two presets are appended to the one already there: c keeps I0, and a and b become I1 and
    // I2.
    EXPECT_EQ(3, bank.GetSubBankAt(1)->GetNbPresets());
    EXPECT_EQ((Snapshot{{"NomInstrument", "b"}, {"Parametres", ""}}), snapshot(presetFolder(0, 1, 2)));
    EXPECT_EQ(-1, bank.CopySubBankFiles(bankPath(0), -1, 0, 7));
}

} // namespace
