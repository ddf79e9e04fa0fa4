// The stand-in engines' preset store: bank files read into banks, sub-banks and
// presets, faults refused with their line, the store folder's files in order, and
// the engine playing its installed store or, without one, its built-in programs.
#include "platform/engines/StandInEngine.h"
#include "platform/engines/StandInStore.h"

#include "common/TempFolders.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using standin::CStandInStore;
using standin::ERole;

const standin::SInstrumentTable& ambrel()
{
    return *standin::instrumentTable(0);
}

// Returns the first value stored for the role, or -1 when the preset does not set it. No setting
// in these bank texts is negative, so -1 cannot be mistaken for one.
float valueOf(const standin::SStorePreset& preset, ERole role)
{
    for (const standin::SPresetValue& v : preset.values)
        if (v.role == role)
            return v.value;
    return -1.0f;
}

TEST(StandInStore, ReadsABankFile)
{
    CStandInStore store;
    std::string error;
    // The text mixes a comment, a blank line, an indented preset and a preset with nothing after
    // its bar, all of which have to be accepted.
    ASSERT_TRUE(store.addBank("# a comment\n\nbank Factory Sounds | factory\nsubbank Bass\n"
                              "preset Deep Bass | Cutoff=0.3 Reso=0.55 mode=mono bend=7 voices=4 step=T/8 sync=1\n"
                              "preset Plain |\nsubbank Keys\n  preset Bell Keys | Decay=0.25 uid=U_12\n",
                              ambrel(), error))
        << error;
    ASSERT_EQ(store.banks().size(), 1u);
    EXPECT_EQ(store.banks()[0].name, "Factory Sounds");
    EXPECT_TRUE(store.banks()[0].factory);
    // Sub-banks keep the order of the file, and that order is the index used below: Bass is 0,
    // Keys is 1.
    EXPECT_EQ(store.banks()[0].subBanks, (std::vector<std::string>{"Bass", "Keys"}));
    // A preset belongs to the last sub-bank named before it, so Deep Bass and Plain count for Bass
    // and Bell Keys for Keys.
    EXPECT_EQ(store.presetCount(0, 0), 2);
    EXPECT_EQ(store.presetCount(0, 1), 1);

    const standin::SStorePreset* deep = store.presetAt(0, 0, 0);
    ASSERT_NE(deep, nullptr);
    EXPECT_EQ(deep->name, "Deep Bass");
    EXPECT_FLOAT_EQ(valueOf(*deep, ERole::kCutoff), 0.3f);
    EXPECT_FLOAT_EQ(valueOf(*deep, ERole::kResonance), 0.55f);
    // Positions in AMBREL's lists: ranges 0..12, Mono first, 1..8 voices, the
    // step sizes from T/8 on, sync on.
    EXPECT_EQ(deep->perf[0], 7);
    EXPECT_EQ(deep->perf[1], 0);
    // A performance value is stored as a position in its list, not as the number written: voices=4
    // is position 3 because the list starts at one voice, while bend=7 stays 7 because its list
    // starts at 0.
    EXPECT_EQ(deep->perf[2], 3);
    EXPECT_EQ(deep->perf[3], 0);
    EXPECT_EQ(deep->perf[4], 1);

    const standin::SStorePreset* plain = store.presetAt(0, 0, 1);
    ASSERT_NE(plain, nullptr);
    // Only settings written in the file are stored. Defaults are not filled in here, so an engine
    // has to supply them when it selects the preset.
    EXPECT_TRUE(plain->values.empty());
    EXPECT_EQ(plain->perf[0], -1) << "an unset performance value is kept from before";
    EXPECT_EQ(store.presetAt(0, 0, 2), nullptr);
    // Both lookups return the address of the same stored preset, not a copy.
    EXPECT_EQ(store.presetByUid("U_12"), store.presetAt(0, 1, 0));
    EXPECT_EQ(store.presetByUid("U_13"), nullptr);
    EXPECT_EQ(store.presetByUid(""), nullptr);
}

