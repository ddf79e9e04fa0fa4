/*
 * Checks what a slot sends to its engine when a preset is selected. Presets are built from XML in
 * memory, handed to a slot that drives the probe engine, and the engine's log is then compared
 * with the expected calls. Most slots select by bank, sub-bank and index and then read back the
 * preset's tune as the new centre of the general tune; the ZORVANE slot selects by identifier and
 * keeps its old centre. The last test runs a whole preset switch, where the order of steps decides
 * which parameters are written.
 */
#include "SlotFixture.h"

#include "Lumvane/instruments/ZorvaneEx.h"
#include "Lumvane/presets/CQPreset.h"
#include "common/juce/PresetXml.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using testing_support::countCalls;
using testing_support::TempFolders;

// One macro and the engine parameter a preset assigns to it. The tests also use pairs that the
// slot has to refuse.
struct Association
{
    int macro, engine;
};

// Builds a preset the way one is read from XML: each association becomes a Parameter element and
// each value a paramsnap element. Values are keyed by macro, not by engine parameter, so where
// they end up depends on the mapping at the time they are applied.
std::unique_ptr<CQPreset> makePreset(int instrument, int bank, int subBank, int index, const juce::String& type,
                                     const char* idj = "", const std::vector<Association>& associations = {},
                                     const std::vector<std::pair<int, float>>& values = {})
{
    juce::XmlElement xml = testing_support::presetXml(instrument, bank, subBank, index, type, idj);
    for (const Association& a : associations)
    {
        auto* p = xml.createNewChildElement("Parameter");
        p->setAttribute("param1", a.macro);
        p->setAttribute("param2", a.engine);
    }
    for (const auto& [param, value] : values)
    {
        auto* p = xml.createNewChildElement("paramsnap");
        p->setAttribute("param", param);
        p->setAttribute("val", value);
    }
    return std::make_unique<CQPreset>(xml, true);
}

// The calls of interest for a preset selection, in order.
std::vector<EProbeCall> selectionCalls(const CProbeLog& log)
{
    // Keeps just the five kinds that show the order of a selection. Parameter writes and other
    // queries are dropped, so they cannot upset an exact comparison.
    std::vector<EProbeCall> calls;
    for (int i = 0; i < log.count; ++i)
    {
        const EProbeCall k = log.calls[i].kind;
        if (k == EProbeCall::kSetPreset || k == EProbeCall::kSetPresetByUid || k == EProbeCall::kGetParameter
            || k == EProbeCall::kAdaptMW || k == EProbeCall::kAdaptAT)
            calls.push_back(k);
    }
    return calls;
}

// Writes are returned in call order and build up until the log is cleared, so a second write is
// found at index 1.
std::vector<std::pair<long, float>> parameterWrites(const CProbeLog& log)
{
    std::vector<std::pair<long, float>> writes;
    for (int i = 0; i < log.count; ++i)
        if (log.calls[i].kind == EProbeCall::kSetParameter)
            writes.emplace_back(log.calls[i].a, log.calls[i].value);
    return writes;
}

class SlotPreset : public testing::Test
{
protected:
    void SetUp() override
    {
        log = testing_support::loadProbe(folders, slot, "seltane.plugin", true);
        ASSERT_NE(log, nullptr);
    }

    TempFolders folders;
    CPluginProxy<2> slot;
    CProbeLog* log = nullptr;
};

