// The engine's presets: authored "Parametres" files, saving and loading, walking
// banks and sub-banks across the All bank, naming, creating, deleting and bank
// import.
#include "EngineTestSupport.h"
#include "common/CommaLocale.h"

#include "Lumvane/presets/Encoder.h"
#include "QuenvarPresets/CBank.h"
#include "QuenvarPresets/CPreset.h"
#include "QuenvarPresets/PresetTree.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <sstream>

namespace
{

using engine_test::BanqueDisque;
using engine_test::Lit;
using engine_test::Parametres;
using engine_test::PellixTest;

// Splits saved text at each newline. A newline at the very end adds no empty element, so
// lines.size() is the number of written lines, and empty text gives an empty vector.
std::vector<std::string> Lignes(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        lines.push_back(line);
    return lines;
}

class PellixPresetsTest : public PellixTest
{
protected:
    // Runs before the body of each test, so the MIDI control set-up is in place before Moteur()
    // builds an engine on it.
    void SetUp() override { ControlMidiVide(); }

    // One bank "Alpha" with one sub-bank "Keys" holding one preset "One" whose file
    // holds `lines` after the header.
    std::unique_ptr<Pellix> UnPreset(const std::string& lines)
    {
        // The names go in twice: as the places in the store's tree and inside the header that
        // Parametres() writes. The two must agree for a test that reads the header back. The
        // engine returned has this preset as its current one, so callers read its values at once.
        Magasin({{"Alpha", false, {{"Keys", {{"One", Parametres("Alpha", "Keys", "One", lines)}}}}}});
        return Moteur();
    }

    // Walks bank, sub-bank and preset by position in the tree. A missing bank or sub-bank gives a
    // null pointer instead of a crash, so callers assert on the result before they look inside it.
    const CPreset* Record(Pellix& engine, int n, int j, int k)
    {
        CBank* bank = engine.GetPresetTree()->GetBankAt(n);
        CSubBank* subBank = bank != nullptr ? bank->GetSubBankAt(j) : nullptr;
        return subBank != nullptr ? subBank->GetPresetAt(k) : nullptr;
    }

