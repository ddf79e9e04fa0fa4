// The factory generator: the table of sound designs, the programs made from its
// musical terms, the places that stay when the table grows, and the check of
// every place on the real engines.
#include "tools/factory/FactoryLibrary.h"
#include "tools/factory/FactoryMeasure.h"

#include "common/TempFolders.h"
#include "engine/PellixCatalogue.h"
#include "engine/PellixCourbes.h"
#include "QuenvarLibAudio/Commun/CVoie.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <stdexcept>

namespace {

using namespace factory;
namespace P = PellixParam;

// Parses a one-row table and hands back its design. A row that does not parse marks the test as
// failed but does not stop it, so the empty check keeps front() off an empty vector and the caller
// goes on with a default SDesign.
SDesign designOf(const std::string& row)
{
    STable table;
    std::string error;
    EXPECT_TRUE(parseTable(row, table, error)) << error;
    return table.designs.empty() ? SDesign{} : table.designs.front();
}

TEST(FactoryTable, ReadsRowsAndResolvesRecipes)
{
    STable table;
    std::string error;
    ASSERT_TRUE(parseTable("# the sounds\n"
                           "recipe PELLIX warm: cut=900 att=0.5 chorus=0.4\n"
                           "recipe PELLIX warmer: warm cut=700 rel=2\n"
                           "\n"
                           "PELLIX | Pad | Velvet Dusk | Soft, Long | pad under ballads | warmer chorus=0.6\n"
                           "AMBREL | Bass | Low Rubber | Dark | funk lines | Cutoff=0.3\n",
                           table, error))
        << error;
    // The comment line, the two recipes and the blank line make no designs, so only the two sounds
    // count.
    ASSERT_EQ(table.designs.size(), 2u);
    const SDesign& pad = table.designs[0];
    EXPECT_EQ(pad.instrument, 5);
    EXPECT_EQ(pad.type, 2);
    EXPECT_EQ(pad.name, "Velvet Dusk");
    // The characteristics come back as numbers, Soft as 6 and Long as 10. They are split by a
    // comma here, but by blanks in the faulty rows of the next test, so both separators must keep
    // working.
    EXPECT_EQ(pad.categories, (std::vector<int>{6, 10}));
    EXPECT_EQ(pad.purpose, "pad under ballads");
    // Lines are counted from 1 with comments, recipes and blanks included: comment 1, recipes 2
    // and 3, blank 4, and so this row is 5. The error messages rely on the same count.
    EXPECT_EQ(pad.line, 5);
    // Later words override what a recipe brought; a recipe starts from another.
    EXPECT_EQ(pad.settings, (std::map<std::string, std::string>{{"att", "0.5"}, {"chorus", "0.6"}, {"cut", "700"}, {"rel", "2"}}));
    EXPECT_EQ(table.designs[1].instrument, 0);
    // Blanks turn into underscores in the store. A name written with an underscore would clash
    // with its blank twin, and the parser refuses such names, as the Under_Score case below shows.
    EXPECT_EQ(storeName("Velvet Dusk"), "Velvet_Dusk");
    EXPECT_NE(settingsDigest(table.designs[0]), settingsDigest(table.designs[1]));
}

// Each case must fail, and its message must contain the given fragment. Where the fragment starts
// with a line number, that number is tested too, so a change to the wording or to the line count
// shows up here.
TEST(FactoryTable, RefusesFaultyRowsWithTheirLine)
{
    struct SCase
    {
        const char* text;
        const char* reason;
    };
    const SCase cases[] = {
        {"MOOG | Pad | A | Soft | x | cut=1\n", "line 1: unknown instrument MOOG"},
        {"PELLIX | Choir | A | Soft | x | cut=1\n", "line 1: unknown type Choir"},
        {"PELLIX | Pad | A | Fluffy | x | cut=1\n", "line 1: unknown characteristic Fluffy"},
        {"PELLIX | Pad | A | Soft Soft | x | cut=1\n", "characteristic Soft given twice"},
        {"PELLIX | Pad | A |  | x | cut=1\n", "one to three characteristics"},
        {"PELLIX | Pad | A | Soft Dark Long Quiet | x | cut=1\n", "one to three characteristics"},
        {"PELLIX | Pad | A | Soft | | cut=1\n", "say what the sound is for"},
        {"PELLIX | Pad | A | Soft | x\n", "line 1: a row has six columns"},
        {"PELLIX | Pad | A Name Far Too Long Here | Soft | x | cut=1\n", "bad name"},
        {"PELLIX | Pad | Under_Score | Soft | x | cut=1\n", "bad name"},
        {"\nPELLIX | Pad | A | Soft | x | cut=1\nPELLIX | Lead | A | Soft | x | cut=1\n", "line 3: name \"A\" given twice"},
        {"PELLIX | Pad | A | Soft | x | nothing\n", "unknown recipe nothing"},
        {"PELLIX | Pad | A | Soft | x | cut=\n", "setting without key or value"},
        {"recipe PELLIX a: b\nrecipe PELLIX b: a\nPELLIX | Pad | A | Soft | x | a\n", "line 3: recipe a starts from itself"},
        {"recipe PELLIX a: cut=1\nrecipe PELLIX a: cut=2\n", "line 2: recipe a given twice"},
        {"recipe PELLIX a cut=1\n", "line 1: a recipe reads"},
        // A recipe belongs to its instrument.
        {"recipe AMBREL warm: Cutoff=0.4\nPELLIX | Pad | A | Soft | x | warm\n", "unknown recipe warm"},
    };
    for (const SCase& c : cases)
    {
        STable table;
        std::string error;
        EXPECT_FALSE(parseTable(c.text, table, error)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " gave " << error;
    }
}

// The stored values are mostly turned back through the engine's own curves and compared in musical
// units, so the test holds the generator to what the engine will make of a value rather than to
// the raw number.
TEST(FactoryPrograms, TurnsMusicalTermsIntoTheEnginesValues)
{
    // First mode: cutoff in Hz, times in seconds, semitones and cents, waves.
    SProgram program;
    std::string error;
    ASSERT_TRUE(makeProgram(designOf("PELLIX | Bass | B | Dark | x | a=saw+square b=tri bsemi=-12 bfine=10 cut=440 "
                                     "att=0.005 dec=1.7 rel=0.35 voices=4 mono=on bend=7\n"),
                            -1.0f, program, error))
        << error;
    const CPellixProgram& r = program.record;
    EXPECT_FLOAT_EQ(r.GetParameter(P::SYNTH_MODE), 0.0f);
    // Three percent of 440 Hz allows about 427 to 453 Hz, since the way to a stored value and back
    // through the curve need not be exact.
    EXPECT_NEAR(CPellixCourbes::ParamToCutOffFilter(r.GetParameter(P::CUTOFF_FILTER)), 440.0, 440.0 * 0.03);
    float shown = 0.0f;
    // The curve reports the time in milliseconds through its second argument while the table is
    // written in seconds, so dec=1.7 must show as 1700, give or take 34.
    CPellixCourbes::ParamToDecEnvVca(r.GetParameter(P::DECAY_ENV_VCA), &shown);
    EXPECT_NEAR(shown, 1700.0f, 1700.0f * 0.02f);
    CPellixCourbes::ParamToRelEnvVca(r.GetParameter(P::RELEASE_ENV_VCA), &shown);
    EXPECT_NEAR(shown, 350.0f, 350.0f * 0.02f);
    const float coarse = r.GetParameter(P::COARSE_TUNE_OSC2);
    // The divisor lies just under 1/127, so a stored k/127 is cut to k and not to k - 1. The table
    // entry reached is a frequency ratio, and 12 semitones down is an octave, hence 0.5.
    EXPECT_NEAR(CVoie::_HalcynCourseTuneDown[static_cast<int>(coarse / 0.00787401f)], 0.5f, 1e-4f);
    // Ten cents are 10/1200 of an octave, a ratio of about 1.0058, which is why the tolerance has
    // to be as small as 1e-5.
    EXPECT_NEAR(CPellixCourbes::ParamToFineTuneOsc(r.GetParameter(P::FINE_TUNE_OSC2)), std::exp2(10.0 / 1200.0), 1e-5);
    // saw+square switches on two waves of the first oscillator at once. For the second, b=tri must
    // also leave the saw off, so the waves not named are checked as well.
    EXPECT_FLOAT_EQ(r.GetParameter(P::SAW_OSC1), 1.0f);
    EXPECT_FLOAT_EQ(r.GetParameter(P::SQUARE_OSC1), 1.0f);
    EXPECT_FLOAT_EQ(r.GetParameter(P::SAW_OSC2), 0.0f);
    EXPECT_FLOAT_EQ(r.GetParameter(P::TRIANGLE_OSC2), 1.0f);
    EXPECT_EQ(CPellixCourbes::ParamToNbrVoices(r.GetParameter(P::NBR_VOICES)), 4);
    EXPECT_EQ(CPellixCourbes::ParamToModeJeux(r.GetParameter(P::MODE_JEUX)), 5);
    EXPECT_EQ(CPellixCourbes::ParamToPitchBendRange(r.GetParameter(P::PITCH_BEND_RANGE)), 7);

    // Vector mode: waves by name, the mixer path, matrix lines with their amounts.
    ASSERT_TRUE(makeProgram(designOf("VANTOR | Pad | V | Soft | x | w1=saw8 w4=vowel-o-high s2=7 vcut=1000 "
                                     "path=0:0,1:0,1:1,0:1,0.5:0.5 ptime=0.5,1,2,0.3 vel=cut@0.5 mw=lfo3amt,x@0.25\n"),
                            0.4f, program, error))
        << error;
    const CPellixProgram& v = program.record;
    EXPECT_FLOAT_EQ(v.GetParameter(P::SYNTH_MODE), 1.0f);
    // Wave numbers run from 0 to 95 and are stored as a fraction of 95. The cast cuts off, so a
    // value stored slightly low for wave 7 would read as 6.
    EXPECT_EQ(static_cast<int>(v.GetParameter(P::WIDTH_OSC_TABLE1) * 95.0f), 7);
    EXPECT_EQ(static_cast<int>(v.GetParameter(P::WIDTH_OSC_TABLE4) * 95.0f), 43);
    // Step 36 of 48 means no shift, so s2=7 lands on 43, and the first oscillator, given no shift,
    // stays at 36.
    EXPECT_EQ(static_cast<int>(v.GetParameter(P::COARSE_TUNE_OSC_TABLE2) * 48.0f), 43) << "a fifth above the note";
    EXPECT_EQ(static_cast<int>(v.GetParameter(P::COARSE_TUNE_OSC_TABLE1) * 48.0f), 36) << "the note itself";
    EXPECT_NEAR(CPellixCourbes::ParamToVNCutOffFilter(v.GetParameter(P::VN_FILTER_CUT)), 1000.0, 1000.0 * 0.05);
    EXPECT_FLOAT_EQ(v.GetParameter(P::MIXER_ENV_ON), 1.0f);
    // The path's points count from 0: PX1 is the x of the second point 1:0 and PY2 the y of the
    // third point 1:1. The times count from 1, one for each stretch between the five points, so T3
    // is the third entry, 2 seconds.
    EXPECT_FLOAT_EQ(v.GetParameter(P::MIXER_ENV_PX1), 1.0f);
    EXPECT_FLOAT_EQ(v.GetParameter(P::MIXER_ENV_PY2), 1.0f);
    EXPECT_NEAR(CPellixCourbes::ParamToTimeEnvMixer(v.GetParameter(P::MIXER_ENV_T3)), 2000.0, 2000.0 * 0.05);
    EXPECT_EQ(v.GetIntParameter(P::MATRIX_LINE_4), 1 << 6);
    // A bipolar amount from -1 to 1 is stored as (amount + 1) / 2, so 0.5 becomes 0.75. The mw
    // amount is stored as written, 0.25.
    EXPECT_FLOAT_EQ(v.GetParameter(P::MATRIX_AMOUNT4), 0.75f) << "velocity is bipolar: 0.5 is half way up";
    EXPECT_EQ(v.GetIntParameter(P::MATRIX_LINE_8), (1 << 11) | (1 << 4));
    EXPECT_FLOAT_EQ(v.GetParameter(P::MATRIX_AMOUNT8), 0.25f);
    EXPECT_FLOAT_EQ(v.GetParameter(P::VOLUME_GENERAL), 0.4f);

    // Stand-ins: their own parameter names and the whole performance state.
    ASSERT_TRUE(makeProgram(designOf("AMBREL | Bass | A | Dark | x | Cutoff=0.3 mode=mono voices=1 "
                                     "knob.ModWheel=0.2 assoc.Param1=61\n"),
                            0.55f, program, error))
        << error;
    // Cutoff, mode and voices come from the row, and Level from the 0.55 passed to makeProgram,
    // written with four decimals. The row says nothing of bend, step and sync, yet they appear
    // with default values, so loading the preset leaves no performance setting undefined. The
    // order is part of the check.
    EXPECT_EQ(program.standInSettings,
              (std::vector<std::string>{"Cutoff=0.3", "Level=0.5500", "bend=2", "mode=mono", "voices=1", "step=T/4", "sync=0"}));
    EXPECT_FLOAT_EQ(levelValue(program), 0.55f);
    // assoc.Param1 lands under key 5 and replaces only that entry; key 6 was not named in the row
    // and keeps its value.
    EXPECT_EQ(program.associations.at(5), 61);
    EXPECT_EQ(program.associations.at(6), 21) << "the instrument's own associations stay";
    EXPECT_FLOAT_EQ(program.knobs.at(15), 0.2f);
}

// These rows are well formed, so designOf must accept them; the refusal has to come from
// makeProgram, which knows what each instrument and mode offers.
TEST(FactoryPrograms, RefusesWhatTheInstrumentCannotDo)
{
    struct SCase
    {
        const char* row;
        const char* reason;
    };
    // What is known depends on the mode as well as the instrument: VANTOR refuses cut=800 by
    // itself, but with mode=hybrid it gets past cut and stops at the unknown wave. The range cases
    // go just past what is allowed, such as 12 voices between 8 and 16.
    const SCase cases[] = {
        {"PELLIX | Pad | A | Soft | x | w1=saw8\n", "unknown setting w1"},
        {"PELLIX | Pad | A | Soft | x | mode=vector\n", "not a mode of this instrument"},
        {"VANTOR | Pad | A | Soft | x | cut=800\n", "unknown setting cut"},
        {"VANTOR | Pad | A | Soft | x | mode=hybrid cut=800 w1=organ9\n", "unknown wave organ9"},
        {"VANTOR | Pad | A | Soft | x | vel=cut1@0.5\n", "needs mode=hybrid"},
        {"VANTOR | Pad | A | Soft | x | vel=cut@2\n", "a number from"},
        {"VANTOR | Pad | A | Soft | x | voices=12\n", "1 to 8, 16 or 32 voices"},
        {"PELLIX | Pad | A | Soft | x | cut=loud\n", "a number from"},
        {"PELLIX | Pad | A | Soft | x | sync=maybe\n", "on or off"},
        {"AMBREL | Pad | A | Soft | x | Cutof=0.4\n", "unknown setting Cutof"},
        {"CINDRAL | Pad | A | Soft | x | mode=mono\n", "not offered"},
        {"AMBREL | Pad | A | Soft | x | uid=U_1\n", "uids are given by the generator"},
        {"AMBREL | Pad | A | Soft | x | knob.Volume=0.5\n", "not a macro"},
        {"AMBREL | Pad | A | Soft | x | knob.Cutoff=1.5\n", "a stored value lies in 0..1"},
        {"PELLIX | Pad | A | Soft | x | assoc.Param1=156\n", "no such engine parameter"},
    };
    for (const SCase& c : cases)
    {
        SProgram program;
        std::string error;
        EXPECT_FALSE(makeProgram(designOf(c.row), -1.0f, program, error)) << c.row;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.row << " gave " << error;
    }
    // A wave may be given by name or by plain number. 95 is the last one, so "96" gives -1
    // although it is a proper number.
    EXPECT_EQ(waveNumber("pm3"), 59);
    EXPECT_EQ(waveNumber("12"), 12);
    EXPECT_EQ(waveNumber("noise"), 95);
    EXPECT_EQ(waveNumber("96"), -1);
}

// A table, the sheet an earlier run wrote for it, then the same table grown.
class FactoryPlaces : public testing::Test
{
protected:
    // Parses and assembles in one go. An empty sheet stands for a first run, in which every preset
    // gets a new place; otherwise the places in the sheet are taken over. A failure is recorded
    // but the library is still returned.
    SLibrary build(const std::string& text, const std::vector<SSheetRow>& sheet)
    {
        STable table;
        std::string error;
        EXPECT_TRUE(parseTable(text, table, error)) << error;
        SLibrary library;
        EXPECT_TRUE(assemble(table, sheet, library, error)) << error;
        return library;
    }

    // Goes through the written text and back instead of copying fields, so a place that the sheet
    // fails to write or read shows up as a moved preset.
    static std::vector<SSheetRow> sheetOf(const SLibrary& library)
    {
        std::vector<SSheetRow> rows;
        std::string error;
        EXPECT_TRUE(readSheet(writeSheet(library), rows, error)) << error;
        return rows;
    }

    // The reference points into the library passed in, which must therefore outlive it; do not
    // pass a temporary. A missing name throws, because there is no preset to return, and the test
    // fails there.
    static const SFactoryPreset& find(const SLibrary& library, const std::string& name)
    {
        for (const SFactoryPreset& p : library.presets)
            if (p.design.name == name)
                return p;
        throw std::runtime_error("no preset " + name);
    }
};

TEST_F(FactoryPlaces, PresetsKeepTheirPlacesWhenTheTableGrows)
{
    const std::string first = "ZORVANE | Pad | Pad One | Soft | x | Attack=0.5\n"
                              "ZORVANE | Lead | Lead One | Bright | x | Cutoff=0.8\n"
                              "ZORVANE | Pad | Pad Two | Soft | x | Attack=0.6\n";
    const SLibrary before = build(first, {});
    // Sub-banks are numbered in the order their types first appear in the table, Pads 0 and Leads
    // 1. Presets count within their sub-bank, so Pad Two is preset 1 although it is the third row.
    EXPECT_EQ(before.subBanks.at(6), (std::vector<std::string>{"Pads", "Leads"}));
    EXPECT_EQ(find(before, "Pad Two").place.preset, 1);
    EXPECT_NE(find(before, "Pad One").place.uid, find(before, "Pad Two").place.uid);

    // New rows written before the old ones, in the middle of a group, and of a
    // type that comes earlier in the type list.
    const std::string grown = "ZORVANE | Bass | Bass One | Dark | x | Cutoff=0.3\n"
                              "ZORVANE | Pad | Pad Zero | Soft | x | Attack=0.4\n"
                              "ZORVANE | Pad | Pad One | Soft | x | Attack=0.5\n"
                              "ZORVANE | Pad | Pad Half | Soft | x | Attack=0.55\n"
                              "ZORVANE | Lead | Lead One | Bright | x | Cutoff=0.8\n"
                              "ZORVANE | Pad | Pad Two | Soft | x | Attack=0.7\n";
    const SLibrary after = build(grown, sheetOf(before));
    // A saved song or a host may hold on to the ids and the uid, so neither may move. Pad Two is
    // in the list although its Attack changed from 0.6 to 0.7: a new sound keeps the old place.
    for (const char* name : {"Pad One", "Lead One", "Pad Two"})
    {
        const SFactoryPreset& old = find(before, name);
        const SFactoryPreset& now = find(after, name);
        int id1 = 0, id2 = 0, oldId1 = 0, oldId2 = 0;
        presetIds(6, now.place, id1, id2);
        presetIds(6, old.place, oldId1, oldId2);
        EXPECT_EQ(id1, oldId1) << name;
        EXPECT_EQ(id2, oldId2) << name;
        EXPECT_EQ(now.place.uid, old.place.uid) << name;
    }
    // Newcomers go to the end: Bass becomes sub-bank 2 although its row is first, and Pad Zero and
    // Pad Half take 2 and 3 after the existing pads 0 and 1, in table order.
    EXPECT_EQ(after.subBanks.at(6), (std::vector<std::string>{"Pads", "Leads", "Bass"}));
    EXPECT_EQ(find(after, "Pad Zero").place.preset, 2);
    EXPECT_EQ(find(after, "Pad Half").place.preset, 3);
    EXPECT_EQ(find(after, "Bass One").place.subBank, 2);
    std::set<std::string> uids;
    for (const SFactoryPreset& p : after.presets)
        uids.insert(p.place.uid);
    // A set drops duplicates, so equal sizes mean that no new uid repeats another, old or new.
    EXPECT_EQ(uids.size(), after.presets.size());

    // "Pad Two" changed its sound: measured again; "Pad One" keeps its figures.
    std::vector<SSheetRow> measured = sheetOf(before);
    // Stands in for a measuring run by giving every old row the same valid figures; the assembly
    // then decides which of them still apply.
    for (SSheetRow& row : measured)
    {
        row.measure.level = 0.6f;
        row.measure.cpu = 2;
        row.measure.valid = true;
    }
    SLibrary remeasured;
    STable table;
    std::string error;
    ASSERT_TRUE(parseTable(grown, table, error));
    ASSERT_TRUE(assemble(table, measured, remeasured, error)) << error;
    EXPECT_TRUE(find(remeasured, "Pad One").measure.valid);
    // The kept level must also reach the program itself, not just the measure fields.
    EXPECT_FLOAT_EQ(levelValue(find(remeasured, "Pad One").program), 0.6f);
    EXPECT_FALSE(find(remeasured, "Pad Two").measure.valid);
    // Pad Zero has no row in the old sheet, so there is nothing to carry over.
    EXPECT_FALSE(find(remeasured, "Pad Zero").measure.valid);
}

// One row more than fits. The parser accepts all 256, since their names differ, and the limit is
// applied only when assemble hands out places.
TEST_F(FactoryPlaces, ASubBankHoldsAtMost255Presets)
{
    std::string text;
    for (int i = 0; i < 256; ++i)
        text += "AMBREL | Pad | Pad " + std::to_string(i) + " | Soft | x | Attack=0.5\n";
    STable table;
    std::string error;
    ASSERT_TRUE(parseTable(text, table, error)) << error;
    SLibrary library;
    EXPECT_FALSE(assemble(table, {}, library, error));
    EXPECT_NE(error.find("more than 255 presets"), std::string::npos) << error;
}

TEST_F(FactoryPlaces, EveryPlaceIsCheckedOnTheEngines)
{
    const std::string text = "PELLIX | Bass | Deep One | Dark | x | cut=300\n"
                             "PELLIX | Lead | Sharp One | Bright | x | cut=3000 bend=12 unison=on\n"
                             "ZORVANE | Pad | Wide One | Soft | x | Attack=0.5 mode=mono\n";
    // Not const, because verifyStores writes the performance fields into it. The stores must be
    // written before they can be verified.
    SLibrary library = build(text, {});
    testing_support::TempFolders folders;
    std::string error;
    ASSERT_TRUE(writeStores(library, folders.data(), error)) << error;
    ASSERT_TRUE(verifyStores(library, folders.data(), error)) << error;
    // What the engines report after selection becomes the list's performance fields.
    EXPECT_EQ(find(library, "Sharp One").perf[0], 11) << "range 12 of 1..12";
    EXPECT_EQ(find(library, "Sharp One").perf[1], 0) << "unison";
    EXPECT_EQ(find(library, "Deep One").perf[1], 1) << "poly";
    EXPECT_EQ(find(library, "Wide One").perf[1], 0) << "mono";

    // A store that lost a preset, or holds another name at its place, fails the check.
    namespace fs = std::filesystem;
    const fs::path halcyn = fs::path(folders.data()) / "Quenvar/Brimvale/Halcyn/save/P0";
    // B1 is the sub-bank of Sharp One, whose place 0/1/0 reads bank, sub-bank, preset. Deep One
    // sits in B0 and is left alone.
    fs::remove_all(halcyn / "B1");
    fs::remove(fs::path(folders.data()) / "Quenvar/Brimvale/Halcyn/ambt.dat");
    // Here the place is still filled, but by a preset of another name, so a check that only looked
    // for something at 0/0/0 would pass.
    testing_support::TempFolders::writeFileAt(folders.data() + "/Quenvar/Brimvale/Zorvane/factory.bank",
                                              "bank Factory | factory\nsubbank Pads\npreset Other One |\n");
    EXPECT_FALSE(verifyStores(library, folders.data(), error));
    // Both losses must stand in the same error text, so the check has to go on after the first one
    // it finds.
    EXPECT_NE(error.find("PELLIX \"Sharp One\" at 0/1/0: the store has no such preset"), std::string::npos) << error;
    EXPECT_NE(error.find("ZORVANE \"Wide One\" at 0/0/0: the store has no such preset (it holds \"Other One\")"),
              std::string::npos)
        << error;
    // The untouched preset must not be named, which shows that the report is about single places
    // and not the whole store.
    EXPECT_EQ(error.find("Deep One"), std::string::npos) << error;
}

} // namespace