TEST_F(SlotPreset, SelectsTheLocationThenTakesTheTuneThenAdapts)
{
    // Prepares the probe so that selecting a preset leaves 0.62 in the tune parameter, which the
    // slot then has to pick up.
    log->presetTuneParameter = 343;
    log->presetTuneValue = 0.62f;
    const auto preset = makePreset(2, 1, 1, 3, "Pad");
    slot.setPreset(preset.get());

    // The tune must be read after the selection; read earlier, it would still be the previous
    // preset's.
    EXPECT_EQ(selectionCalls(*log), (std::vector<EProbeCall>{EProbeCall::kSetPreset, EProbeCall::kGetParameter,
                                                             EProbeCall::kAdaptMW, EProbeCall::kAdaptAT}));
    for (int i = 0; i < log->count; ++i)
    {
        const CProbeCall& call = log->calls[i];
        if (call.kind == EProbeCall::kSetPreset)
        {
            EXPECT_EQ(call.a, 1);
            EXPECT_EQ(call.b, 1);
            EXPECT_EQ(call.c, 3);
        }
        if (call.kind == EProbeCall::kGetParameter)
        {
            EXPECT_EQ(call.a, 343);
        }
    }

    // The general tune now moves around the preset's own tuning.
    log->clearCalls();
    // The centre is now 0.62, so 0.8 gives 0.62 + 0.3 = 0.92, and the middle position 0.5 gives
    // back 0.62.
    slot.setGeneralTune(0.8f);
    ASSERT_EQ(parameterWrites(*log).size(), 1u);
    EXPECT_FLOAT_EQ(parameterWrites(*log)[0].second, 0.92f);
    slot.setGeneralTune(0.5f);
    EXPECT_FLOAT_EQ(parameterWrites(*log)[1].second, 0.62f);
}

TEST_F(SlotPreset, AftertouchOnlyForSomeTypes)
{
    struct Case { juce::String type; bool aftertouch; };
    std::vector<Case> cases;
    // The flags follow the order of sTypes, so a change to that list has to be made here too.
    const bool withAftertouch[13] = {false, true, true, true, false, true, true, false, false, true, true, false, false};
    for (int t = 0; t < 13; ++t)
        cases.push_back({sTypes[static_cast<std::size_t>(t)], withAftertouch[t]});
    // The type must match exactly: "Pad" gets the aftertouch call in the test above, but a
    // lower-case letter or a trailing space loses it.
    cases.push_back({"pad", false});
    cases.push_back({"Pad ", false});
    cases.push_back({"Unknown", false});
    for (const Case& c : cases)
    {
        log->clearCalls();
        const auto preset = makePreset(2, 0, 0, 0, c.type);
        slot.setPreset(preset.get());
        EXPECT_EQ(countCalls(*log, EProbeCall::kAdaptMW), 1) << c.type;
        EXPECT_EQ(countCalls(*log, EProbeCall::kAdaptAT), c.aftertouch ? 1 : 0) << "type '" << c.type << "'";
    }
}

TEST_F(SlotPreset, LocationsOutsideTheEnginesStoreAreNotPassedOn)
{
    // The probe has 3 banks of 2 sub-banks of 4 presets.
    struct Case { int bank, subBank, index; bool passed; };
    // {2, 1, 3} is the last location in the store. The refused ones include a step past the end in
    // each coordinate alone, such as bank 3 or index 4.
    const Case cases[] = {
        {0, 0, 0, true}, {2, 1, 3, true}, {3, 0, 0, false}, {0, 2, 0, false},
        {0, 0, 4, false}, {255, 255, 255, false}, {2, 1, 4, false},
    };
    for (const Case& c : cases)
    {
        log->clearCalls();
        const auto preset = makePreset(2, c.bank, c.subBank, c.index, "Lead");
        slot.setPreset(preset.get());
        EXPECT_EQ(countCalls(*log, EProbeCall::kSetPreset), c.passed ? 1 : 0)
            << c.bank << "/" << c.subBank << "/" << c.index;
        // A refused location stops only the selection; the wheel is still adapted.
        EXPECT_EQ(countCalls(*log, EProbeCall::kAdaptMW), 1);
    }
    // A null preset has no result to check; the call only has to return.
    slot.setPreset(nullptr);
}