    // Two banks: Alpha (Bass: B1, B2; Keys: K1) and Beta (Keys: K3; Pads: P1).
    void DeuxBanques()
    {
        // Each preset gets its own WIDTH_OSC1, so that one value tells which file was loaded. With
        // two digits the "%e" text, 1.100000e-01 for 0.11f, reads back as the same float, and the
        // tests can compare with EXPECT_EQ.
        const auto file = [](const char* bank, const char* sub, const char* name, float width) {
            char line[64];
            std::snprintf(line, sizeof line, "WIDTH_OSC1 %e\n", static_cast<double>(width));
            return Parametres(bank, sub, name, line);
        };
        // The engine adds the All bank after these two, at index 2, and there the sub-banks of
        // equal name are merged: Bass (B1, B2), Keys (K1, K3) and Pads (P1). K3 is thus preset 0
        // of Keys in Beta but preset 1 of Keys in All.
        Magasin({{"Alpha",
                  false,
                  {{"Bass", {{"B1", file("Alpha", "Bass", "B1", 0.11f)}, {"B2", file("Alpha", "Bass", "B2", 0.12f)}}},
                   {"Keys", {{"K1", file("Alpha", "Keys", "K1", 0.21f)}}}}},
                 {"Beta",
                  false,
                  {{"Keys", {{"K3", file("Beta", "Keys", "K3", 0.23f)}}},
                   {"Pads", {{"P1", file("Beta", "Pads", "P1", 0.31f)}}}}}});
    }
};

TEST_F(PellixPresetsTest, AuthoredFileWithCommentsAttributesAndValues)
{
    // The comment and the attribute have to come before the first parameter line. The values 0.5,
    // 5 and 2 are exact in binary, so plain equality holds after parsing.
    auto engine = UnPreset("# made by hand\n@ATTR preset_cat=Bass\nWIDTH_OSC1 5.000000e-01\n"
                           "MATRIX_LINE_1 5\nSYNTH_MODE 2.000000e+00\n");
    EXPECT_EQ(engine->getParameter(PellixParam::WIDTH_OSC1), 0.5f);
    EXPECT_EQ(engine->getIntParameter(PellixParam::MATRIX_LINE_1), 5);
    EXPECT_EQ(engine->getParameter(PellixParam::SYNTH_MODE), 2.0f);
    // Everything the file does not name keeps its default.
    EXPECT_EQ(engine->getParameter(PellixParam::KEYB_FILTER), 1.0f);
    const CPreset* record = Record(*engine, 0, 0, 0);
    ASSERT_NE(record, nullptr);
    // The text after "@ATTR" is cut at the "=" into a name and a value, and the comment line
    // before it leaves no trace in the record.
    ASSERT_EQ(record->GetNbAttributs(), 1);
    EXPECT_STREQ(record->GetAttributAt(0)->GetAttr(), "preset_cat");
    EXPECT_STREQ(record->GetAttributAt(0)->GetValue(), "Bass");
    EXPECT_EQ(engine->GetProgramme().mChemin, std::string("Alpha/Keys/One"));
}

TEST_F(PellixPresetsTest, ReaderCases)
{
    int a = 0, b = 0, c = 0, d = 0;
    // An encoded parameter is one float turned into four integers, each written on its own line
    // under the same name. Going through the encoder here gives a text that must decode to exactly
    // 0.75.
    Encoder::getInstance()->encodeFloat(0.75f, a, b, c, d);
    char encoded[200];
    std::snprintf(encoded, sizeof encoded, "CUTOFF_FILTER %d\nCUTOFF_FILTER %d\nCUTOFF_FILTER %d\nCUTOFF_FILTER %d\n", a,
                  b, c, d);
    // The expected value for the hand-written integers 12, 34, 56 and 78 comes from the decoder
    // itself, so this case tests how the reader gathers the four lines and not the encoding.
    float decoded = 0.0f;
    Encoder::getInstance()->decodeFloat(12, 34, 56, 78, decoded);
    // A value that is not a number is applied, and stored, as 0.
    if (std::isnan(decoded))
        decoded = 0.0f;
    const struct
    {
        std::string lines;
        int parameter;
        // Where this column holds 0.5 it is the default, which shows that the line had no effect.
        // "WIDTH_OSC1 3.0e-01" with no newline after it counts as unreadable and leaves 0.5, and
        // two lines for COARSE_TUNE_OSC1, which needs four, leave its default too.
        float value;
    } cases[] = {
        // An unknown name and its value are skipped; an encoded value takes four lines.
        {"UNKNOWN_NAME 0.3\nCUTOFF_FILTER 12\nCUTOFF_FILTER 34\nCUTOFF_FILTER 56\nCUTOFF_FILTER 78\n",
         PellixParam::CUTOFF_FILTER, decoded},
        {encoded, PellixParam::CUTOFF_FILTER, 0.75f},
        // After the first parameter a "#" line is not a comment: its tokens are names.
        {"WIDTH_OSC1 1.0e-01\n# WIDTH_OSC2 2.5e-01\n", PellixParam::WIDTH_OSC2, 0.25f},
        // A malformed attribute ends the reading; what came before it is applied.
        {"@ATTR preset_cat=Bass\n@ATTR broken\nWIDTH_OSC1 1.0e-01\n", PellixParam::WIDTH_OSC1, 0.5f},
        // A value that cannot be read ends the reading.
        {"WIDTH_OSC2 2.0e-01\nWIDTH_OSC1", PellixParam::WIDTH_OSC2, 0.2f},
        {"WIDTH_OSC2 2.0e-01\nWIDTH_OSC1 3.0e-01", PellixParam::WIDTH_OSC1, 0.5f},
        {"COARSE_TUNE_OSC1 1\nCOARSE_TUNE_OSC1 2\n", PellixParam::COARSE_TUNE_OSC1, 0.5f},
        // Header and comment lines of any length are skipped whole.
        {"# " + std::string(300, 'c') + " WIDTH_OSC1 9.0e-01\nWIDTH_OSC2 4.0e-01\n", PellixParam::WIDTH_OSC1, 0.5f},
        {"# " + std::string(300, 'c') + " WIDTH_OSC1 9.0e-01\nWIDTH_OSC2 4.0e-01\n", PellixParam::WIDTH_OSC2, 0.4f},
        // Names are case-sensitive.
        {"width_osc1 9.0e-01\n", PellixParam::WIDTH_OSC1, 0.5f},
    };
    for (const auto& c : cases)
    {
        // A new store and engine for each case, so a parameter that the lines leave alone shows
        // its default and not a value from the case before.
        auto engine = UnPreset(c.lines);
        EXPECT_EQ(engine->getParameter(c.parameter), c.value) << c.lines;
    }
}

TEST_F(PellixPresetsTest, LongNamesInTheHeaderDoNotEndIt)
{
    // With 200 characters the third header line outgrows a short line buffer. If the reader took
    // the rest of that line as a new one, the attribute and the width after it would be lost, so
    // both are checked below.
    const std::string name(200, 'n');
    Magasin({{"Alpha", false,
              {{"Keys", {{name, Parametres("Alpha", "Keys", name, "@ATTR preset_cat=Pad\nWIDTH_OSC1 2.0e-01\n")}}}}}});
    auto engine = Moteur();
    EXPECT_EQ(engine->getParameter(PellixParam::WIDTH_OSC1), 0.2f);
    const CPreset* record = Record(*engine, 0, 0, 0);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->GetNbAttributs(), 1);
    char current[kPellixTailleNomMagasin];
    // An index of -1 for the bank or the sub-bank means the current one.
    engine->GetNomInstrument(current, 0, -1, -1);
    EXPECT_EQ(std::string(current), name);
}

