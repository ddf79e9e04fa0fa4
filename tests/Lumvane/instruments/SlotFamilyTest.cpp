/*
 * Checks the seven instrument slot classes against a probe engine that logs the calls it receives.
 * One table holds what differs between the slots (identity, bundle, macro mapping, tune,
 * capabilities, forced parameters), and one parameterised fixture runs the same checks on each
 * row. A test acts on the slot, then reads the log to see what reached the engine. Loading ends by
 * clearing the log, and checks that count calls inside a loop clear it again first. Tests on a
 * single slot class then cover text conversion, range checks, the host callback and the order of
 * shutdown.
 */
#include "SlotFixture.h"

#include "Lumvane/instruments/ZorvaneEx.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

using testing_support::countCalls;
using testing_support::TempFolders;

// Expected behaviour of one slot. The index into mapping is the macro and the entry is the engine
// parameter: -1 means unmapped, while 0 is a real parameter. The index into capabilities is the
// type minus one. The parameters in forced are listed in the order they must be written.
struct InstrumentCase
{
    int id;
    const char* name;
    const char* bundle; // null: the built-in engine, no bundle of its own
    std::function<std::unique_ptr<CQuenvarInstrument>()> make;
    int tuneParameter;
    int mapping[17];
    int capabilities[4];
    std::vector<int> forced;
};

// Wraps the construction of one slot class in a function, so a table row can name its class while
// each test gets a fresh slot of its own.
template <class Slot>
std::function<std::unique_ptr<CQuenvarInstrument>()> maker()
{
    return [] { return std::unique_ptr<CQuenvarInstrument>(new Slot()); };
}

// Rows may send two macros to one engine parameter: SELTANE maps macros 3 and 4 to 224, PELLIX
// maps macros 4 and 15 to 104. The casts are needed because a literal such as 0x800080FF does not
// fit in int, and narrowing is an error inside braces.
const InstrumentCase kInstruments[] = {
    {0, "AMBREL", "ambrel.plugin", maker<CPluginProxy<0, CPluginTraits<0> > >(), 2,
     {0, 26, 27, 35, 36, 0, 0, 0, 0, 6, 11, 32, 33, 34, 101, 13, 12},
     {0xC00, 7, static_cast<int>(0x800080FF), 0x1FBBFC00}, {}},
    {1, "CINDRAL", "Cindral.plugin", maker<CPluginProxy<1> >(), 2105,
     {515, 505, 506, 496, 497, 49, -1, -1, -1, 518, 521, 15, 16, 17, 18, 547, 546},
     {0x11801, 0, 0, 0x1FAAFE00}, {}},
    {2, "SELTANE", "seltane.plugin", maker<CPluginProxy<2> >(), 343,
     {342, 40, 41, 224, 224, 0, 0, 0, 0, 287, 280, 0, 2, 5, 3, 244, 243},
     {0x3001, 7, static_cast<int>(0x80008FFF), 0x3FAAFC00}, {}},
    {3, "DASTREL", "dastrel.plugin", maker<CPluginProxy<3> >(), 117,
     {116, 25, 26, 82, -1, -1, -1, -1, -1, 88, 91, 40, -1, 43, 41, 115, 114},
     {0x3001, 7, static_cast<int>(0x800080FF), 0x3FAAFC00}, {}},
    {4, "VANTOR", nullptr, maker<CPluginProxy<4> >(), 107,
     {106, 22, 23, 52, -1, -1, -1, -1, -1, 98, 101, 42, 43, 45, 49, 104, 103},
     {0xC01, 6, static_cast<int>(0x800080FF), 0}, {}},
    {5, "PELLIX", nullptr, maker<CPluginProxy<5> >(), 107,
     {106, 17, 19, 51, 104, -1, -1, -1, -1, 98, 101, 28, 29, 30, 31, 104, 103},
     {0xC01, 6, static_cast<int>(0x800080FF), 0}, {}},
    {6, "ZORVANE", "zorvane.plugin", maker<CZorvaneEx>(), 187,
     {184, 12, 13, 0, 17, 3, 9, 11, 16, 189, 200, 25, 26, 27, 28, 242, 978},
     {0x1800, 7, static_cast<int>(0xFFFFFFFE), 0}, {212, 223, 992, 1007}},
};

