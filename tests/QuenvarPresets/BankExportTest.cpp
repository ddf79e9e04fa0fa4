/*
 * Exports banks from a store of preset folders as a stream of tagged records, and imports such
 * streams back. Exports go into an in-memory file and are compared byte for byte with records the
 * tests build themselves; imports are judged by their result code and by snapshots of the folders.
 * The store starts with banks 0 and 1, so a first successful import becomes bank 2. An import that
 * fails must leave the folders exactly as they were.
 */
#include "QuenvarPresets/CBank.h"
#include "QuenvarPresets/CCPFileIO.h"
#include "QuenvarPresets/CChunk.h"
#include "QuenvarPresets/CPreset.h"
#include "TreeTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace store_test;

using Pairs = std::vector<std::pair<std::string, std::string>>;
struct ExportPreset
{
    std::string name;
    Pairs pairs;
};
struct ExportSubBank
{
    std::string name;
    std::vector<ExportPreset> presets;
};

// Gives the text of a parameter file, one "id value" line per pair: kA becomes "CUTOFF 0.5\nRES
// 12\n". An import writes the same form.
std::string parameters(const Pairs& pairs)
{
    std::string text;
    for (const auto& [id, value] : pairs)
        text += id + " " + value + "\n";
    return text;
}

// The records an export of this content writes.
std::string exported(const std::string& bank, const std::vector<ExportSubBank>& subBanks)
{
    // A count precedes the entries it counts, at all levels. Sub-banks Warm and Cold, for
    // instance, give a count of 2, then Warm with its presets, then Cold with its own.
    std::string bytes = record("PELL", "0000") + record("BANK", bank) + record("NBSB", count2(subBanks.size()));
    for (const ExportSubBank& subBank : subBanks)
    {
        bytes += record("SBNK", subBank.name) + record("NBPR", count2(subBank.presets.size()));
        for (const ExportPreset& preset : subBank.presets)
        {
            bytes += record("PRST", preset.name) + record("NBPA", count2(preset.pairs.size()));
            for (const auto& [id, value] : preset.pairs)
                bytes += record("PARA", id) + record("PARV", value);
        }
    }
    return bytes;
}

// A file object that keeps what is written and fails once `budget` bytes
// have gone through.
class CollectingFile : public CCPFileIO
{
public:
    // The budget is inclusive: a file given exactly the size of an export takes it whole.
    CollectingFile(PluginSpecific* identity, std::size_t budget) : CCPFileIO(identity), mBudget(budget) {}
    int Write(const void* data, int size, int count) override
    {
        const std::size_t n = static_cast<std::size_t>(size) * static_cast<std::size_t>(count);
        // A write that would pass the budget stores nothing, so what was collected ends at a write
        // boundary and can be compared as a prefix.
        if (bytes.size() + n > mBudget)
            return ERR_WRITE;
        bytes.append(static_cast<const char*>(data), n);
        return ERR_NO;
    }
    // Reports itself open from the start, since nothing opens it; an export to a file that was not
    // opened returns -8.
    int GetStatus() override { return kStatusOpen; }
    int OpenWithFileDialog(void*, char*, char*, char*) override { return ERR_FAILED; }
    int NewWithFileDialog(const char*, const char*, char*) override { return ERR_FAILED; }
    int Open(const char*, const char*) override { return ERR_OPEN; }
    int OpenAbsolute(const char*, const char*) override { return ERR_OPEN; }
    int Close() override { return ERR_NO; }
    int Read(void*, int, int) override { return ERR_EOF; }
    int IsEof() override { return ERR_EOF; }
    int Delete(const char*) override { return ERR_DELETE; }
    int Mkdir(const char*, const char*) override { return ERR_MKDIR; }
    int Rmdir(const char*) override { return ERR_FAILED; }
    int Rename(const char*, const char*, const char*) override { return ERR_RENAME; }
    int Copy(const char*, const char*) override { return ERR_NO; }
    int CopyDir(const char*, const char*) override { return ERR_NO; }
    int Gets(int, char*) override { return ERR_EOF; }
    int ScanInt(int*) override { return ERR_EOF; }
    int ScanFloat(float*) override { return ERR_EOF; }
    int ScanLong(long*) override { return ERR_EOF; }
    int ScanString(char*) override { return ERR_EOF; }
    int GetPos(long*) override { return ERR_FAILED; }
    int SetPos(long) override { return ERR_SETPOS; }
    // Counted so that a test can check how often an export flushes.
    void Flush() override { ++flushes; }
    int GetNbFiles(const char*) override { return 0; }
    int GetNbDir(const char*) override { return 0; }
    int GetFileList(const char*, int, char**) override { return 0; }
    int GetDirList(const char*, int, char**) override { return 0; }
    int GetAllList(const char*, int, char**) override { return 0; }