TEST_F(PellixPresetsTest, AMissingPresetFileLeavesTheDefaultProgramOnRecordAndSound)
{
    // "Two" has "-" in place of file text, which leaves it in the tree without a Parametres file
    // to read.
    Magasin({{"Alpha", false,
              {{"Keys", {{"One", Parametres("Alpha", "Keys", "One", "WIDTH_OSC1 1.0e-01\n")}, {"Two", "-"}}}}}});
    auto engine = Moteur();
    // The starting width must differ from the default 0.5, or the fall back to the default could
    // not be seen.
    ASSERT_EQ(engine->getParameter(PellixParam::WIDTH_OSC1), 0.1f);
    // Drops what was applied while the engine started, so that the search below sees just what the
    // change of preset sent to the sound.
    mSon->mApplications.clear();
    const int restarts = mSon->mRestarts;
    EXPECT_EQ(engine->SetIndiceInstrument(1), 1);
    EXPECT_EQ(mSon->mRestarts, restarts + 1);
    EXPECT_EQ(engine->getParameter(PellixParam::WIDTH_OSC1), 0.5f);
    // The flag is overwritten at each match, so it tells whether the last value sent for
    // WIDTH_OSC1 was the default, whatever came before it.
    bool applied = false;
    for (const auto& application : mSon->mApplications)
        if (application.index == PellixParam::WIDTH_OSC1)
            applied = application.value == 0.5f;
    EXPECT_TRUE(applied);
    // The names stay where they were.
    EXPECT_EQ(engine->GetProgramme().mChemin, std::string("Alpha/Keys/One"));
    // The index moves to the preset that could not be read while the path still names "One", so
    // the two must not be taken as a pair after a failed load.
    EXPECT_EQ(engine->GetIndiceInstrument(), 1);
}