// GoogleTest finds this through the argument's namespace and uses it in failure messages; without
// it the struct would be printed as raw bytes.
void PrintTo(const InstrumentCase& c, std::ostream* os)
{
    *os << c.name;
}

// Loads the probe into the slot of the current row. A row without a bundle goes through the base
// loader with a placeholder bundle name; the others go through the slot's own loader, which has to
// find the bundle by the name that class knows.
class EachInstrument : public testing::TestWithParam<InstrumentCase>
{
protected:
    void SetUp() override
    {
        slot = GetParam().make();
        const char* bundle = GetParam().bundle;
        log = testing_support::loadProbe(folders, *slot, bundle != nullptr ? bundle : "builtin-probe.plugin",
                                         bundle != nullptr);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use log
        // without checking it.
        ASSERT_NE(log, nullptr);
    }

    // Reduces the log to its parameter writes, as engine parameter and value in call order. Other
    // calls, such as reads, do not disturb the comparison.
    std::vector<std::pair<long, float>> parameterWrites() const
    {
        std::vector<std::pair<long, float>> writes;
        for (int i = 0; i < log->count; ++i)
            if (log->calls[i].kind == EProbeCall::kSetParameter)
                writes.emplace_back(log->calls[i].a, log->calls[i].value);
        return writes;
    }

    // Members are destroyed in reverse order, so the slot goes before the folders its bundle was
    // loaded from.
    TempFolders folders;
    std::unique_ptr<CQuenvarInstrument> slot;
    CProbeLog* log = nullptr;
};

// The last two calls have no result to compare; they only have to return for a slot without a full
// plugin.
TEST_P(EachInstrument, IdentityAndBundle)
{
    EXPECT_EQ(slot->getInstrumentId(), GetParam().id);
    EXPECT_EQ(slot->getInstrumentName(), juce::String(GetParam().name));
    EXPECT_FALSE(slot->isFullPluginPresent());
    slot->InitSpecific();
    slot->openFullPluginWindow();
}

TEST_P(EachInstrument, DefaultMappingRoutesEveryMacro)
{
    for (int macro = 0; macro < 17; ++macro)
    {
        log->clearCalls();
        // Values run from 0.01 to 0.17, different for each macro. Where two macros share a
        // parameter, the second must therefore read back its own value: on SELTANE, macro 3 leaves
        // 0.04 in parameter 224 and macro 4 replaces it with 0.05.
        const float value = 0.01f * static_cast<float>(macro + 1);
        slot->setParameter(macro, value);
        const int engine = GetParam().mapping[macro];
        EXPECT_EQ(slot->getMapping(macro), engine) << "macro " << macro;
        if (engine < 0)
        {
            EXPECT_TRUE(parameterWrites().empty()) << "macro " << macro;
            EXPECT_EQ(slot->getParameter(macro), 0.0f);
            EXPECT_EQ(countCalls(*log, EProbeCall::kGetParameter), 0) << "unmapped reads ask nothing";
            EXPECT_EQ(slot->getParameterName(macro, false), "none");
            EXPECT_EQ(slot->getParameterLongName(macro, false), "none");
        }
        else
        {
            EXPECT_EQ(parameterWrites(), (std::vector<std::pair<long, float>>{{engine, value}})) << "macro " << macro;
            EXPECT_EQ(slot->getParameter(macro), value);
            // With false the number is a macro and goes through the mapping first, so macro 1 of
            // SELTANE is named "P40".
            EXPECT_EQ(slot->getParameterName(macro, false), "P" + juce::String(engine));
            EXPECT_EQ(slot->getParameterLongName(macro, false), "Probe parameter " + juce::String(engine));
        }
    }
    // A remapped slot gets its defaults back.
    slot->associateParameter(0, 9);
    // No row maps macro 0 to 9, so the default seen afterwards cannot be a leftover of the
    // association.
    slot->loadDefaultMapping();
    EXPECT_EQ(slot->getMapping(0), GetParam().mapping[0]);
}