    std::string bytes;
    int flushes = 0;

private:
    std::size_t mBudget;
};

class BankExportTest : public StoreTest
{
protected:
    // The three presets of Warm cover different parameter texts: A has pairs, B is empty, and C
    // has a comment line and a file-name line that an export leaves out, so only "c 9" comes
    // through.
    void SetUp() override
    {
        // Bank 0: Warm {A, B, C}, Cold {D}; bank 1: a factory bank.
        makeStore({{"Pads", false,
                    {{"Warm", {{"A", parameters(kA)}, {"B", ""}, {"C", "# header\nNom du fichier : Pads\nc 9\n"}}},
                     {"Cold", {{"D", parameters(kD)}}}}},
                   {"Leads", true, {{"Keys", {{"E", ""}}}}}});
    }

    // Mode 0 exports bank n, mode 1 its sub-bank j, mode 2 preset k of that sub-bank; the tests
    // pass -1 for an index not used. Without a result pointer a non-zero code fails the test. With
    // one the caller gets the code and must check it.
    std::string exportBytes(int mode, int n, int j, int k, int* result = nullptr)
    {
        CollectingFile file(&identity, 1u << 20);
        CBank bank(&identity);
        const int r = bank.ExportBank(&file, mode, identity.getSavePath(), n, j, k);
        if (result != nullptr)
            *result = r;
        else
            EXPECT_EQ(0, r);
        return file.bytes;
    }

    // Imports bytes from a file beside the store; with a size limit, writes
    // into the store fail beyond that many bytes.
    int import(const std::string& bytes, std::unique_ptr<CBank>* kept = nullptr, unsigned long limit = 0)
    {
        writeFile(base() + "/import.pellixbank", bytes);
        std::unique_ptr<CCPFileIO> file(CCPFileIO::GetFileIO(&identity));
        EXPECT_EQ(ERR_NO, file->Open(":import.pellixbank", "rb"));
        auto bank = std::make_unique<CBank>(&identity);
        // The limit starts only once the import file is written and open, so it affects what
        // ImportBank writes. It is lifted before the clean-up.
        std::unique_ptr<FileSizeLimit> guard(limit > 0 ? new FileSizeLimit(limit) : nullptr);
        const int result = bank->ImportBank(identity.getSavePath(), file.get());
        guard.reset();
        file->Close();
        // The import file lies inside the folder that tests take snapshots of, so it has to be
        // gone before they compare.
        std::remove((base() + "/import.pellixbank").c_str());
        // The bank is handed over whatever the result was; otherwise it is destroyed here.
        if (kept != nullptr)
            *kept = std::move(bank);
        return result;
    }

    const Pairs kA = {{"CUTOFF", "0.5"}, {"RES", "12"}};
    const Pairs kD = {{"x", "-1"}};
};

TEST_F(BankExportTest, EachModeWritesItsRecords)
{
    const ExportSubBank warm{"Warm", {{"A", kA}, {"B", {}}, {"C", {{"c", "9"}}}}};
    const ExportSubBank cold{"Cold", {{"D", kD}}};
    EXPECT_EQ(exported("Pads", {warm, cold}), exportBytes(0, 0, -1, -1));
    // A partial export keeps the bank record and reduces the counts to one, so it reads as a
    // complete, smaller bank.
    EXPECT_EQ(exported("Pads", {cold}), exportBytes(1, 0, 1, -1));
    EXPECT_EQ(exported("Pads", {{"Warm", {{"C", {{"c", "9"}}}}}}), exportBytes(2, 0, 0, 2));
    EXPECT_EQ(exported("Leads", {{"Keys", {{"E", {}}}}}), exportBytes(0, 1, -1, -1));
    // A mode other than these three writes nothing and still returns 0, which exportBytes checks.
    EXPECT_EQ("", exportBytes(3, 0, 0, 0));
}

