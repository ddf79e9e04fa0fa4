// The factory list built into the player: 1000 presets with unique ids, each
// field a value the vocabulary allows, every instrument with its fair share, and
// every preset naming a place of its engine's installed store whose selection
// gives the performance values the preset records.
#include "FactoryFixture.h"

#include "Lumvane/contract/PerfParamChoices.h"
#include "Lumvane/instruments/PluginProxy.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace factory_test;

// The count is checked three times over: child elements of the document, presets in the database,
// and distinct ids. A lost element and a repeated id therefore fail at different lines.
constexpr int kLibrarySize = 1000;
constexpr int kFairShare = 100;

TEST(FactoryList, HoldsTheWholeLibraryWithUniqueIds)
{
    const std::unique_ptr<juce::XmlElement> document = factoryDocument();
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(document->hasTagName("PresetList"));
    EXPECT_EQ(document->getNumChildElements(), kLibrarySize);

    // SLibrary reads the embedded list again and passes it through the database's own load, so
    // comparing its count with the element count above shows whether load left an element out.
    SLibrary library;
    ASSERT_EQ(library.database.getNumPreset(), kLibrarySize) << "every element became a preset";
    std::set<std::string> ids;
    std::set<int> types;
    for (int i = 0; i < library.database.getNumPreset(); ++i)
    {
        CQPreset* preset = library.database.getPreset(i);
        ids.insert(preset->mIds);
        EXPECT_FALSE(preset->mIsUser);
        // The unique id is the form the id numbers give a factory preset.
        EXPECT_EQ(preset->mIds, "F" + std::to_string(preset->mId2) + std::to_string(preset->mId1));
        // The search skips entry 0 of sTypes, so a known type gets its index from 1 up. A type
        // that is not found goes into the set as -1, which makes the comparison with 1 to 12 fail.
        const auto type = std::find(sTypes.begin() + 1, sTypes.end(), field(*preset, voc::kPresetType));
        types.insert(type == sTypes.end() ? -1 : static_cast<int>(type - sTypes.begin()));
    }
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(kLibrarySize));
    EXPECT_EQ(types, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})) << "every type appears";
    // Indexing the map creates an empty list for an instrument with no presets, so such an
    // instrument fails with size 0 and its name.
    for (int id = 0; id < voc::kNumInstruments; ++id)
        EXPECT_GE(library.byInstrument[id].size(), static_cast<std::size_t>(kFairShare)) << voc::kInstrumentNames[id];
}

TEST(FactoryList, EveryFieldHoldsAValueTheVocabularyAllows)
{
    SLibrary library;
    // With an empty library the loops below would run zero times and the test would pass without
    // checking anything.
    ASSERT_GT(library.database.getNumPreset(), 0);
    for (const auto& [id, presets] : library.byInstrument)
    {
        // The key indexes sInstrumentNames and kInstrumentFacts below, so one out of range has to
        // end the test here. SLibrary starts each id at -1 before asking the preset for it.
        ASSERT_GE(id, 0);
        ASSERT_LT(id, voc::kNumInstruments);
        // The set is new for each instrument, so two instruments may use the same preset name.
        std::set<juce::String> names;
        for (CQPreset* preset : presets)
        {
            const juce::String name = field(*preset, voc::kPresetName);
            SCOPED_TRACE(sInstrumentNames[static_cast<std::size_t>(id)] + " " + name);
            EXPECT_EQ(field(*preset, voc::kInstrumentName), sInstrumentNames[static_cast<std::size_t>(id)]);
            EXPECT_TRUE(names.insert(name).second) << "names are unique per instrument";
            EXPECT_TRUE(name.isNotEmpty() && name.length() <= 20);
            const juce::String type = field(*preset, voc::kPresetType);
            EXPECT_TRUE(std::find(sTypes.begin() + 1, sTypes.end(), type) != sTypes.end()) << type;
            const std::list<juce::String> categories = preset->getAttributes(sFieldsNames[voc::kPresetCat]);
            EXPECT_GE(categories.size(), 1u);
            EXPECT_LE(categories.size(), 3u);
            // A set drops repeats: three categories with one listed twice give a set of 2 against
            // a list of 3, and the check fails.
            EXPECT_EQ(std::set<juce::String>(categories.begin(), categories.end()).size(), categories.size());
            for (const juce::String& c : categories)
                EXPECT_TRUE(std::find(sCategories.begin() + 1, sCategories.end(), c) != sCategories.end()) << c;
            EXPECT_EQ(field(*preset, voc::kPresetDesigner), "Lumvane Factory");
            EXPECT_EQ(field(*preset, voc::kAvailable), kValueYes);
            EXPECT_EQ(field(*preset, voc::kPresetUser), "no");
            const int cpu = field(*preset, voc::kCpuUsage).getIntValue();
            // Printing the number back and comparing it with the text rejects forms that
            // getIntValue would accept, such as "03" or "3x", which both read as 3.
            EXPECT_TRUE(cpu >= 1 && cpu <= 5 && field(*preset, voc::kCpuUsage) == juce::String(cpu));

            // Performance fields: a position in the list the instrument's slot offers.
            static constexpr int kTypeOfField[5][2] = {{voc::kPresetRange, 1}, {voc::kPresetPolymode, 2},
                                                       {voc::kPresetPolyphony, 3}, {voc::kPresetStep, 4},
                                                       {voc::kPresetSync, 5}};
            // Each pair joins a field to its performance type, numbered from 1. An empty field
            // reads as 0 but differs from the text "0", so it fails the comparison below.
            for (const auto& [index, type] : kTypeOfField)
            {
                const juce::String text = field(*preset, index);
                const int value = text.getIntValue();
                EXPECT_EQ(text, juce::String(value)) << sFieldsNames[static_cast<std::size_t>(index)];
                if (type == 5)
                    continue; // any value: zero is off
                // Types count from 1 and the capabilities array from 0, so type 1 reads entry 0.
                const auto capability = static_cast<std::uint32_t>(instruments::kInstrumentFacts[id].capabilities[type - 1]);
                const std::size_t choices = perfparam::choices(type, capability).size();
                // Where the slot offers no choices only 0 is allowed; with four choices the
                // position may be 0 to 3.
                EXPECT_TRUE(choices == 0 ? value == 0 : value >= 0 && static_cast<std::size_t>(value) < choices)
                    << sFieldsNames[static_cast<std::size_t>(index)] << " " << value;
            }
            for (int macro = 0; macro < CQuenvarInstrument::kNumMacros; ++macro)
            {
                // The start value -2 lies below the lowest value allowed, so a true result that
                // leaves engine unwritten fails too. An association of -1 is accepted.
                int engine = -2;
                if (preset->getParamAssoc(macro, engine))
                {
                    EXPECT_GE(engine, -1) << macro;
                }
                // A stored value is either exactly -1, which switchTo skips because it is
                // negative, or within 0 to 1.
                const float stored = preset->getParameter(macro);
                EXPECT_TRUE(stored == -1.0f || (stored >= 0.0f && stored <= 1.0f)) << macro;
            }
        }
    }
}