TEST(ZorvanePreset, SelectsByUidAndKeepsTheBaseTune)
{
    TempFolders folders;
    CZorvaneEx slot;
    CProbeLog* log = testing_support::loadProbe(folders, slot, "zorvane.plugin", true);
    ASSERT_NE(log, nullptr);
    // The engine's tune is 0.3 both before and after the selection, so a slot that took it as its
    // centre would be noticed below.
    log->parameters[187] = 0.3f;
    log->presetTuneParameter = 187;
    log->presetTuneValue = 0.3f;

    const auto preset = makePreset(6, 1, 1, 1, "Bass", "U_1190000000123");
    slot.setPreset(preset.get());
    // No parameter read appears between the selection and the adapt calls, unlike for the slot
    // tested above.
    EXPECT_EQ(selectionCalls(*log),
              (std::vector<EProbeCall>{EProbeCall::kSetPresetByUid, EProbeCall::kAdaptMW, EProbeCall::kAdaptAT}));
    EXPECT_STREQ(log->calls[0].text, "U_1190000000123");

    log->clearCalls();
    slot.setGeneralTune(0.8f);
    // The centre is still 0.5, so 0.8 is written as it is; around 0.3 it would have been 0.6.
    EXPECT_EQ(parameterWrites(*log), (std::vector<std::pair<long, float>>{{187, 0.8f}}));
}

TEST(ZorvanePreset, ASwitchAppliesForcedTuneAssociationsAndValuesInOrder)
{
    TempFolders folders;
    CZorvaneEx slot;
    CProbeLog* log = testing_support::loadProbe(folders, slot, "zorvane.plugin", true);
    ASSERT_NE(log, nullptr);
    // Makes 1099 the last valid parameter, which puts the associations of macros 6 and 7 on either
    // side of the limit.
    log->numParameters = 1100;

    const auto preset = makePreset(6, 0, 0, 0, "EFX", "U_42",
                                   {{3, 7}, {4, 99999}, {5, -1}, {6, 1100}, {7, 1099}},
                                   {{3, 0.25f}, {4, 0.5f}, {5, 0.75f}, {6, 0.125f}, {7, 1.0f}});

    // The player's preset switch, slot side.
    slot.loadDefaultMapping();
    // The defaults are loaded first, so a macro whose association is refused falls back to them
    // and not to the previous preset's mapping.
    slot.setPreset(preset.get());
    slot.forceParameters();
    slot.setGeneralTune(0.5f);
    // Associations must come before the values, because setParameter goes through the current
    // mapping. In the other order, the 0.25 of macro 3 would reach its default parameter 0 instead
    // of 7.
    for (int macro = 0; macro < 17; ++macro)
    {
        int engine = 0;
        if (preset->getParamAssoc(macro, engine))
            slot.associateParameter(macro, engine);
    }
    // A negative result means that the preset holds no value for the macro, so nothing is sent for
    // it.
    for (int macro = 0; macro < 17; ++macro)
        if (preset->getParameter(macro) >= 0.0f)
            slot.setParameter(macro, preset->getParameter(macro));

    EXPECT_EQ(countCalls(*log, EProbeCall::kAdaptAT), 0) << "EFX adapts to the wheel only";
    EXPECT_EQ(slot.getMapping(3), 7);
    EXPECT_EQ(slot.getMapping(4), 17) << "beyond the engine's parameters: the default stays";
    EXPECT_EQ(slot.getMapping(5), -1);
    EXPECT_EQ(slot.getMapping(6), 9) << "one past the last parameter: ignored";
    EXPECT_EQ(slot.getMapping(7), 1099);
    // Four forced writes, the tune, then the values in macro order. Macro 5 was unmapped, so its
    // 0.75 is missing; macros 4 and 6 kept their defaults and write to 17 and 9.
    EXPECT_EQ(parameterWrites(*log), (std::vector<std::pair<long, float>>{{212, 1.0f},
                                                                          {223, 1.0f},
                                                                          {992, 1.0f},
                                                                          {1007, 1.0f},
                                                                          {187, 0.5f},
                                                                          {7, 0.25f},
                                                                          {17, 0.5f},
                                                                          {9, 0.125f},
                                                                          {1099, 1.0f}}));
}

} // namespace