TEST_F(BankExportTest, FailedExportsReportFailure)
{
    const std::string whole = exported("Pads", {{"Warm", {{"A", kA}, {"B", {}}, {"C", {{"c", "9"}}}}}, {"Cold", {{"D", kD}}}});
    // Cuts the export at each possible size below the full one, so that a failure in any of its
    // writes has to reach the caller as -1.
    for (std::size_t budget = 0; budget < whole.size(); ++budget)
    {
        CollectingFile file(&identity, budget);
        CBank bank(&identity);
        EXPECT_EQ(-1, bank.ExportBank(&file, 0, identity.getSavePath(), 0, -1, -1)) << budget;
        // What got through before the failure must be the true beginning of the export, with
        // nothing skipped or reordered.
        EXPECT_EQ(whole.substr(0, file.bytes.size()), file.bytes);
    }
    CollectingFile file(&identity, whole.size());
    CBank bank(&identity);
    EXPECT_EQ(0, bank.ExportBank(&file, 0, identity.getSavePath(), 0, -1, -1));
    // Fixes the number of flushes for this export of two sub-banks and four presets.
    EXPECT_EQ(4, file.flushes);

    int result = 0;
    // Indexes beyond the store: bank 5 of two, then sub-bank 4 of two, then preset 7 of three.
    exportBytes(0, 5, -1, -1, &result);
    EXPECT_EQ(ERR_OPEN, result);
    exportBytes(1, 0, 4, -1, &result);
    EXPECT_EQ(ERR_OPEN, result);
    exportBytes(2, 0, 0, 7, &result);
    EXPECT_EQ(ERR_OPEN, result);
    CBank other(&identity);
    // The two unusable files get different codes: -1 for none at all, -8 for one that was not
    // opened.
    EXPECT_EQ(-1, other.ExportBank(nullptr, 0, identity.getSavePath(), 0, -1, -1));
    std::unique_ptr<CCPFileIO> closed(CCPFileIO::GetFileIO(&identity));
    EXPECT_EQ(-8, other.ExportBank(closed.get(), 0, identity.getSavePath(), 0, -1, -1));
}

TEST_F(BankExportTest, AnExportReadsBackAsANewUserBank)
{
    const std::string bytes = exportBytes(0, 1, -1, -1);
    std::unique_ptr<CBank> bank;
    ASSERT_EQ(0, import(exportBytes(0, 0, -1, -1), &bank));
    EXPECT_STREQ("Pads", bank->GetName());
    EXPECT_TRUE(bank->IsUser());
    // Folder numbers follow the order of the records. B still gets a parameter file, though an
    // empty one, and C's file has lost the two lines that were not exported.
    const Snapshot expected = {
        {"NomPreset", "Pads"},
        {"B0", "<dir>"},
        {"B0/NomBanque", "Warm"},
        {"B0/I0", "<dir>"},
        {"B0/I0/NomInstrument", "A"},
        {"B0/I0/Parametres", "CUTOFF 0.5\nRES 12\n"},
        {"B0/I1", "<dir>"},
        {"B0/I1/NomInstrument", "B"},
        {"B0/I1/Parametres", ""},
        {"B0/I2", "<dir>"},
        {"B0/I2/NomInstrument", "C"},
        {"B0/I2/Parametres", "c 9\n"},
        {"B1", "<dir>"},
        {"B1/NomBanque", "Cold"},
        {"B1/I0", "<dir>"},
        {"B1/I0/NomInstrument", "D"},
        {"B1/I0/Parametres", "x -1\n"},
    };
    EXPECT_EQ(expected, snapshot(bankFolder(2)));

    // A factory bank comes back as a user bank.
    ASSERT_EQ(0, import(bytes));
    // Bank 2 was taken by the import above, so this one lands in 3 and the total is 4.
    EXPECT_EQ("Leads", readFile(bankFolder(3) + "/NomPreset"));
    EXPECT_EQ(4, CBank::GetNbBank(&identity));
}

TEST_F(BankExportTest, ATreeMadeAfterAnImportListsTheNewBank)
{
    {
        // The inner block ends the first tree's life before the import, and leaves a tree file on
        // disk.
        PresetTree before(&identity);
        EXPECT_EQ(2, before.GetNbBank());
    }
    ASSERT_TRUE(exists(treeFile()));
    ASSERT_EQ(0, import(exported("New", {{"S", {{"p", {{"a", "1"}}}}}})));
    // The import has to remove the stored tree: a tree made from the old file would list two banks
    // and miss the new one.
    EXPECT_FALSE(exists(treeFile()));
    PresetTree after(&identity);
    EXPECT_EQ("Pads(U)[Warm{A,B,C},Cold{D}] Leads(F)[Keys{E}] New(U)[S{p}]", describe(after));
}