// No preset has been selected, so the tune moves around its starting base. Instrument 0 moves at a
// third of the distance: 0.8 gives 0.5 + 0.3 / 3 = 0.6. Instrument 1 moves around 0.539062, and
// the others return the input.
TEST_P(EachInstrument, GeneralTuneMovesTheTuneParameter)
{
    const int tune = GetParam().tuneParameter;
    struct Case { float x; float expected; };
    const int id = GetParam().id;
    const std::vector<Case> cases =
        id == 0   ? std::vector<Case>{{0.5f, 0.5f}, {0.8f, 0.6f}, {0.2f, 0.4f}, {1.0f, 0.5f + 0.5f / 3.0f}}
        : id == 1 ? std::vector<Case>{{0.5f, 0.539062f}, {0.8f, 0.839062f}, {0.0f, 0.039062f}}
                  : std::vector<Case>{{0.5f, 0.5f}, {0.8f, 0.8f}, {0.0f, 0.0f}, {1.0f, 1.0f}};
    for (const Case& c : cases)
    {
        log->clearCalls();
        slot->setGeneralTune(c.x);
        const auto writes = parameterWrites();
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(writes[0].first, tune);
        EXPECT_NEAR(writes[0].second, c.expected, 1e-6f) << "tune " << c.x;
        // The getter reports the engine's value, not the argument: after 0.8 on instrument 0 it
        // returns 0.6.
        EXPECT_EQ(slot->getGeneralTune(), writes[0].second);
    }
}

TEST_P(EachInstrument, PerformanceCapabilities)
{
    for (int type = 1; type <= 4; ++type)
        EXPECT_EQ(slot->getPerfParCapability(type), GetParam().capabilities[type - 1]) << "type " << type;
    EXPECT_EQ(countCalls(*log, EProbeCall::kGetPerfParCapability), 0) << "types 1..4 are the slot's own";

    // Type 5 is answered by the engine. Changing the value between two reads shows that the slot
    // does not keep the first answer.
    log->tempoSyncCapability = 0x1234;
    EXPECT_EQ(slot->getPerfParCapability(5), 0x1234);
    log->tempoSyncCapability = 0;
    EXPECT_EQ(slot->getPerfParCapability(5), 0);
    EXPECT_EQ(slot->getPerfParCapability(0), 1);
    EXPECT_EQ(slot->getPerfParCapability(6), 0);
    EXPECT_EQ(slot->getPerfParCapability(7), 0);
    EXPECT_EQ(slot->getPerfParCapability(-1), 0);
}

TEST_P(EachInstrument, PerformanceValuesPassThroughUnchanged)
{
    // Type 6 reports no capability, yet its value still passes. A different value for each type
    // would reveal two types being mixed up.
    for (int type = 0; type <= 6; ++type)
    {
        slot->setPerfParValue(type, 40 + type);
        EXPECT_EQ(slot->getPerfParValue(type), 40 + type) << "type " << type;
    }
    EXPECT_EQ(countCalls(*log, EProbeCall::kSetPerfParValue), 7);
}

TEST_P(EachInstrument, ForcedParameters)
{
    // Only the ZORVANE row lists forced parameters; for the other rows the expected list is empty,
    // so a single write would fail the test.
    slot->forceParameters();
    std::vector<std::pair<long, float>> expected;
    for (int p : GetParam().forced)
        expected.emplace_back(p, 1.0f);
    EXPECT_EQ(parameterWrites(), expected);
    for (int macro = 0; macro < 17; ++macro)
        EXPECT_EQ(slot->getMapping(macro), GetParam().mapping[macro]);
}

// The name becomes part of the test name, so it must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Instruments, EachInstrument, testing::ValuesIn(kInstruments),
                         [](const testing::TestParamInfo<InstrumentCase>& info) { return info.param.name; });