TEST_F(PellixPresetsTest, SaveWritesEveryParameterGroupAndLoadsBackTheSameProgram)
{
    // Past the first parameter the reader looks for parameter names, so "@ATTR" and "never=read"
    // are skipped as unknown words. The saved file below proves it: its one attribute line is the
    // one added next.
    auto engine = UnPreset("WIDTH_OSC1 1.0e-01\n@ATTR never=read\n");
    Record(*engine, 0, 0, 0);
    // Record() hands out a const pointer, and the cast lets the test add an attribute in memory.
    // Saving takes the attributes from this record, not from the old file.
    const_cast<CPreset*>(Record(*engine, 0, 0, 0))->ConsiderAttribut("preset_cat=Lead");
    engine->setParameter(PellixParam::COARSE_TUNE_OSC1, 0.123456f);
    engine->setParameter(PellixParam::WIDTH_OSC2, 0.3f);
    // 4097 is 4096 + 1, bits 12 and 0 of the mask. It has to come back as a whole number, since a
    // rounded value would switch other bits.
    engine->setParameter(PellixParam::MATRIX_LINE_3, 4097.0f);
    engine->setParameter(PellixParam::SYNTH_MODE, 1.0f);
    // Set to a value of its own before saving, as the loop below expects this parameter to be
    // absent from the file.
    engine->setParameter(PellixParam::FOOT_WHEEL_CONTROL, 1.0f);
    ASSERT_EQ(engine->WriteModularParameter(), 0);

    const std::vector<std::string> lines = Lignes(Lit(Preset(0, 0, 0) + "/Parametres"));
    ASSERT_GE(lines.size(), 4u);
    // In the header "fichier" is the bank, "banque" the sub-bank and "instrument" the preset. The
    // same words in method names such as GetNbrBanque follow this use.
    EXPECT_EQ(lines[0], "Nom du fichier      : Alpha");
    EXPECT_EQ(lines[1], "Nom de la banque    : Keys");
    EXPECT_EQ(lines[2], "Nom de l'instrument : One");
    EXPECT_EQ(lines[3], "@ATTR preset_cat=Lead");
    EXPECT_EQ(lines[4], "WIDTH_OSC1 1.000000e-01");
    // A group is a run of neighbouring lines with one name, so an encoded parameter counts once.
    // Its first line raises `groups` and the three others raise `encodedGroups`, which is why four
    // lines give 3.
    int encodedGroups = 0, groups = 0;
    std::string previous;
    for (std::size_t i = 4; i < lines.size(); ++i)
    {
        const std::string name = lines[i].substr(0, lines[i].find(' '));
        EXPECT_NE(name, "FICHIER_MENU");
        EXPECT_NE(name, "FOOT_WHEEL_CONTROL");
        if (name != previous)
            ++groups;
        else if (name == "COARSE_TUNE_OSC1")
            ++encodedGroups;
        previous = name;
    }
    EXPECT_EQ(groups, 205);
    EXPECT_EQ(encodedGroups, 3);  // four lines, one name
    EXPECT_NE(std::find(lines.begin(), lines.end(), "MATRIX_LINE_3 4097"), lines.end());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "WIDTH_OSC2 3.000000e-01"), lines.end());

    // A copy by value, so that it outlives the engine. That engine is destroyed before the next
    // one starts, and the values compared below can therefore come only from disk.
    const CPellixProgram saved = engine->GetProgramme();
    engine.reset();
    engine = Moteur();
    // Floats go through "%e" (seven significant digits), encoded floats and masks exactly.
    for (int index = 0; index < kPellixNbrParametresMidi; ++index)
    {
        long number = -1;
        // The kind of a parameter is looked up by its name in the file. Seven digits keep the
        // relative error within 5e-7, inside the 1e-6 allowed, and for a stored 0 the tolerance is
        // 0, so it must match exactly.
        const char* name = CPellixCatalogue::Row(index)->mFileName;
        if (CPellixCatalogue::GetTypeParametre(name, &number) == PellixKind::kFloat)
            EXPECT_NEAR(engine->getParameter(index), saved.GetParameter(index), 1e-6 * std::fabs(saved.GetParameter(index)))
                << name;
        else
            EXPECT_EQ(engine->getParameter(index), saved.GetParameter(index)) << name;
    }
    EXPECT_EQ(engine->getParameter(PellixParam::COARSE_TUNE_OSC1), 0.123456f);
}

TEST_F(PellixPresetsTest, NumbersAreWrittenAndReadInTheCLocale)
{
    // Held by pointer so that it can end in mid-test. Under this locale plain "%e" would write
    // 2,500000e-01, and a plain read of 2.500000e-01 would stop at the point and give 2.
    auto comma = std::make_unique<testing_support::CommaLocale>(folders, LC_NUMERIC);
    if (!comma->active())
        GTEST_SKIP() << "no comma locale could be made";
    auto engine = UnPreset("WIDTH_OSC1 2.500000e-01\n");
    EXPECT_EQ(engine->getParameter(PellixParam::WIDTH_OSC1), 0.25f);
    ASSERT_EQ(engine->WriteModularParameter(), 0);
    comma.reset();
    const std::string text = Lit(Preset(0, 0, 0) + "/Parametres");
    EXPECT_NE(text.find("WIDTH_OSC1 2.500000e-01\n"), std::string::npos);
}