TEST(StandInStore, RefusesMalformedBankFilesByLine)
{
    struct SCase
    {
        const char* text;
        const char* reason; // part of the message
    };
    const SCase cases[] = {
        {"subbank Bass\n", "line 1: the file does not start with a bank"},
        {"bank A\nbank B\n", "line 2: a second bank"},
        {"bank A | user\n", "line 1: unknown bank flag"},
        {"bank A\npreset X |\n", "line 2: a preset before any sub-bank"},
        {"bank A\nsubbank S\npreset X | Wobble=1\n", "line 3: unknown setting Wobble"},
        {"bank A\nsubbank S\npreset X | Cutoff=high\n", "line 3: bad value for Cutoff"},
        {"bank A\nsubbank S\npreset X | Cutoff\n", "line 3: setting without key=value"},
        {"bank A\nsubbank S\npreset X | voices=12\n", "line 3: the instrument offers no voices 12"},
        {"bank A\nsubbank S\npreset X | bend=linear\n", "the instrument offers no bend linear"},
        {"bank A\nsubbank S\n\npreset | Cutoff=1\n", "line 4: bad preset name"},
        {"bank A\nsubbank S\npreset X | uid=\n", "line 3: bad uid"},
        {"bank A\nsubbank\n", "line 2: bad sub-bank name"},
        {"bank A\nsubbank S\nsounds good\n", "line 3: unknown line"},
        {"", "no bank"},
    };
    for (const SCase& c : cases)
    {
        // A new store for each case, so its emptiness afterwards shows that the bank and sub-bank
        // read before the fault were dropped as well.
        CStandInStore store;
        std::string error;
        EXPECT_FALSE(store.addBank(c.text, ambrel(), error)) << c.text;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " gave " << error;
        EXPECT_TRUE(store.banks().empty() && store.presets().empty()) << c.text;
    }

    // One sub-bank holds at most 255 presets: locations are bytes.
    std::string full = "bank A\nsubbank S\n";
    for (int i = 0; i < 256; ++i)
        full += "preset P" + std::to_string(i) + " |\n";
    CStandInStore store;
    std::string error;
    EXPECT_FALSE(store.addBank(full, ambrel(), error));
    EXPECT_NE(error.find("line 258: too many presets in one sub-bank"), std::string::npos) << error;
}

TEST(StandInStore, ReadsTheFactoryFileFirstThenTheOthersByName)
{
    testing_support::TempFolders folders;
    // Written out by hand rather than taken from folderOf, so that the later comparison with
    // folderOf really tests it.
    const std::string folder = folders.data() + "/Quenvar/Brimvale/Ambrel";
    // The files are created out of name order, so the expected order cannot come from the order of
    // writing.
    folders.writeFileAt(folder + "/user.bank", "bank User\nsubbank User\npreset Mine |\n");
    folders.writeFileAt(folder + "/another.bank", "bank Another\nsubbank S\npreset Other |\n");
    folders.writeFileAt(folder + "/broken.bank", "bank Broken\nsubbank S\npreset X | Wobble=1\n");
    folders.writeFileAt(folder + "/notes.txt", "not a bank\n");

    CStandInStore store;
    std::string error;
    // A missing factory file fails the whole load, even though two readable banks lie beside it.
    EXPECT_FALSE(store.load(folder, ambrel(), error)) << "no factory bank";
    EXPECT_NE(error.find("factory.bank: cannot open"), std::string::npos) << error;

    folders.writeFileAt(folder + "/factory.bank", "bank Factory | factory\nsubbank Keys\npreset Warm Keys | Cutoff=0.4\n");
    // Another file's fault does not fail the load. It is skipped and reported in error, so after a
    // true result error may still hold text.
    ASSERT_TRUE(store.load(folder, ambrel(), error));
    // Five files lie in the folder: the broken bank and the text file add nothing, which leaves
    // three.
    ASSERT_EQ(store.banks().size(), 3u);
    // By name alone another.bank would come before factory.bank. The factory file is put first
    // regardless, which keeps it at bank index 0.
    EXPECT_EQ(store.banks()[0].name, "Factory");
    EXPECT_EQ(store.banks()[1].name, "Another");
    EXPECT_EQ(store.banks()[2].name, "User");
    EXPECT_EQ(store.presetAt(2, 0, 0)->name, "Mine");
    EXPECT_NE(error.find("broken.bank: line 3: unknown setting Wobble"), std::string::npos) << error;
    EXPECT_EQ(CStandInStore::folderOf(ambrel()), folder);

    // A factory file that cannot be read leaves the store as it was.
    folders.writeFileAt(folder + "/factory.bank", "bank Factory | factory\nsubbank Keys\npreset Warm Keys | Cutof=0.4\n");
    // The same store is loaded a second time, so the three banks counted next are those of the
    // earlier load. A new load must not drop them until the factory file has been read.
    EXPECT_FALSE(store.load(folder, ambrel(), error));
    EXPECT_EQ(store.banks().size(), 3u);
    EXPECT_NE(error.find("factory.bank: line 3: unknown setting Cutof"), std::string::npos) << error;
}

