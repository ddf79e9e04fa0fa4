// The engine adapter as the player drives it: names and counts, bank browsing with
// the All bank, preset choice with the play-mode fix-up, polyphony, performance
// settings, program adaptation, events, audio and closing.
#include "EngineTestSupport.h"

#include "engine/pellixLib.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace
{

using engine_test::BanqueDisque;
using engine_test::Evenement;
using engine_test::HoteEssai;
using engine_test::Parametres;
using engine_test::PellixTest;

// Comparisons with NaN are false, so a range check built on them can let it through. It is stored
// in parameters to check that list lookups still answer with an entry.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Builds one parameter line of a preset file; 0.11 gives \"WIDTH_OSC1 1.100000e-01\". The seven
// significant digits bring the short decimals used here back to the same float, so loaded values
// can be compared exactly.
std::string Ligne(const char* name, float value)
{
    char line[96];
    std::snprintf(line, sizeof line, "%s %e\n", name, static_cast<double>(value));
    return line;
}

class PellixLibTest : public PellixTest
{
protected:
    void SetUp() override { ControlMidiVide(); }

    // The preset store has to be in place before this call, because the engine reads its banks
    // while it is being constructed.
    std::unique_ptr<pellixLib> Adaptateur() { return std::make_unique<pellixLib>(&HoteEssai::Callback, &mIdentite); }

    // Two banks: Alpha (Bass: B1, B2; Keys: K1), user; Beta (Keys: K3; Pads: P1),
    // factory. Each preset file gives WIDTH_OSC1 its own value.
    void DeuxBanques()
    {
        const auto file = [](const char* bank, const char* sub, const char* name, float width) {
            return Parametres(bank, sub, name, Ligne("WIDTH_OSC1", width));
        };
        // Keys exists in both banks, so the All bank has to merge K1 and K3 under one sub-bank.
        // The widths differ from preset to preset, so a loaded value identifies the file it came
        // from.
        Magasin({{"Alpha",
                  false,
                  {{"Bass", {{"B1", file("Alpha", "Bass", "B1", 0.11f)}, {"B2", file("Alpha", "Bass", "B2", 0.12f)}}},
                   {"Keys", {{"K1", file("Alpha", "Keys", "K1", 0.21f)}}}}},
                 {"Beta",
                  true,
                  {{"Keys", {{"K3", file("Beta", "Keys", "K3", 0.23f)}}},
                   {"Pads", {{"P1", file("Beta", "Pads", "P1", 0.31f)}}}}}});
    }

    // One preset whose file holds `lines` after its header.
    std::unique_ptr<pellixLib> UnPreset(const std::string& lines)
    {
        Magasin({{"Alpha", false, {{"Keys", {{"One", Parametres("Alpha", "Keys", "One", lines)}}}}}});
        return Adaptateur();
    }

    // Runs a name query on a buffer filled with 'x'. A zero byte found afterwards must therefore
    // have been written by the query itself, which checks that it ends its string.
    static std::string Nom(const std::function<void(char*)>& ask)
    {
        char name[256];
        std::memset(name, 'x', sizeof name);
        ask(name);
        EXPECT_NE(std::memchr(name, '\0', sizeof name), nullptr);
        return name;
    }
};

TEST_F(PellixLibTest, ParameterNamesAndCount)
{
    auto lib = UnPreset("");
    // The adapter reports 156 parameters although higher numbers can still be read and written
    // through it, as the performance tests do up to 220.
    EXPECT_EQ(lib->getNumParameters(), 156);
    const struct
    {
        int index;
        const char* shortName;
        const char* longName;
    } cases[] = {
        {0, "WidthO1", "Osc A Width"},
        {2, "WidthO2", "Osc B Width "},  // the trailing blank is part of the name
        {17, "CutOFilt", "Filter CutOff "},
        {107, "GenTune", "General Tune"},
        {141, "Param 141", "Unison On-Off"},
        {144, "PitRange", "Pitch Bend Range"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(Nom([&](char* n) { lib->getParameterName(c.index, n); }), c.shortName) << c.index;
        // The long name must be the engine's own text, blanks included, while the short name has
        // its own list: 141 is \"Param 141\" there but \"Unison On-Off\" in the long form.
        EXPECT_EQ(Nom([&](char* n) { lib->getParameterLongName(c.index, n); }),
                  std::string(lib->engine()->ParamName(c.index)))
            << c.index;
        EXPECT_EQ(Nom([&](char* n) { lib->getParameterLongName(c.index, n); }), c.longName) << c.index;
    }
}

TEST_F(PellixLibTest, BanksSubBanksAndPresetsAcrossTheAllBank)
{
    DeuxBanques();
    auto lib = Adaptateur();
    ASSERT_EQ(lib->getNbBank(), 2);  // the tree holds three with the All bank
    // The All bank sits just past the reported count. A caller that loops up to getNbBank does not
    // meet it, yet its index is accepted by the name, count and preset calls.
    const int all = 2;

    const struct
    {
        int bank;
        const char* name;
        bool factory;
        std::vector<std::vector<std::string>> subBanks;  // name, then preset names
    } banks[] = {
        {0, "Alpha", false, {{"Bass", "B1", "B2"}, {"Keys", "K1"}}},
        {1, "Beta", true, {{"Keys", "K3"}, {"Pads", "P1"}}},
        {all, "All", true, {{"Bass", "B1", "B2"}, {"Keys", "K1", "K3"}, {"Pads", "P1"}}},
    };
    for (const auto& b : banks)
    {
        EXPECT_EQ(Nom([&](char* n) { lib->getBankName(n, b.bank); }), b.name);
        // The All bank counts as factory even though it also contains the presets of Alpha, a user
        // bank.
        EXPECT_EQ(lib->isBankFactory(b.bank), b.factory) << b.name;
        ASSERT_EQ(lib->getNbSubbank(b.bank), static_cast<int>(b.subBanks.size())) << b.name;
        for (int j = 0; j < static_cast<int>(b.subBanks.size()); ++j)
        {
            const auto& expected = b.subBanks[static_cast<std::size_t>(j)];
            EXPECT_EQ(Nom([&](char* n) { lib->getSubbankName(n, b.bank, j); }), expected[0]);
            // The first string of a row is the sub-bank's name, so a row holds one preset fewer
            // than it has strings. A wrong count stops the test before the preset names are asked
            // for.
            ASSERT_EQ(lib->getNbPreset(b.bank, j), static_cast<int>(expected.size()) - 1) << b.name << j;
            for (int k = 0; k + 1 < static_cast<int>(expected.size()); ++k)
                EXPECT_EQ(Nom([&](char* n) { lib->getPresetName(n, b.bank, j, k); }),
                          expected[static_cast<std::size_t>(k) + 1]);
        }
    }

    // Choosing through the All bank loads each preset from its own place.
    const struct
    {
        int bank, subBank, preset;
        float width;
    } choices[] = {
        {0, 0, 1, 0.12f}, {1, 1, 0, 0.31f}, {all, 1, 1, 0.23f}, {all, 0, 0, 0.11f}, {all, 2, 0, 0.31f},
    };
    for (const auto& c : choices)
    {
        // Through the All bank, sub-bank 1 is the merged Keys and its preset 1 is K3, so the width
        // must be 0.23 from Beta's file. The engine still reports the All bank as current, not
        // Beta.
        lib->setPreset(c.bank, c.subBank, c.preset);
        EXPECT_EQ(lib->getParameter(PellixParam::WIDTH_OSC1), c.width) << c.bank << "/" << c.subBank << "/" << c.preset;
        EXPECT_EQ(lib->engine()->GetIndiceFichier(), c.bank);
    }
}

TEST_F(PellixLibTest, NamesAreAskedWithTheEnginesArgumentOrder)
{
    // Bank n, sub-bank j, preset k is named "n.j.k", so a swapped argument shows.
    std::vector<BanqueDisque> banks;
    // Three banks, six sub-banks and four presets: the counts differ, so swapped arguments give
    // another name or an index that does not exist. The preset contents are a mere \"-\" because
    // names and counts are what is checked.
    for (int n = 0; n < 3; ++n)
    {
        BanqueDisque bank{"bank" + std::to_string(n), false, {}};
        for (int j = 0; j < 6; ++j)
        {
            engine_test::SousBanqueDisque sub{std::to_string(n) + "." + std::to_string(j), {}};
            for (int k = 0; k < 4; ++k)
                sub.presets.push_back({std::to_string(n) + "." + std::to_string(j) + "." + std::to_string(k), "-"});
            bank.subBanks.push_back(sub);
        }
        banks.push_back(bank);
    }
    Magasin(banks);
    auto lib = Adaptateur();
    EXPECT_EQ(Nom([&](char* n) { lib->getSubbankName(n, 2, 5); }), "2.5");
    EXPECT_EQ(Nom([&](char* n) { lib->getPresetName(n, 1, 3, 2); }), "1.3.2");
    EXPECT_EQ(Nom([&](char* n) { lib->getPresetName(n, 2, 0, 3); }), "2.0.3");
    EXPECT_EQ(lib->getNbPreset(1, 5), 4);
}

TEST_F(PellixLibTest, PresetChoiceForcesAPlayModeOfZeroToOne)
{
    // A play mode equal to zero becomes 1 after the preset is chosen, while other values such as
    // 0.3 and 2 stay as the file gives them.
    const struct
    {
        const char* lines;
        float expected;
    } cases[] = {
        {"MODE_JEUX 0.000000e+00\n", 1.0f},
        {"MODE_JEUX 3.000000e-01\n", 0.3f},
        {"MODE_JEUX 2.000000e+00\n", 2.0f},
        {"MODE_JEUX -0.000000e+00\n", 1.0f},  // -0 compares equal to 0
        {"WIDTH_OSC1 5.000000e-01\n", 1.0f},  // no play mode in the file: the default
    };
    for (const auto& c : cases)
    {
        auto lib = UnPreset(c.lines);
        // The order matters: 0.7 is set after construction and before setPreset, and no case
        // expects it. Finding it afterwards would mean that the load had left the old play mode in
        // place.
        lib->setParameter(PellixParam::MODE_JEUX, 0.7f);  // a value the load must replace
        lib->setPreset(0, 0, 0);
        EXPECT_EQ(lib->getParameter(PellixParam::MODE_JEUX), c.expected) << c.lines;
    }
}

TEST_F(PellixLibTest, PolyphonyComesFromTheVoiceCountList)
{
    auto lib = UnPreset("");
    // The stored number is cut down to an index into a ten-entry list: 3.9 gives index 3 and 4
    // voices, 8 gives 16 and 9 gives 32. Unison counts as on strictly above 0.5. A value like 1e30
    // has to be limited before the conversion, since converting a float outside the range of int
    // is undefined in C++.
    const struct
    {
        float voices;  // NBR_VOICES
        float unison;  // UNISSON
        int expectedVoices;
        bool expectedUnison;
    } cases[] = {
        {0.0f, 0.0f, 1, false},  {0.09375f, 0.5f, 1, false}, {3.9f, 0.51f, 4, true}, {7.0f, 1.0f, 8, true},
        {8.0f, 0.0f, 16, false}, {9.0f, 0.0f, 32, false},    {9.99f, 0.0f, 32, false},
        // Outside the list: its nearest end.
        {12.0f, 0.0f, 32, false}, {-3.0f, 0.0f, 1, false}, {kNaN, kNaN, 1, false}, {1e30f, 0.0f, 32, false},
    };
    for (const auto& c : cases)
    {
        lib->setParameter(PellixParam::NBR_VOICES, c.voices);
        lib->setParameter(PellixParam::UNISSON, c.unison);
        // Both results start out wrong on purpose of the check, so the call has to write each of
        // them to pass.
        int voices = -1;
        bool unison = !c.expectedUnison;
        lib->getPolyphony(voices, unison);
        EXPECT_EQ(voices, c.expectedVoices) << c.voices;
        EXPECT_EQ(unison, c.expectedUnison) << c.unison;
    }
}

TEST_F(PellixLibTest, PerformanceCapabilities)
{
    auto lib = UnPreset("");
    const struct
    {
        int type, capability;
    } cases[] = {{0, 0}, {1, 0xC01}, {2, 6}, {3, 0}, {4, 0}, {5, -1}, {6, 0}, {-1, 0}};
    // An answer of 0 does not mean that a type has no setting: type 3 answers 0 here, yet its
    // value can be written and read back in the next test.
    for (const auto& c : cases)
        EXPECT_EQ(lib->getPerfParCapability(c.type), c.capability) << c.type;
}

TEST_F(PellixLibTest, PerformanceValuesWrittenAndReadBack)
{
    auto lib = UnPreset("");
    // Type 1 is stored as (value + 0.25) / 11. For 6 that is 0.568, and reading multiplies by 11
    // and cuts 6.25 down to 6; the quarter keeps a rounding error from giving 5. For 11 the sum
    // passes 1.0 and is held there. Type 2 is inverted, so 0 stores 1.0 and a nonzero value stores
    // 0. Type 3 keeps the number itself within 0 to 9, and type 5 writes three parameters
    // together.
    const struct
    {
        int type, value;
        std::vector<std::pair<int, float>> stored;  // engine parameters afterwards
        int readBack;
    } cases[] = {
        {1, 6, {{144, 6.25f / 11.0f}}, 6},
        {1, 0, {{144, 0.25f / 11.0f}}, 0},
        {1, 11, {{144, 1.0f}}, 11},
        {1, 12, {{144, 1.0f}}, 11},
        {1, -4, {{144, 0.25f / 11.0f}}, 0},
        {2, 0, {{141, 1.0f}}, 0},
        {2, 1, {{141, 0.0f}}, 1},
        {2, 7, {{141, 0.0f}}, 1},
        {3, 4, {{192, 4.0f}}, 4},
        {3, 9, {{192, 9.0f}}, 9},
        {3, 10, {{192, 9.0f}}, 9},
        {3, -1, {{192, 0.0f}}, 0},
        {5, 1, {{134, 1.0f}, {120, 1.0f}, {121, 1.0f}}, -1},
        {5, -1, {{134, 1.0f}, {120, 1.0f}, {121, 1.0f}}, -1},
        {5, 0, {{134, 0.0f}, {120, 0.0f}, {121, 0.0f}}, 0},
    };
    for (const auto& c : cases)
    {
        lib->setPerfParValue(c.type, c.value);
        // The expected values of type 1 come from a division, so a few units of rounding in the
        // last place are allowed here.
        for (const auto& [index, value] : c.stored)
            EXPECT_FLOAT_EQ(lib->getParameter(index), value) << "type " << c.type << " value " << c.value;
        EXPECT_EQ(lib->getPerfParValue(c.type), c.readBack) << "type " << c.type << " value " << c.value;
    }

    // Types without a setting neither write nor read anything.
    std::vector<float> before;
    // A snapshot of parameters 0 to 220, so a write from one of these types to the wrong place
    // would show up and not just a wrong answer.
    for (int i = 0; i < 221; ++i)
        before.push_back(lib->getParameter(i));
    for (const int type : {0, 4, 6, -2})
    {
        lib->setPerfParValue(type, 3);
        EXPECT_EQ(lib->getPerfParValue(type), 0) << type;
    }
    for (int i = 0; i < 221; ++i)
        EXPECT_EQ(lib->getParameter(i), before[static_cast<std::size_t>(i)]) << i;
}

TEST_F(PellixLibTest, PerformanceValuesReadFromAnyStoredValueStayInTheirLists)
{
    auto lib = UnPreset("");
    // These values are stored directly, bypassing setPerfParValue, as a preset or the host could
    // leave them. 0.5909091 * 11 is about 6.5 and reads as 6, and 3.0 is held to 11. The
    // thresholds differ: for type 2 exactly 0.5 still reads as 1, whereas for type 5 it already
    // counts as on and reads as -1.
    const struct
    {
        int type, parameter;
        float stored;
        int expected;
    } cases[] = {
        {1, 144, 0.0f, 0},      {1, 144, 0.5909091f, 6}, {1, 144, 1.0f, 11},   {1, 144, 3.0f, 11},
        {1, 144, -0.5f, 0},     {1, 144, kNaN, 0},       {2, 141, 0.5f, 1},    {2, 141, 0.500001f, 0},
        {3, 192, 0.09375f, 0},  {3, 192, 8.7f, 8},       {3, 192, 40.0f, 9},   {3, 192, -7.0f, 0},
        {3, 192, kNaN, 0},      {5, 134, 0.5f, -1},      {5, 134, 0.49f, 0},
    };
    for (const auto& c : cases)
    {
        lib->setParameter(c.parameter, c.stored);
        EXPECT_EQ(lib->getPerfParValue(c.type), c.expected) << "type " << c.type << " stored " << c.stored;
    }
}

class PellixLibAdaptTest : public PellixLibTest
{
protected:
    void SetUp() override
    {
        // The base set-up has to run first, because it prepares the controller map before UnPreset
        // constructs the engine that reads it.
        PellixLibTest::SetUp();
        mLib = UnPreset("");
    }

    // The engine parameters an adaptation may write, read now.
    std::vector<float> Etat()
    {
        // These twenty values are compared as a whole before and after a refused adaptation, so a
        // parameter that adaptation starts to write must be added here to be covered.
        std::vector<float> values;
        for (const int i : {51, 53, 54, 116, 117, 118, 119, 121, 122, 123, 124, 125, 126, 146, 147, 152, 189, 195, 196,
                            201})
            values.push_back(mLib->getParameter(i));
        return values;
    }

    // A first-mode (mode 0) or other-mode program with every wheel switch and
    // matrix line off, then `settings` applied.
    void Programme(float mode, const std::vector<std::pair<int, float>>& settings)
    {
        // The adapter is shared by the cases of a test, so switches 122 to 126 and the three
        // matrix lines are cleared first. The settings come last because they may target those
        // same numbers.
        mLib->setParameter(PellixParam::SYNTH_MODE, mode);
        for (const int i : {122, 123, 124, 125, 126})
            mLib->setParameter(i, 0.0f);
        for (const int i : {195, 196, 201})
            mLib->setParameter(i, 0.0f);
        for (const auto& [index, value] : settings)
            mLib->setParameter(index, value);
    }

    // As a member of the derived fixture it is destroyed before the base members, so mIdentite,
    // whose address the engine was given, outlives it.
    std::unique_ptr<pellixLib> mLib;
};

TEST_F(PellixLibAdaptTest, ProgramsThatAlreadyRespondOrCannotBeAdaptedAreLeftAlone)
{
    const struct
    {
        const char* what;
        float mode;
        std::vector<std::pair<int, float>> settings;
        bool wheel;  // adaptCurrentProgramMW, else adaptCurrentProgramAT
        int expected;
    } cases[] = {
        {"mode 0, WHEEL_FILTRE on", 0.0f, {{126, 0.5f}}, true, kAdaptAlreadyResponds},
        {"mode 0, WHEEL_FREQ_A on", 0.0f, {{122, 1.0f}}, true, kAdaptAlreadyResponds},
        {"mode 0, WHEEL_PW_B on", 0.0f, {{125, 0.9f}}, true, kAdaptAlreadyResponds},
        {"mode 1, line 8 used", 1.0f, {{201, 4.0f}}, true, kAdaptAlreadyResponds},
        {"mode 1, line 8 and 2 used", 1.0f, {{201, 4.0f}, {195, 2.0f}}, true, kAdaptAlreadyResponds},
        {"mode 1, line 2 used", 1.0f, {{195, 2.0f}}, true, kAdaptImpossible},
        {"mode 0 aftertouch", 0.0f, {}, false, kAdaptImpossible},
        {"mode 0.49 aftertouch", 0.49f, {}, false, kAdaptImpossible},
        {"mode 1, line 3 used", 1.0f, {{196, 1.0f}}, false, kAdaptAlreadyResponds},
        {"mode 2, line 3 used", 2.0f, {{196, 8.0f}}, false, kAdaptAlreadyResponds},
    };
    for (const auto& c : cases)
    {
        Programme(c.mode, c.settings);
        const std::vector<float> before = Etat();
        EXPECT_EQ(c.wheel ? mLib->adaptCurrentProgramMW() : mLib->adaptCurrentProgramAT(), c.expected) << c.what;
        EXPECT_EQ(Etat(), before) << c.what;
    }
}

TEST_F(PellixLibAdaptTest, FirstModeWheelRoutesToBothOscillatorFrequencies)
{
    Programme(0.0f, {{PellixParam::WHEEL_LFO_NOISE, 1.0f}, {PellixParam::SAW_LFO, 1.0f}, {PellixParam::SYNCHRO_LFO, 1.0f}});
    EXPECT_EQ(mLib->adaptCurrentProgramMW(), kAdaptDone);
    // Switches 122 and 123 are turned on, one for each oscillator frequency. 0.71874237060546875
    // is 94207 / 131072, which a float holds exactly, so the comparison can be exact.
    const std::pair<int, float> expected[] = {
        {122, 1.0f}, {123, 1.0f}, {54, 0.0f}, {51, 0.71874237060546875f},
        {116, 0.0f}, {117, 0.0f}, {118, 0.0f}, {119, 1.0f},
    };
    for (const auto& [index, value] : expected)
        EXPECT_EQ(mLib->getParameter(index), value) << index;
    // The first call turned on switches that the check itself looks at, so a second call
    // recognises the routing and does not apply it again.
    EXPECT_EQ(mLib->adaptCurrentProgramMW(), kAdaptAlreadyResponds);
}

TEST_F(PellixLibAdaptTest, OtherModesRouteThroughTheMatrix)
{
    // 0.5 is the lowest value that counts as one of the other modes; 0.49 is still treated as mode
    // 0 in the refusal cases above.
    for (const float mode : {0.5f, 1.0f, 2.0f})
    {
        Programme(mode, {{PellixParam::VN_LFO2_SYNC, 1.0f}, {PellixParam::VN_LFO2_WAVE, 0.6f}});
        EXPECT_EQ(mLib->adaptCurrentProgramMW(), kAdaptDone) << mode;
        const std::pair<int, float> wheel[] = {
            {201, 2048.0f}, {195, 15.0f}, {146, 0.0f}, {152, 0.2f}, {53, 0.7f}, {121, 0.0f}, {189, 0.0f},
        };
        for (const auto& [index, value] : wheel)
            EXPECT_EQ(mLib->getParameter(index), value) << mode << " " << index;
        EXPECT_EQ(mLib->engine()->getIntParameter(PellixParam::MATRIX_LINE_8), 2048);
        EXPECT_EQ(mLib->adaptCurrentProgramMW(), kAdaptAlreadyResponds) << mode;

        EXPECT_EQ(mLib->adaptCurrentProgramAT(), kAdaptDone) << mode;
        EXPECT_EQ(mLib->engine()->getIntParameter(PellixParam::MATRIX_LINE_3), 64);
        EXPECT_EQ(mLib->getParameter(PellixParam::MATRIX_AMOUNT3), 0.75f);
        EXPECT_EQ(mLib->adaptCurrentProgramAT(), kAdaptAlreadyResponds) << mode;
    }
}

TEST_F(PellixLibAdaptTest, CombinedAdaptationAnswersTheLargerResult)
{
    Programme(0.0f, {});
    EXPECT_EQ(mLib->adaptCurrentProgram(false, false), kAdaptNotSupported);
    EXPECT_EQ(mLib->getParameter(122), 0.0f);
    // The wheel part succeeds and aftertouch is refused, and the larger code wins. The wheel
    // routing stays in place, as parameter 122 shows, so kAdaptImpossible from the combined call
    // does not mean that the program is unchanged.
    EXPECT_EQ(mLib->adaptCurrentProgram(true, true), kAdaptImpossible);  // wheel 1, aftertouch 2
    EXPECT_EQ(mLib->getParameter(122), 1.0f);
    EXPECT_EQ(mLib->adaptCurrentProgram(true, false), kAdaptAlreadyResponds);
    Programme(1.0f, {});
    EXPECT_EQ(mLib->adaptCurrentProgram(false, true), kAdaptDone);
    // Aftertouch was routed by the line before, so it already responds, while the wheel is adapted
    // only now. The answer is the larger of the two codes and hides the wheel's success.
    EXPECT_EQ(mLib->adaptCurrentProgram(true, true), kAdaptAlreadyResponds);
}

TEST_F(PellixLibTest, DispatchPlaysEventsAndAnswersTheEnginesDispatcher)
{
    auto lib = UnPreset("");
    // The controller value 127 becomes 127 / 127 = 1.0 during the dispatch itself; no audio has to
    // be processed before the parameter can be read.
    Evenement wheel(0xB0, 1, 127, 0);  // CC 1
    lib->dispatch(effProcessEvents, 0, 0, wheel.Liste(), 0.0f);
    EXPECT_EQ(lib->getParameter(PellixParam::MODULATION_WHEEL_CONTROL), 1.0f);

    char receive[] = "receiveVstEvents";
    EXPECT_EQ(lib->dispatch(effCanDo, 0, 0, receive, 0.0f), 1);
    char vendor[256] = {};
    lib->dispatch(effGetVendorString, 0, 0, vendor, 0.0f);
    char expected[256] = {};
    // The vendor text is compared with the engine's own answer, so the test checks the forwarding
    // and does not pin the wording.
    lib->engine()->getVendorString(expected);
    EXPECT_STREQ(vendor, expected);
}

TEST_F(PellixLibTest, SampleRateAndParametersReachTheEngine)
{
    auto lib = UnPreset("");
    lib->setSampleRate(96000.0f);
    EXPECT_EQ(lib->engine()->getSampleRate(), 96000.0f);
    lib->setParameter(PellixParam::WIDTH_OSC1, 0.375f);
    EXPECT_EQ(lib->engine()->getParameter(PellixParam::WIDTH_OSC1), 0.375f);
    // Writing on one side and reading on the other, in both directions, shows that the adapter
    // returns the engine's current value and not a copy of its own.
    lib->engine()->setParameter(PellixParam::CUTOFF_FILTER, 0.625f);
    EXPECT_EQ(lib->getParameter(PellixParam::CUTOFF_FILTER), 0.625f);
}

TEST_F(PellixLibTest, ProcessReplacesBothOutputs)
{
    auto lib = UnPreset("");
    for (const long frames : {1L, 31L, 44L})
    {
        // The buffers start at 7 and -7 and no note is playing, so zeros prove that the output is
        // overwritten; mixing into the buffers would leave the old values.
        std::vector<float> left(44, 7.0f), right(44, -7.0f);
        float* outputs[2] = {left.data(), right.data()};
        lib->process(nullptr, outputs, frames);
        for (long i = 0; i < frames; ++i)
        {
            EXPECT_EQ(left[static_cast<std::size_t>(i)], 0.0f) << frames << " " << i;
            EXPECT_EQ(right[static_cast<std::size_t>(i)], 0.0f) << frames << " " << i;
        }
        // Index 43 is the last sample and belongs to the request only when 44 frames are asked
        // for. With 1 or 31 frames it must keep its 7.
        EXPECT_EQ(left[43], frames == 44 ? 0.0f : 7.0f);  // nothing beyond the frames asked
    }
}

TEST_F(PellixLibTest, CloseEndsTheEngine)
{
    auto lib = UnPreset("");
    lib->setParameter(PellixParam::WIDTH_OSC1, 0.25f);
    // Closing makes engine() null while the adapter object itself lives on, so its calls have to
    // check for a missing engine: reading a parameter then gives 0 instead of the 0.25 set before,
    // and a second close also returns 0.
    EXPECT_EQ(lib->dispatch(effClose, 0, 0, lib.get(), 0.0f), 0);
    EXPECT_EQ(lib->engine(), nullptr);
    // The destructor finds no engine left; a stray call after closing does nothing.
    EXPECT_EQ(lib->getParameter(PellixParam::WIDTH_OSC1), 0.0f);
    EXPECT_EQ(lib->dispatch(effClose, 0, 0, lib.get(), 0.0f), 0);
}

}  // namespace