TEST_F(PellixPresetsTest, SelectionWrapsEachLevel)
{
    // No preset here needs a file, as the test looks at indices and names. Beta has five presets
    // so that wrapping can be told from a modulo.
    Magasin({{"Alpha", false, {{"Keys", {{"A", "-"}}}}},
             {"Beta", false, {{"Keys", {{"P0", "-"}, {"P1", "-"}, {"P2", "-"}, {"P3", "-"}, {"P4", "-"}}}}}});
    auto engine = Moteur();
    // Past the end goes to the first preset, not to 7 modulo 5, which would be 2. Below zero goes
    // to the last one, 4.
    engine->SetIndicePreset(1, 0, 7, true);
    EXPECT_EQ(engine->GetIndiceInstrument(), 0);
    engine->SetIndicePreset(1, 0, -1, true);
    EXPECT_EQ(engine->GetIndiceInstrument(), 4);
    // The menu parameter is the index over the number of presets, here 4 / 5.
    EXPECT_EQ(engine->getParameter(PellixParam::INSTRUMENT_MENU), 0.8f);
    // Banks wrap in the same way over three entries, since the All bank counts: -1 gives 2 and 3
    // gives 0.
    engine->SetIndicePreset(-1, 0, 0, false);
    EXPECT_EQ(engine->GetIndiceFichier(), 2);  // the All bank
    engine->SetIndicePreset(3, 0, 0, false);
    EXPECT_EQ(engine->GetIndiceFichier(), 0);
    char text[kPellixTailleNomMagasin];
    engine->SetIndicePreset(1, 0, 0, false);
    engine->GetNomInstrument(text, 2, -1, -1);
    EXPECT_STREQ(text, "P2");
    engine->GetNomBanque(text, 0, -1);
    EXPECT_STREQ(text, "Keys");
    // A name query does not wrap as the selection does: a position outside the list yields the
    // text "Error".
    engine->GetNomInstrument(text, 9, -1, -1);
    EXPECT_STREQ(text, "Error");
}

TEST_F(PellixPresetsTest, WalkingBanksAndSubBanksAcrossTheAllBank)
{
    DeuxBanques();
    auto engine = Moteur();
    ASSERT_EQ(engine->GetNbrFichiers(), 3);
    const int all = 2;
    // Four sub-banks on disk make three here, because Keys exists in both banks and is merged.
    EXPECT_EQ(engine->GetNbrBanque(all), 3);
    const struct
    {
        int subBank, preset;
        const char* subBankName;
        const char* presetName;
        float width;
    } walk[] = {
        {0, 0, "Bass", "B1", 0.11f}, {0, 1, "Bass", "B2", 0.12f}, {1, 0, "Keys", "K1", 0.21f},
        {1, 1, "Keys", "K3", 0.23f}, {2, 0, "Pads", "P1", 0.31f},
    };
    for (const auto& step : walk)
    {
        engine->SetIndicePreset(all, step.subBank, step.preset, true);
        EXPECT_EQ(engine->getParameter(PellixParam::WIDTH_OSC1), step.width) << step.presetName;
        // The path begins with "All", the bank the preset was chosen through, although the file
        // read belongs to Alpha or Beta.
        EXPECT_EQ(engine->GetProgramme().mChemin,
                  std::string("All/") + step.subBankName + "/" + step.presetName);
    }
    // Sub-bank by sub-bank through the selectors, wrapping at the end.
    engine->SetIndicePreset(all, 0, 0, true);
    // Choosing a sub-bank also loads its first preset, so Pads gives P1. Index 3 then wraps to
    // Bass, and preset -1 there wraps to its last one, B2, with 0.12.
    engine->SetIndiceBanque(2);
    EXPECT_EQ(engine->getParameter(PellixParam::WIDTH_OSC1), 0.31f);
    engine->SetIndiceBanque(3);
    EXPECT_EQ(engine->GetIndiceBanque(), 0);
    engine->SetIndiceInstrument(-1);
    EXPECT_EQ(engine->getParameter(PellixParam::WIDTH_OSC1), 0.12f);
    // Choosing a bank goes to the first preset of its first sub-bank.
    engine->SetIndiceFichier(1);
    EXPECT_EQ(engine->GetProgramme().mChemin, std::string("Beta/Keys/K3"));
    EXPECT_FALSE(engine->IsBankWritable(all));
    EXPECT_TRUE(engine->IsBankWritable(0));
}

TEST_F(PellixPresetsTest, SavingFromTheAllBankWritesThePresetsOwnPlace)
{
    DeuxBanques();
    auto engine = Moteur();
    engine->SetIndicePreset(2, 1, 1, true);  // All / Keys / K3, from Beta
    engine->setParameter(PellixParam::WIDTH_OSC2, 0.7f);
    ASSERT_EQ(engine->WriteModularParameter(), 0);
    // K3 is reached as (2, 1, 1) through All but lies at (1, 0, 0) on disk. The header must carry
    // "Beta", the bank that owns it, while the selection and the path stay in All.
    const std::vector<std::string> lines = Lignes(Lit(Preset(1, 0, 0) + "/Parametres"));
    ASSERT_GT(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Nom du fichier      : Beta");
    EXPECT_EQ(lines[2], "Nom de l'instrument : K3");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "WIDTH_OSC2 7.000000e-01"), lines.end());
    EXPECT_EQ(engine->GetIndiceFichier(), 2);
    EXPECT_EQ(engine->GetIndiceBanque(), 1);
    EXPECT_EQ(engine->GetIndiceInstrument(), 1);
    EXPECT_EQ(engine->GetProgramme().mChemin, std::string("All/Keys/K3"));
    // Nothing else changed on disk.
    EXPECT_NE(Lit(Preset(0, 1, 0) + "/Parametres").find("WIDTH_OSC1 2.1"), std::string::npos);
}