TEST(StandInStore, TheEnginePlaysItsInstalledStoreElseItsBuiltInPrograms)
{
    testing_support::TempFolders folders;
    {
        // No bank file exists yet, so the engine falls back to the programs in its table. The
        // inner scope ends this engine before the store is written.
        standin::CStandInEngine builtIn(ambrel(), nullptr);
        EXPECT_EQ(builtIn.getNbBank(), ambrel().numBanks);
        char name[256];
        builtIn.getPresetName(name, 0, 0, 0);
        EXPECT_STREQ(name, ambrel().presets[0].name);
    }

    folders.writeFileAt(CStandInStore::folderOf(ambrel()) + "/factory.bank",
                        "bank Factory | factory\nsubbank Bass\npreset Deep Bass | Cutoff=0.3 mode=mono voices=1\n"
                        "preset Wide Bass | Cutoff=0.6 mode=unison voices=4\n");
    // Built with the same arguments as the engine above. Only the file on disk differs, so the
    // choice between store and built-in programs is made from what is installed at construction.
    standin::CStandInEngine installed(ambrel(), nullptr);
    ASSERT_EQ(installed.getNbBank(), 1);
    EXPECT_TRUE(installed.isBankFactory(0));
    EXPECT_EQ(installed.getNbSubbank(0), 1);
    EXPECT_EQ(installed.getNbPreset(0, 0), 2);
    char name[256];
    // The indexes are bank, sub-bank and preset, so 0, 0, 1 is the second preset of Bass.
    installed.getPresetName(name, 0, 0, 1);
    EXPECT_STREQ(name, "Wide Bass");
    installed.getSubbankName(name, 0, 0);
    EXPECT_STREQ(name, "Bass");

    // A selection sets the preset's values over the table defaults and its
    // performance values.
    const int cutoff = installed.roleIndex(ERole::kCutoff);
    installed.setPreset(0, 0, 1);
    EXPECT_FLOAT_EQ(installed.getParameter(cutoff), 0.6f);
    // Unison is position 1 in the mode list, after Mono.
    EXPECT_EQ(installed.getPerfParValue(2), 1);
    EXPECT_EQ(installed.getPerfParValue(3), 3);
    // Going back must undo every setting of Wide Bass that Deep Bass also names. Mono and one
    // voice are both position 0, so the earlier 1 and 3 have to be overwritten.
    installed.setPreset(0, 0, 0);
    EXPECT_FLOAT_EQ(installed.getParameter(cutoff), 0.3f);
    EXPECT_EQ(installed.getPerfParValue(2), 0);
    EXPECT_EQ(installed.getPerfParValue(3), 0);
    // A place outside the store changes nothing.
    installed.setPreset(0, 0, 2);
    // Index 2 is one past the last preset. The value is still that of Deep Bass, so a failed
    // selection neither resets to the defaults nor moves to a neighbouring preset.
    EXPECT_FLOAT_EQ(installed.getParameter(cutoff), 0.3f);
}

} // namespace