TEST_F(BankExportTest, LaterTagsAreNotCompared)
{
    std::string bytes = exported("New", {{"S", {{"p", {{"a", "1"}}}}}});
    // The tags are replaced by others of the same length, so the record layout stays valid. BANK
    // is left alone because it is compared, as the secondNotBank case shows.
    for (const char* tag : {"NBSB", "SBNK", "NBPR", "PRST", "NBPA", "PARA", "PARV"})
        bytes.replace(bytes.find(tag), 4, "ZZZZ");
    ASSERT_EQ(0, import(bytes));
    EXPECT_EQ("a 1\n", readFile(presetFolder(2, 0, 0) + "/Parametres"));
}

struct ImportCase
{
    const char* name;
    std::string bytes;
    int result;
};

// The fixture is not parameterised itself, so the parameter interface is added beside it.
class ImportRefusalTest : public BankExportTest, public ::testing::WithParamInterface<ImportCase>
{
};

TEST_P(ImportRefusalTest, LeavesTheStoreAsItWas)
{
    const Snapshot before = snapshot(base());
    EXPECT_EQ(GetParam().result, import(GetParam().bytes));
    EXPECT_EQ(before, snapshot(base()));
}

// The count is passed as text, so that cases can give malformed ones such as "1x" or "-1".
std::string head(const std::string& bank, const std::string& count)
{
    return record("PELL", "0000") + record("BANK", bank) + record("NBSB", count);
}

// The parameter count and the records are separate arguments, so a case can make them disagree:
// "01" with no PARV record, for example.
std::string onePreset(const std::string& params, const std::string& pairs)
{
    return head("B", "01") + record("SBNK", "S") + record("NBPR", "01") + record("PRST", "p") + record("NBPA", params) + pairs;
}

// The codes sort the refusals: -1 for a name, id or value that is not accepted, -2 for records
// that run out and for an empty id, -5 for a bad count, -6 for a payload that is too long. The
// \x02\x01 in payloadTooLong is its length, 2 * 256 + 1 = 513, matching the characters that
// follow. Strings with a NUL are given with their length, as they would otherwise end there.
INSTANTIATE_TEST_SUITE_P(
    Refusals, ImportRefusalTest,
    ::testing::Values(
        ImportCase{"empty", "", -2},
        ImportCase{"secondNotBank", record("PELL", "0000") + record("NAME", "B") + record("NBSB", "01"), -1},
        ImportCase{"bankNameWithBlank", head("My Bank", "01"), -1},
        ImportCase{"bankNameFactory", head("B FACTORY", "01"), -1},
        ImportCase{"bankNameTooLong", head(std::string(255, 'b'), "01"), -1},
        ImportCase{"bankNameNul", head(std::string("a\0b", 3), "01"), -1},
        ImportCase{"noSubBanks", head("B", "00"), -5},
        ImportCase{"subBankCountNotDigits", head("B", "1x"), -5},
        ImportCase{"subBankCountNegative", head("B", "-1"), -5},
        ImportCase{"subBankCountHuge", head("B", "100001"), -5},
        ImportCase{"subBankCountOverflow", head("B", "99999999999"), -5},
        ImportCase{"missingSubBank", head("B", "01"), -2},
        ImportCase{"subBankNameBad", head("B", "01") + record("SBNK", "x}y") + record("NBPR", "01"), -1},
        ImportCase{"noPresets", head("B", "01") + record("SBNK", "S") + record("NBPR", "00"), -5},
        ImportCase{"negativeParameters", onePreset("-1", ""), -5},
        ImportCase{"missingParameter", onePreset("01", record("PARA", "a")), -2},
        ImportCase{"valueWithBlank", onePreset("01", record("PARA", "a") + record("PARV", "1 2")), -1},
        ImportCase{"valueWithLineEnd", onePreset("01", record("PARA", "a") + record("PARV", "1\n")), -1},
        ImportCase{"valueTooLong", onePreset("01", record("PARA", "a") + record("PARV", std::string(255, 'v'))), -1},
        ImportCase{"emptyId", onePreset("01", record("PARA", "") + record("PARV", "1")), -2},
        ImportCase{"idNul", onePreset("01", record("PARA", std::string("a\0", 2)) + record("PARV", "1")), -1},
        ImportCase{"payloadTooLong", onePreset("01", std::string("PARA\x02\x01", 6) + std::string(513, 'a')), -6},
        ImportCase{"secondSubBankMissing", head("B", "02") + record("SBNK", "S") + record("NBPR", "01") +
                                               record("PRST", "p") + record("NBPA", "00"), -2}),
    [](const ::testing::TestParamInfo<ImportCase>& info) { return std::string(info.param.name); });