TEST_F(PellixPresetsTest, NamingRenamesTheCurrentPresetOnSave)
{
    DeuxBanques();
    auto engine = Moteur();
    engine->SetIndicePreset(0, 0, 0, true);  // Alpha / Bass / B1
    // The new names are just held here. The rename takes place in WriteModularParameter(),
    // together with the save.
    engine->SetNouveauxNoms("Alpha", "Bass", "Zap");
    ASSERT_EQ(engine->WriteModularParameter(), 0);
    // The sub-bank is sorted: B2, Zap.
    EXPECT_EQ(Lit(Preset(0, 0, 1) + "/NomInstrument").substr(0, 3), "Zap");
    // The index follows the preset through the sort: renaming B1 to Zap puts it after B2, so it
    // moves from 0 to 1.
    EXPECT_EQ(engine->GetIndiceInstrument(), 1);
    EXPECT_EQ(engine->GetProgramme().mChemin, std::string("Alpha/Bass/Zap"));
    EXPECT_EQ(Lignes(Lit(Preset(0, 0, 1) + "/Parametres"))[2], "Nom de l'instrument : Zap");

    // A name another preset of the list holds is not taken.
    engine->SetNouveauxNoms("Alpha", "Bass", "B2");
    ASSERT_EQ(engine->WriteModularParameter(), 0);
    EXPECT_EQ(engine->GetProgramme().mChemin, std::string("Alpha/Bass/Zap"));
    EXPECT_EQ(Lit(Preset(0, 0, 0) + "/NomInstrument").substr(0, 2), "B2");
    EXPECT_NE(Lit(Preset(0, 0, 0) + "/Parametres").find("WIDTH_OSC1 1.2"), std::string::npos);
}

TEST_F(PellixPresetsTest, SaveAsRecreatesAMissingPlaceByItsRememberedNames)
{
    DeuxBanques();
    auto engine = Moteur();
    engine->SetIndicePreset(1, 1, 0, true);  // Beta / Pads / P1
    engine->setParameter(PellixParam::WIDTH_OSC2, 0.6f);
    // The bank disappears under the engine; saving recreates it.
    engine->GetPresetTree()->DeleteBank(1);
    ASSERT_EQ(engine->WriteModularParameter(), 0);
    EXPECT_EQ(engine->GetProgramme().mChemin, std::string("Beta/Pads/P1"));
    char bank[kPellixTailleNomMagasin];
    engine->GetNomFichier(bank, engine->GetIndiceFichier());
    EXPECT_STREQ(bank, "Beta");
    engine.reset();
    engine = Moteur();
    // Pads was sub-bank 1 before and is sub-bank 0 now, because the save brings back only the
    // current preset's place and not Keys with K3. The new engine shows that the place and the
    // edited 0.6 are on disk.
    engine->SetIndicePreset(1, 0, 0, true);
    EXPECT_EQ(engine->GetProgramme().mChemin, std::string("Beta/Pads/P1"));
    EXPECT_EQ(engine->getParameter(PellixParam::WIDTH_OSC2), 0.6f);
}