// Calls the tune formula directly with a chosen base, which needs no engine. Instrument 0 gives
// 0.3 + (0.8 - 0.5) / 3 = 0.4, instrument 2 gives 0.3 + 0.3 = 0.6, and instrument 5 goes down from
// 0.7 to 0.2.
TEST(InstrumentTune, FollowsThePresetsOwnTuning)
{
    // base is the engine's tune read after a preset selection.
    EXPECT_FLOAT_EQ(CPluginProxy<0>::engineTuneValue(0.8f, 0.3f), 0.4f);
    EXPECT_FLOAT_EQ(CPluginProxy<2>::engineTuneValue(0.8f, 0.3f), 0.6f);
    EXPECT_FLOAT_EQ(CPluginProxy<3>::engineTuneValue(0.5f, 0.3f), 0.3f);
    EXPECT_FLOAT_EQ(CPluginProxy<4>::engineTuneValue(0.5f, 0.7f), 0.7f);
    EXPECT_FLOAT_EQ(CPluginProxy<5>::engineTuneValue(0.0f, 0.7f), 0.2f);
    EXPECT_FLOAT_EQ(CPluginProxy<0>::engineTuneValue(0.5f, 0.3f), 0.3f);
    // Unclamped.
    EXPECT_FLOAT_EQ(CPluginProxy<2>::engineTuneValue(1.0f, 0.9f), 1.4f);
    // Instrument 1 ignores base and centres on the single-precision value 0x3F09FFF8.
    const float centre = CPluginProxy<1>::engineTuneValue(0.5f, 0.1f);
    std::uint32_t bits;
    // The bits are compared because EXPECT_FLOAT_EQ accepts neighbouring values. Copying them
    // avoids reading a float through a pointer to another type.
    std::memcpy(&bits, &centre, sizeof bits);
    EXPECT_EQ(bits, 0x3F09FFF8u);
    EXPECT_FLOAT_EQ(CPluginProxy<1>::engineTuneValue(0.8f, 0.9f), 0.839062f);
}

TEST(InstrumentBundles, NamesAndCallbacks)
{
    EXPECT_STREQ(CPluginTraits<0>::kLightFileName, "ambrel.plugin");
    EXPECT_STREQ(CPluginTraits<1>::kLightFileName, "Cindral.plugin");
    EXPECT_STREQ(CPluginTraits<2>::kLightFileName, "seltane.plugin");
    EXPECT_STREQ(CPluginTraits<3>::kLightFileName, "dastrel.plugin");
    EXPECT_STREQ(CPluginTraits<4>::kLightFileName, ":not used:");
    EXPECT_STREQ(CPluginTraits<5>::kLightFileName, ":not used:");
    EXPECT_STREQ(CPluginTraits<6>::kLightFileName, "zorvane.plugin");

    // Every slot class has its own callback; all answer alike.
    char vendor[16] = {};
    // The version query returns its answer, while the vendor query writes into the caller's buffer
    // and returns 0. The name takes 15 of the 16 bytes with its terminator.
    EXPECT_EQ(CPluginProxy<3>::StaticVstCallback(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f), 7);
    EXPECT_EQ(CZorvaneEx::StaticVstCallback(nullptr, audioMasterGetVendorString, 0, 0, vendor, 0.0f), 0);
    EXPECT_STREQ(vendor, "QuenvarLumvane");
    EXPECT_EQ(CPluginProxy<5>::StaticVstCallback(nullptr, audioMasterCurrentId, 0, 0, nullptr, 0.0f),
              CPluginProxy<1>::StaticVstCallback(nullptr, audioMasterCurrentId, 0, 0, nullptr, 0.0f));
}

class SlotForwarding : public testing::Test
{
protected:
    void SetUp() override
    {
        log = testing_support::loadProbe(folders, slot, "seltane.plugin", true);
        ASSERT_NE(log, nullptr);
        // The engine must have been given the callback of this slot class, not the general one
        // that the base loader is called with in the fixture.
        ASSERT_EQ(log->hostCallback, &CPluginProxy<2>::StaticVstCallback);
    }

    TempFolders folders;
    CPluginProxy<2> slot;
    CProbeLog* log = nullptr;
};

TEST_F(SlotForwarding, NamesCountsAndPolyphony)
{
    // With true the number is already an engine parameter, so 1999 is valid although there are
    // only 17 macros.
    EXPECT_EQ(slot.getParameterName(5, true), "P5");
    EXPECT_EQ(slot.getParameterLongName(1999, true), "Probe parameter 1999");
    EXPECT_EQ(slot.getBankName(2), "Bank 2");
    const juce::String cafe = juce::String::fromUTF8("Caf\xC3\xA9");
    EXPECT_EQ(slot.getBankName(98), cafe);
    EXPECT_EQ(slot.getBankName(99), cafe) << "not UTF-8: read as Latin-1";
    EXPECT_EQ(slot.getBankName(97), juce::String::repeatedString("x", 255)) << "cut at the buffer's end";
    EXPECT_EQ(slot.getSubbankName(2, 1), "Sub 2.1");
    EXPECT_EQ(slot.getPresetName(2, 1, 3), "Preset 2.1.3");
    EXPECT_EQ(slot.getNbBank(), 3);
    EXPECT_EQ(slot.getNbSubbank(1), 2);
    EXPECT_EQ(slot.getNbPreset(1, 1), 4);
    EXPECT_TRUE(slot.isBankFactory(0));
    EXPECT_FALSE(slot.isBankFactory(1));
    EXPECT_EQ(slot.getNumParameters(), 2200);
    EXPECT_EQ(slot.isParameterPertinent(7), 1);
    EXPECT_EQ(slot.isParameterPertinent(8), 0);
    // Both start at values the engine does not report, so the checks prove that they were written.
    int voices = 0;
    bool unison = false;
    slot.getPolyphony(voices, unison);
    EXPECT_EQ(voices, 12);
    EXPECT_TRUE(unison);
    EXPECT_EQ(slot.dispatch(77, 1, 2, nullptr, 0.5f), 1234);
}