class FactoryStores : public testing_support::TempFoldersTest
{
};

TEST_F(FactoryStores, EveryPresetNamesAPlaceOfItsInstalledStore)
{
    installFactory(folders);
    SLibrary library;
    ASSERT_GT(library.database.getNumPreset(), 0);
    for (const auto& [id, presets] : library.byInstrument)
    {
        std::unique_ptr<CQuenvarInstrument> slot = makeLoadedSlot(id);
        ASSERT_NE(slot, nullptr) << id;
        // Instrument 6 selects by uid; its presets are checked against their place too.
        std::unique_ptr<CQuenvarInstrument> byPlace;
        if (id == 6)
        {
            // This second slot stays null for the other instruments, and the preset loop uses that
            // to skip the comparison.
            byPlace = std::make_unique<CPluginProxy<6>>();
            ASSERT_EQ(byPlace->loadPlugin(), 0);
        }
        for (CQPreset* preset : presets)
        {
            int bank = -1, subBank = -1, index = -1;
            preset->getPresetIndexes(bank, subBank, index);
            SCOPED_TRACE(sInstrumentNames[static_cast<std::size_t>(id)] + " " + field(*preset, voc::kPresetName));
            // The order matters: each count takes the indexes checked before it, and a failed
            // assertion stops the test before a bad index reaches the next call.
            ASSERT_LT(bank, slot->getNbBank());
            ASSERT_LT(subBank, slot->getNbSubbank(bank));
            ASSERT_LT(index, slot->getNbPreset(bank, subBank));
            // For instruments 4 and 5 storeNameOf turns spaces into underscores, so a list name
            // "Soft Pad" is expected in the store as "Soft_Pad".
            EXPECT_EQ(slot->getPresetName(bank, subBank, index), storeNameOf(*preset, id));
            EXPECT_TRUE(slot->isBankFactory(bank));

            // The values below are read from the slot, so the switch must come first. The same
            // slot serves all presets of the instrument, so a value left over from the preset
            // before would show as a mismatch.
            switchTo(*slot, *preset);
            // Entry 0 is a filler that lets types 1 to 5 index the table directly; the loop starts
            // at 1 and does not read it.
            static constexpr int kFieldOfType[6] = {-1, voc::kPresetRange, voc::kPresetPolymode, voc::kPresetPolyphony,
                                                    voc::kPresetStep, voc::kPresetSync};
            for (int type = 1; type <= 5; ++type)
                EXPECT_EQ(juce::String(slot->getPerfParValue(type)), field(*preset, kFieldOfType[type])) << type;
            if (byPlace != nullptr)
            {
                EXPECT_FALSE(preset->mIdj.empty());
                // Both slots go through the same switch, so their macros can be compared for exact
                // equality; a difference means that uid and place led to different sounds.
                switchTo(*byPlace, *preset);
                for (int macro = 0; macro < CQuenvarInstrument::kNumMacros; ++macro)
                    EXPECT_EQ(slot->getParameter(macro), byPlace->getParameter(macro)) << "uid and place name one preset";
            }
        }
    }
}

} // namespace