TEST_F(PellixPresetsTest, CreatingBanksSubBanksAndPresets)
{
    DeuxBanques();
    auto engine = Moteur();
    engine->SetIndicePreset(0, 0, 0, true);
    engine->setParameter(PellixParam::WIDTH_OSC2, 0.42f);

    // Creates a bank together with a sub-bank and a preset inside it, selects them and saves the
    // current program there, with the edit of 0.42 that no file holds yet.
    engine->NewFichier();
    char bank[kPellixTailleNomMagasin], subBank[kPellixTailleNomMagasin], preset[kPellixTailleNomMagasin];
    engine->GetNouveauxNoms(bank, subBank, preset);
    EXPECT_STREQ(bank, "Default0");
    EXPECT_STREQ(subBank, "Default0");
    EXPECT_STREQ(preset, "Default0");
    EXPECT_EQ(engine->GetNbrFichiers(), 4);
    EXPECT_EQ(engine->GetProgramme().mChemin, std::string("Default0/Default0/Default0"));
    const int created = engine->GetIndiceFichier();
    // The count below the line includes the All bank: Alpha, Beta, Default0 and All make 4.
    EXPECT_EQ(engine->getParameter(PellixParam::FICHIER_MENU), static_cast<float>(created) / 4.0f);

    // Numbers are chosen per level. Default0 is taken inside this bank, so the new sub-bank is
    // Default1, and it comes with a preset of its own.
    engine->NewBanque(created);
    engine->GetNouveauxNoms(bank, subBank, preset);
    EXPECT_STREQ(bank, "Default0");
    EXPECT_STREQ(subBank, "Default1");
    EXPECT_EQ(engine->GetNbrBanque(created), 2);

    engine->NewInstrument(created, engine->GetIndiceBanque());
    engine->GetNouveauxNoms(bank, subBank, preset);
    EXPECT_STREQ(preset, "Default1");
    EXPECT_EQ(engine->GetNbrInstrument(created, engine->GetIndiceBanque()), 2);

    // Every new preset holds the program that was saved.
    engine.reset();
    engine = Moteur();
    // Three presets are read here: one in the first sub-bank and two in the second.
    for (int j = 0; j < 2; ++j)
        for (int k = 0; k < engine->GetNbrInstrument(created, j); ++k)
        {
            engine->SetIndicePreset(created, j, k, true);
            EXPECT_EQ(engine->getParameter(PellixParam::WIDTH_OSC2), 0.42f) << j << " " << k;
        }
}

TEST_F(PellixPresetsTest, DeletingTheCurrentPresetLoadsTheFirstOne)
{
    DeuxBanques();
    auto engine = Moteur();
    engine->SetIndicePreset(0, 0, 1, true);  // Alpha / Bass / B2
    // Deleting the selected preset leaves nothing to stay on, so the engine goes to the first
    // preset and loads it, which the width of B1 confirms.
    engine->SupprimeRepertoireInstrument(0, 0, 1);
    EXPECT_EQ(engine->GetIndiceInstrument(), 0);
    EXPECT_EQ(engine->GetProgramme().mChemin, std::string("Alpha/Bass/B1"));
    EXPECT_EQ(engine->getParameter(PellixParam::WIDTH_OSC1), 0.11f);

    // Another bank's deletion keeps the selection on the same preset by name.
    engine->SetIndicePreset(1, 1, 0, true);  // Beta / Pads / P1
    // Beta moves from index 1 to 0 when Alpha goes. The selection has to be found again by name,
    // as the old index would now point at the All bank.
    engine->SupprimeRepertoireFichier(0);
    EXPECT_EQ(engine->GetIndiceFichier(), 0);
    EXPECT_EQ(engine->GetProgramme().mChemin, std::string("Beta/Pads/P1"));
    char name[kPellixTailleNomMagasin];
    engine->GetNomFichier(name, engine->GetIndiceFichier());
    EXPECT_STREQ(name, "Beta");

    // With no bank of its own left, the store still has the All bank, so the count is 1 and index
    // 0 remains valid.
    engine->SupprimeRepertoireFichier(0);
    EXPECT_EQ(engine->GetIndiceFichier(), 0);
    EXPECT_EQ(engine->GetNbrFichiers(), 1);
}

TEST_F(PellixPresetsTest, NameQueries)
{
    DeuxBanques();
    auto engine = Moteur();
    // The All bank has a name that can be read by index, yet it does not count as an existing bank
    // name. Positions outside the tree, such as bank 7 or sub-bank 5, answer false.
    EXPECT_TRUE(engine->bankNameExists("Beta"));
    EXPECT_FALSE(engine->bankNameExists("All"));
    EXPECT_TRUE(engine->subbankNameExists("Pads", 1));
    EXPECT_FALSE(engine->subbankNameExists("Pads", 0));
    EXPECT_FALSE(engine->subbankNameExists("Pads", 7));
    EXPECT_TRUE(engine->presetNameExists("B2", 0, 0));
    EXPECT_FALSE(engine->presetNameExists("B2", 0, 5));
    EXPECT_STREQ(engine->LectureNomFichier(2), "All");
    EXPECT_STREQ(engine->LectureNomFichier(3), "Error");
}