TEST_F(SlotForwarding, SampleRateReachesTheEngineAndTheTimeInformation)
{
    slot.setSampleRate(96000.0f);
    EXPECT_EQ(CEngineHost::vstTimeInfo.sampleRate, 96000.0);
    ASSERT_EQ(log->count, 1);
    EXPECT_EQ(log->calls[0].kind, EProbeCall::kSetSampleRate);
    EXPECT_EQ(log->calls[0].value, 96000.0f);
    // The time information is static and outlives this slot, so a common rate is left behind for
    // tests that run later in the same process.
    slot.setSampleRate(44100.0f);
}

TEST_F(SlotForwarding, OutOfRangeMacrosAndAssociations)
{
    slot.setParameter(17, 0.3f);
    slot.setParameter(-1, 0.3f);
    EXPECT_EQ(countCalls(*log, EProbeCall::kSetParameter), 0);
    EXPECT_EQ(slot.getParameter(17), 0.0f);
    EXPECT_EQ(slot.getParameterName(17, false), "none");

    // The engine has 2200 parameters, so 2199 is the last one accepted. Too large a number keeps
    // the old mapping, whereas a negative one removes it and is stored as -1, as -7 shows.
    slot.associateParameter(3, 7);
    EXPECT_EQ(slot.getMapping(3), 7);
    slot.associateParameter(3, 2199);
    EXPECT_EQ(slot.getMapping(3), 2199);
    // An engine parameter the engine does not have is ignored.
    slot.associateParameter(3, 2200);
    slot.associateParameter(3, 1 << 30);
    EXPECT_EQ(slot.getMapping(3), 2199);
    slot.associateParameter(3, -1);
    EXPECT_EQ(slot.getMapping(3), -1);
    slot.associateParameter(4, -7);
    EXPECT_EQ(slot.getMapping(4), -1);
    // Macros outside 0..16 change nothing.
    int before[17];
    // All 17 entries are compared, because a write outside the table could land on a neighbouring
    // macro.
    for (int m = 0; m < 17; ++m)
        before[m] = slot.getMapping(m);
    slot.associateParameter(17, 5);
    slot.associateParameter(-1, 5);
    slot.associateParameter(100000, 5);
    for (int m = 0; m < 17; ++m)
        EXPECT_EQ(slot.getMapping(m), before[m]);
}

TEST(SlotLifecycle, DestructionClosesTheEngineWithItself)
{
    TempFolders folders;
    CProbeLog* log = nullptr;
    {
        // The inner scope destroys the slot while log stays in reach. Since loading cleared the
        // log, the two entries found afterwards come from the destructor.
        CPluginProxy<3> slot;
        log = testing_support::loadProbe(folders, slot, "dastrel.plugin", true);
        ASSERT_NE(log, nullptr);
        EXPECT_EQ(log->liveEngines, 1);
    }
    ASSERT_EQ(log->count, 2);
    const CProbeCall& close = log->calls[0];
    EXPECT_EQ(close.kind, EProbeCall::kDispatch);
    EXPECT_EQ(close.a, effClose);
    EXPECT_EQ(close.b, 0);
    EXPECT_EQ(close.c, 0);
    // The close request carries the engine itself as its pointer argument, and it must come before
    // the engine is destroyed.
    EXPECT_EQ(close.ptr, log->lastCreated);
    EXPECT_EQ(close.value, 0.0f);
    EXPECT_EQ(log->calls[1].kind, EProbeCall::kDestroy);
    EXPECT_EQ(log->liveEngines, 0);
}

} // namespace