TEST_F(BankExportTest, ATruncatedImportWritesNothing)
{
    const std::string whole = exportBytes(0, 0, -1, -1);
    const Snapshot before = snapshot(base());
    // Tries each proper prefix, the empty one included. The store is compared after each attempt,
    // so a leftover is reported at the length that caused it.
    for (std::size_t length = 0; length < whole.size(); ++length)
    {
        EXPECT_GT(0, import(whole.substr(0, length))) << length;
        ASSERT_EQ(before, snapshot(base())) << length;
    }
}

TEST_F(BankExportTest, AnImportThatCannotBeWrittenLeavesNoPartialBank)
{
    // With a limit of 100 bytes the first preset's text (4 bytes) fits and the second's (203
    // bytes) does not, so the failure comes after writing has begun and there is something to
    // undo.
    const std::string bytes = exported("Big", {{"S", {{"p", {{"a", "1"}}}, {"q", {{"b", std::string(200, '2')}}}}}});
    const Snapshot before = snapshot(base());
    EXPECT_EQ(-1, import(bytes, nullptr, 100));
    EXPECT_EQ(before, snapshot(base()));
    // The same bytes are accepted without the limit and land in bank 2, so the failed attempt did
    // not use up the number.
    ASSERT_EQ(0, import(bytes));
    EXPECT_EQ("b " + std::string(200, '2') + "\n", readFile(presetFolder(2, 0, 1) + "/Parametres"));
}

TEST_F(BankExportTest, PatchRecordsOfOnePresetFolder)
{
    // As with parameters, the comment line and the "Nom" line are not exported, which leaves two
    // pairs. The second file's lower-case name checks that both spellings are found.
    writeFile(presetFolder(0, 0, 1) + "/Patch0", "# head\nNom x\nalpha 1\nbeta 2\n");
    writeFile(presetFolder(0, 0, 1) + "/patch9", "gamma 3\n");
    CollectingFile file(&identity, 1u << 20);
    CBank bank(&identity);
    // ExportPatch takes no file: it writes to the one this export gave the bank. The bytes of the
    // export are then cleared so that only patch records remain.
    ASSERT_EQ(0, bank.ExportBank(&file, 2, identity.getSavePath(), 0, 0, 1));
    file.bytes.clear();
    ASSERT_EQ(0, bank.ExportPatch(0, 1));
    EXPECT_EQ(record("NBPT", "02") + record("PATC", "Patch0") + record("NBPA", "02") + record("PARA", "alpha") +
                  record("PARV", "1") + record("PARA", "beta") + record("PARV", "2") + record("PATC", "patch9") +
                  record("NBPA", "01") + record("PARA", "gamma") + record("PARV", "3"),
              file.bytes);

    // Reading patch records back: a preset keeps no patch list.
    writeFile(base() + "/patches", file.bytes.substr(8));
    // The eight bytes cut off are the NBPT record: four of tag, two of length, two of count. The
    // count is instead passed to FillPresetsPatchs as its last argument.
    std::unique_ptr<CCPFileIO> in(CCPFileIO::GetFileIO(&identity));
    ASSERT_EQ(ERR_NO, in->Open(":patches", "rb"));
    // Derives from CBank to reach mChunk and give it an input file without running an import.
    struct PatchReader : CBank
    {
        using CBank::CBank;
        void bind(CCPFileIO* input) { mChunk->SetFile(input); }
    } reader(&identity);
    reader.bind(in.get());
    CPreset preset;
    ASSERT_EQ(0, reader.FillPresetsPatchs(&preset, 0, 0, 2));
    // Both patches are read through, yet the preset lists none.
    EXPECT_EQ(0, preset.GetNbPatchs());
    // The first call used up the stream, so asking for one more patch meets the end of the file.
    EXPECT_EQ(-2, reader.FillPresetsPatchs(&preset, 0, 0, 1));
}

} // namespace