// --- Bank import ---

class PellixImportTest : public PellixPresetsTest
{
protected:
    // Exports bank `n` of the engine's store to a file and opens it for reading.
    std::unique_ptr<CCPFileIO> Export(Pellix& engine, int n)
    {
        // ExportBank() takes no index and writes the current bank, so the bank is selected first.
        // This changes the selection of the caller's engine.
        engine.SetIndicePreset(n, 0, 0, false);
        std::unique_ptr<CCPFileIO> out(CCPFileIO::GetFileIO(&mIdentite));
        // EXPECT is used because ASSERT works only in functions that return void. "wb" replaces
        // the file left by an earlier export.
        EXPECT_EQ(out->Open(":Quenvar:Brimvale:Vantor:export.pellixbank", "wb"), ERR_NO);
        EXPECT_EQ(engine.ExportBank(out.get()), 0);
        // Closed before it is opened again for reading, so that what was written is complete in
        // the file.
        out->Close();
        std::unique_ptr<CCPFileIO> in(CCPFileIO::GetFileIO(&mIdentite));
        EXPECT_EQ(in->Open(":Quenvar:Brimvale:Vantor:export.pellixbank", "rb"), ERR_NO);
        return in;
    }
};

TEST_F(PellixImportTest, ImportedBanksGetUniqueNames)
{
    Magasin({{"Leads", false, {{"Keys", {{"L1", Parametres("Leads", "Keys", "L1", "WIDTH_OSC1 3.0e-01\n")}}}}}});
    auto engine = Moteur();
    // The same bank is imported twice under a name already taken. The first free number is added,
    // so the second import must step over Leads0.
    for (const char* expected : {"Leads0", "Leads1"})
    {
        auto file = Export(*engine, 0);
        ASSERT_EQ(engine->ImportBank(file.get()), 0);
        EXPECT_TRUE(engine->bankNameExists(expected)) << expected;
    }
    EXPECT_EQ(engine->GetNbrFichiers(), 4);
    // Looked up by name, so the test does not depend on where the imported bank lands in the list.
    const int n = engine->GetPresetTree()->SearchBankName("Leads1");
    engine->SetIndicePreset(n, 0, 0, true);
    EXPECT_EQ(engine->getParameter(PellixParam::WIDTH_OSC1), 0.3f);
    EXPECT_EQ(engine->GetProgramme().mChemin, std::string("Leads1/Keys/L1"));
}

TEST_F(PellixImportTest, AFailedImportReportsItsCodeAndAddsNothing)
{
    DeuxBanques();
    auto engine = Moteur();
    std::unique_ptr<CCPFileIO> out(CCPFileIO::GetFileIO(&mIdentite));
    ASSERT_EQ(out->Open(":Quenvar:Brimvale:Vantor:junk.pellixbank", "wb"), ERR_NO);
    // The ten letters without the closing zero, so the file is readable but too short and wrong
    // for a bank.
    out->Write("not a bank", 1, 10);
    out->Close();
    std::unique_ptr<CCPFileIO> in(CCPFileIO::GetFileIO(&mIdentite));
    ASSERT_EQ(in->Open(":Quenvar:Brimvale:Vantor:junk.pellixbank", "rb"), ERR_NO);
    // Failure is a negative code, and the count of 3 (Alpha, Beta and All) shows that no
    // half-built bank stays behind.
    EXPECT_LT(engine->ImportBank(in.get()), 0);
    EXPECT_EQ(engine->GetNbrFichiers(), 3);
    EXPECT_EQ(engine->ImportBank(nullptr), ERR_NOT_OPEN);
}

TEST_F(PellixImportTest, UniqueNamesAreNotLimitedByABuffer)
{
    const std::string name(254, 'L');
    Magasin({{name, false, {{"Keys", {{"L1", Parametres(name, "Keys", "L1", "WIDTH_OSC1 3.0e-01\n")}}}}}});
    auto engine = Moteur();
    auto file = Export(*engine, 0);
    ASSERT_EQ(engine->ImportBank(file.get()), 0);
    // At 254 characters there is no room to append the digit, so it replaces the last letter: 253
    // letters and "0" keep the same length.
    EXPECT_TRUE(engine->bankNameExists((std::string(253, 'L') + "0").c_str()));
    EXPECT_EQ(engine->GetNbrFichiers(), 3);
}

}  // namespace
