// What each stand-in engine answers besides its sound: parameter names and ranges,
// bank, sub-bank and preset names and counts, preset selection by location and by
// uid, forced parameters, program adaptation and performance values.
#include "EngineFixture.h"

#include "Lumvane/contract/PerfParamChoices.h"

#include <gtest/gtest.h>

#include <set>

namespace engines_test {
namespace {

// The 17 macro values the slot reports.
std::vector<float> macroValues(CQuenvarInstrument& slot)
{
    // Values are read back through the slot, so the preset tests can compare two whole engine
    // states with a plain ==.
    std::vector<float> values;
    for (int macro = 0; macro < CQuenvarInstrument::kNumMacros; ++macro)
        values.push_back(slot.getParameter(macro));
    return values;
}

// The position of `amount` among the choices of a capability word, or -1.
int positionOf(int type, std::uint32_t capability, int amount)
{
    // Performance values are set by position in this list, not by amount. If the choices were 0, 2
    // and 12, an amount of 12 would give position 2. Callers treat -1 as a choice the engine does
    // not offer.
    const std::vector<perfparam::CChoice> list = perfparam::choices(type, capability);
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].amount == amount)
            return static_cast<int>(i);
    return -1;
}

// Asks each engine for its names, counts and settings, and renders notes where a setting can only
// be confirmed by ear. Renders being compared come from separately loaded engines, while slot
// answers the plain queries.
class EngineStore : public CEngineTest
{
};

TEST_P(EngineStore, NamesEveryParameterThePlayerUses)
{
    const int count = slot->getNumParameters();
    std::vector<int> used;
    for (int macro = 0; macro < CQuenvarInstrument::kNumMacros; ++macro)
        if (slot->getMapping(macro) >= 0)
            used.push_back(slot->getMapping(macro));
    // The tune parameter is written by the slot rather than through a macro mapping, so it has to
    // be added by hand, as do instrument 6's four switches.
    used.push_back(instruments::kInstrumentFacts[id()].tuneParameter);
    if (id() == 6)
        used.insert(used.end(), {212, 223, 992, 1007});
    for (const int index : used)
    {
        ASSERT_LT(index, count);
        EXPECT_EQ(slot->isParameterPertinent(index), 1) << index;
        // With true the number is an engine parameter index, with false it is a macro number that
        // goes through the mapping first.
        EXPECT_FALSE(slot->getParameterName(index, true).isEmpty()) << index;
        EXPECT_FALSE(slot->getParameterLongName(index, true).isEmpty()) << index;
    }
    // A macro's name is its engine parameter's name.
    EXPECT_EQ(slot->getParameterName(1, false), slot->getParameterName(slot->getMapping(1), true));

    // Indexes the engine does not use exist, are not pertinent and keep their values.
    int unused = 1;
    // The scan has no bound of its own. It ends at count at the latest, because an index outside
    // the range is not pertinent, and the assertion after it then catches an engine with no unused
    // index.
    while (slot->isParameterPertinent(unused) == 1)
        ++unused;
    ASSERT_LT(unused, count);
    // Points macro 5 at an engine parameter, which makes that parameter readable and writable
    // through the slot. Later tests use the same route to reach parameters that have no macro.
    slot->associateParameter(5, unused);
    slot->setParameter(5, 0.25f);
    EXPECT_FLOAT_EQ(slot->getParameter(5), 0.25f);
    EXPECT_FALSE(slot->getParameterName(unused, true).isEmpty());

    // Outside the range: nothing, and empty names.
    EXPECT_TRUE(slot->getParameterName(count, true).isEmpty());
    EXPECT_EQ(slot->isParameterPertinent(count), 0);
    EXPECT_EQ(slot->isParameterPertinent(-1), 0);
}

TEST_P(EngineStore, AnswersBanksSubBanksAndPresets)
{
    ASSERT_EQ(slot->getNbBank(), 2);
    EXPECT_TRUE(slot->isBankFactory(0));
    EXPECT_FALSE(slot->isBankFactory(1));
    EXPECT_FALSE(slot->isBankFactory(2));
    EXPECT_EQ(slot->getBankName(0), "Factory");
    EXPECT_EQ(slot->getBankName(1), "User");

    std::set<juce::String> names;
    int total = 0;
    for (int bank = 0; bank < slot->getNbBank(); ++bank)
    {
        ASSERT_GT(slot->getNbSubbank(bank), 0);
        for (int sub = 0; sub < slot->getNbSubbank(bank); ++sub)
        {
            EXPECT_FALSE(slot->getSubbankName(bank, sub).isEmpty());
            const int presets = slot->getNbPreset(bank, sub);
            EXPECT_GT(presets, 0);
            for (int p = 0; p < presets; ++p)
            {
                const juce::String name = slot->getPresetName(bank, sub, p);
                EXPECT_FALSE(name.isEmpty()) << bank << "/" << sub << "/" << p;
                names.insert(name);
                ++total;
            }
            // One past the end and -1 are both probed, since the player may ask for either edge
            // and has to get an empty name.
            EXPECT_TRUE(slot->getPresetName(bank, sub, presets).isEmpty());
            EXPECT_TRUE(slot->getPresetName(bank, sub, -1).isEmpty());
        }
        EXPECT_TRUE(slot->getSubbankName(bank, slot->getNbSubbank(bank)).isEmpty());
        EXPECT_EQ(slot->getNbPreset(bank, slot->getNbSubbank(bank)), 0);
    }
    // The set drops duplicates while total counts every preset, so the two agree only if no name
    // occurs twice across all banks.
    EXPECT_EQ(static_cast<int>(names.size()), total) << "preset names are distinct";
    EXPECT_EQ(slot->getNbSubbank(2), 0);
    EXPECT_EQ(slot->getNbSubbank(-1), 0);
    EXPECT_TRUE(slot->getBankName(2).isEmpty());
}

TEST_P(EngineStore, SelectingAPresetLoadsAllOfIt)
{
    // Every preset of the store is selectable; each selection starts from scratch, so
    // selecting the first again after the others gives its values back.
    auto byLocation = load(true);
    ASSERT_NE(byLocation, nullptr);
    // Taken straight after loading, so the comparison at the end also requires a fresh engine to
    // stand on preset 0/0/0.
    const std::vector<float> first = macroValues(*byLocation);
    std::set<std::vector<float>> distinct;
    for (int bank = 0; bank < byLocation->getNbBank(); ++bank)
        for (int sub = 0; sub < byLocation->getNbSubbank(bank); ++sub)
            for (int p = 0; p < byLocation->getNbPreset(bank, sub); ++p)
            {
                // Without this, a macro that a selection failed to write could still hold a
                // plausible value from the preset before.
                for (int macro = 0; macro < CQuenvarInstrument::kNumMacros; ++macro)
                    byLocation->setParameter(macro, 0.123f); // scribbles that a selection replaces
                select(*byLocation, bank, sub, p);
                distinct.insert(macroValues(*byLocation));
            }
    EXPECT_GE(distinct.size(), 4u) << "presets differ in what the macros show";
    select(*byLocation, 0, 0, 0);
    EXPECT_EQ(macroValues(*byLocation), first);

    // A location outside the store changes nothing.
    byLocation->setParameter(1, 0.321f);
    // Preset 99 lies past the end of the sub-bank. The marker value 0.321 must survive, which
    // shows that nothing was loaded in its place.
    select(*byLocation, 0, 0, 99);
    EXPECT_FLOAT_EQ(byLocation->getParameter(1), 0.321f);
}

TEST_P(EngineStore, PresetsCarryTheirOwnTuning)
{
    // Each preset's tuning is what the general tune moves around (instrument 1's
    // slot ignores it, and every preset there sits at the engine's centre).
    auto byLocation = load(true);
    // Instruments of the fixed kind are centred on fixedTuneCentre(), the others on 0.5.
    const float centre = instruments::kInstrumentFacts[id()].tune == instruments::ETune::kAroundFixed
                             ? instruments::fixedTuneCentre()
                             : 0.5f;
    const int tune = instruments::kInstrumentFacts[id()].tuneParameter;
    for (int sub = 0; sub < byLocation->getNbSubbank(0); ++sub)
        for (int p = 0; p < byLocation->getNbPreset(0, sub); ++p)
        {
            byLocation->loadDefaultMapping();
            auto preset = makePreset(id(), 0, sub, p);
            byLocation->setPreset(preset.get());
            // Read before the general tune is written, so this is still the value the preset
            // brought with it.
            const float own = byLocation->getGeneralTune();
            EXPECT_NEAR(own, centre, 0.05f);
            byLocation->setGeneralTune(0.5f);
            // A general tune of 0.5 is neutral and must give back the preset's own value: a preset
            // at 0.52 stays at 0.52. Instrument 1 goes to the fixed centre whatever the preset
            // held.
            const float expected = id() == 1 ? instruments::fixedTuneCentre() : own;
            EXPECT_FLOAT_EQ(byLocation->getGeneralTune(), expected) << tune;
        }
}

TEST_P(EngineStore, AftertouchReachesProgramsOfAftertouchTypes)
{
    // The first preset ignores aftertouch; selected as a "Pad" it is adapted to it,
    // selected as "EFX" it is not.
    const auto pressureChanges = [&](const char* type) {
        auto a = load();
        select(*a, 0, 0, 0, type);
        const SStereo plain = render(*a, 30000, {{0, noteOn(57)}});
        auto b = load();
        select(*b, 0, 0, 0, type);
        // The pressure arrives at the same frame as the note, so the whole render is played under
        // it and differs from the plain one in nothing else.
        const SStereo pressed = render(*b, 30000, {{0, noteOn(57)}, {0, juce::MidiMessage::channelPressureChange(1, 127)}});
        double difference = 0.0, total = 0.0;
        for (std::size_t i = 0; i < plain.left.size(); ++i)
        {
            difference += (plain.left[i] - pressed.left[i]) * (plain.left[i] - pressed.left[i]);
            total += plain.left[i] * plain.left[i];
        }
        // The energy of the difference relative to the plain render. If both renders were silent
        // this would be 0/0, and NaN fails both checks below.
        return difference / total;
    };
    // Exactly zero: the pressure must not alter a single sample.
    EXPECT_EQ(pressureChanges("EFX"), 0.0);
    EXPECT_GT(pressureChanges("Pad"), 0.01);
}

TEST_P(EngineStore, OffersTempoSyncAndKeepsPerformanceValues)
{
    EXPECT_NE(slot->getPerfParCapability(5), 0);
    for (int type = 1; type <= 5; ++type)
    {
        slot->setPerfParValue(type, 1);
        EXPECT_EQ(slot->getPerfParValue(type), 1) << type;
    }
    // Values are passed through as they are, even outside the list; the engine then
    // plays the nearest choice.
    slot->setPerfParValue(3, 99);
    EXPECT_EQ(slot->getPerfParValue(3), 99);
    // Starts at 0, so the check below fails if getPolyphony leaves it unwritten.
    int voices = 0;
    bool unison = true;
    slot->getPolyphony(voices, unison);
    EXPECT_GT(voices, 0);
}

TEST_P(EngineStore, PolyModeAndPolyphonyDecideHowManyNotesSound)
{
    // Type 2 is the poly mode and type 3 the voice count. The words are taken as unsigned because
    // choices() expects them that way.
    const std::uint32_t modes = static_cast<std::uint32_t>(slot->getPerfParCapability(2));
    const std::uint32_t counts = static_cast<std::uint32_t>(slot->getPerfParCapability(3));
    // Two notes a tritone apart, whose first six harmonics all lie apart; how loud
    // each note's strongest harmonic is heard.
    const auto chord = [&](int modeValue, int voicesValue) {
        auto s = load();
        s->setPerfParValue(2, modeValue);
        s->setPerfParValue(3, voicesValue);
        // Chorus and delay are turned off, as their tails would keep a cut note audible in the
        // measured window.
        s->setParameter(9, 0.0f);
        s->setParameter(10, 0.0f);
        // The second note starts at frame 4000, about 91 ms in, and the window opens at 0.35 s. A
        // first note that was cut then has about a quarter of a second to die away.
        const SStereo out = render(*s, static_cast<int>(0.6 * kRate), {{0, noteOn(57)}, {4000, noteOn(63)}});
        const std::vector<double> p = powerSpectrum(slice(out.mono(), 0.35, 0.6));
        const auto strongest = [&](int note) {
            double best = -300.0;
            // Note 57 has partials at 220, 440, 660 Hz and so on, note 63 at about 311, 622, 933
            // Hz. The closest pairs, such as 622 and 660, are still 6% apart. Taking the strongest
            // partial keeps an engine with a weak fundamental from looking silent.
            for (int h = 1; h <= 6; ++h)
                best = std::max(best, partialLevel(p, h * noteFrequency(note), 0.006));
            return best;
        };
        return std::make_pair(strongest(57), strongest(63));
    };
    // An empty mode word means the engine offers no choice, so the values passed to chord are
    // arbitrary and the voice count must be 8 without unison.
    if (modes == 0)
    {
        // Fixed polyphony: both notes sound.
        const auto [low, high] = chord(0, 0);
        EXPECT_GT(low, -20.0);
        EXPECT_GT(high, -20.0);
        int voices = 0;
        bool unison = true;
        slot->getPolyphony(voices, unison);
        EXPECT_EQ(voices, 8);
        EXPECT_FALSE(unison);
        return;
    }
    // The amounts in the mode list are 0 for mono, 1 for unison and 2 for poly. Poly and eight
    // voices are required below, while the other choices are tested only where offered.
    const int mono = positionOf(2, modes, 0);
    const int poly = positionOf(2, modes, 2);
    const int unisonMode = positionOf(2, modes, 1);
    const int eight = positionOf(3, counts, 8);
    const int one = positionOf(3, counts, 1);
    ASSERT_GE(poly, 0);
    ASSERT_GE(eight, 0);

    const auto [polyLow, polyHigh] = chord(poly, eight);
    EXPECT_GT(polyLow, -20.0);
    EXPECT_GT(polyHigh, -20.0);
    if (mono >= 0)
    {
        const auto [monoLow, monoHigh] = chord(mono, eight);
        EXPECT_LT(monoLow, monoHigh - 20.0) << "mono keeps the last note only";
    }
    if (one >= 0)
    {
        const auto [oneLow, oneHigh] = chord(poly, one);
        EXPECT_LT(oneLow, oneHigh - 20.0) << "a single voice is stolen by the second note";
    }
    if (unisonMode >= 0)
    {
        // chord sets up engines of its own, so slot needs the same values for getPolyphony to
        // report them.
        slot->setPerfParValue(2, unisonMode);
        slot->setPerfParValue(3, eight);
        int voices = 0;
        // Starts at the opposite of the expected answer, so an unwritten result fails.
        bool unison = false;
        slot->getPolyphony(voices, unison);
        EXPECT_TRUE(unison);
        EXPECT_EQ(voices, 8);
        const auto [low, high] = chord(unisonMode, eight);
        EXPECT_LT(low, high - 20.0) << "unison stacks the voices on the last note";
    }
}

TEST_P(EngineStore, BendRangeFollowsTheRangeChoice)
{
    const std::uint32_t word = static_cast<std::uint32_t>(instruments::kInstrumentFacts[id()].capabilities[0]);
    const int twelve = positionOf(1, word, 12);
    ASSERT_GE(twelve, 0);
    const auto bent = [&](int value, float wheel) {
        auto s = load();
        s->setPerfParValue(1, value);
        s->setParameter(16, wheel);
        const SStereo out = render(*s, static_cast<int>(0.6 * kRate), {{0, noteOn(57)}});
        // Searches a wide band instead of near the note, because a bend of twelve semitones takes
        // 220 Hz anywhere from 110 to 440 Hz.
        return fundamental(slice(out.mono(), 0.35, 0.6), 50.0, 1000.0) / noteFrequency(57);
    };
    EXPECT_NEAR(bent(twelve, 1.0f), 2.0, 0.01);
    // The tolerance is a quarter of the one above because the expected ratio is a quarter as
    // large, so both allow 0.5%.
    EXPECT_NEAR(bent(twelve, 0.0f), 0.5, 0.0025);
    const int linear = positionOf(1, word, perfparam::kLinearRange);
    if (linear >= 0)
    {
        // The linear law moves the frequency in proportion to the wheel.
        EXPECT_NEAR(bent(linear, 1.0f), 1.122462, 0.006);
        // This is the case that tells the two laws apart. Linear gives 0.8775, while two semitones
        // down on the exponential law would be 0.8909, outside the tolerance. Upwards both end at
        // 1.1225.
        EXPECT_NEAR(bent(linear, 0.0f), 1.0 - 0.122462, 0.006);
        EXPECT_NEAR(bent(linear, 0.75f), 1.0 + 0.5 * 0.122462, 0.006);
    }
    const int zero = positionOf(1, word, 0);
    if (zero >= 0)
    {
        EXPECT_NEAR(bent(zero, 1.0f), 1.0, 0.005);
    }
}

TEST_P(EngineStore, StepSizeAndTempoSyncShapeTheModulation)
{
    const standin::SInstrumentTable* table = standin::instrumentTable(id());
    ASSERT_NE(table, nullptr);
    // Engine parameter indexes found by role in the engine's table. They stay at -1 when the
    // engine has no such parameter, and play then leaves that part alone.
    int seqDepth = -1, lfoAmount = -1;
    for (int p = 0; p < table->numParams; ++p)
    {
        if (table->params[p].role == standin::ERole::kSeqDepth)
            seqDepth = table->params[p].index;
        if (table->params[p].role == standin::ERole::kLfoAmount || table->params[p].role == standin::ERole::kLfoCombined)
            lfoAmount = table->params[p].index;
    }
    const auto play = [&](int step, int sync, double tempo, float seq) {
        auto s = load();
        s->setPerfParValue(4, step);
        s->setPerfParValue(5, sync);
        if (seqDepth >= 0)
        {
            // Macros 5 and 6 are borrowed to reach the sequencer depth and the LFO amount. The
            // engine is loaded for this render only, so the changed mapping goes no further.
            s->associateParameter(5, seqDepth);
            s->setParameter(5, seq);
        }
        if (lfoAmount >= 0)
        {
            s->associateParameter(6, lfoAmount);
            s->setParameter(6, 0.8f);
            s->setParameter(3, 0.9f); // LFO Rate: the fastest synchronised division
        }
        // The tempo is static and shared by all slots. It is set before rendering and put back to
        // 120 afterwards, so that later renders and tests do not inherit it.
        CQuenvarInstrument::setEstimatedTempo(tempo);
        const SStereo out = render(*s, static_cast<int>(0.7 * kRate), {{0, noteOn(57)}});
        CQuenvarInstrument::setEstimatedTempo(120.0);
        return out.left;
    };
    // Any differing sample counts. This works because equal settings on fresh engines give
    // identical renders.
    const auto differs = [](const std::vector<float>& a, const std::vector<float>& b) { return a != b; };

    if (slot->getPerfParCapability(4) != 0)
    {
        ASSERT_GE(seqDepth, 0);
        // With the sequencer running, the step size and the tempo change the sound;
        // with it at rest neither does (sync off).
        EXPECT_TRUE(differs(play(0, 0, 120.0, 1.0f), play(3, 0, 120.0, 1.0f)));
        EXPECT_TRUE(differs(play(0, 0, 120.0, 1.0f), play(0, 0, 90.0, 1.0f)));
        // Step size and tempo change together here, yet at zero depth with sync off the output
        // must stay identical.
        EXPECT_FALSE(differs(play(0, 0, 120.0, 0.0f), play(3, 0, 90.0, 0.0f)));
    }
    if (lfoAmount >= 0)
    {
        // A synchronised LFO follows the host tempo, a free one does not.
        EXPECT_TRUE(differs(play(0, 1, 120.0, 0.0f), play(0, 1, 90.0, 0.0f)));
        EXPECT_FALSE(differs(play(0, 0, 120.0, 0.0f), play(0, 0, 90.0, 0.0f)));
    }
}

INSTANTIATE_TEST_SUITE_P(StandIn, EngineStore, testing::ValuesIn(instruments()), instrumentName);

// ---------------------------------------------------------------------------------
// Instrument 6: selection by uid and the forced switches.

class ZorvaneStore : public testing::Test
{
protected:
    void SetUp() override { installEngine(folders, "zorvane.plugin"); }

    // As a fixture member this outlives the slots created inside the test bodies, so the installed
    // bundle is still there when they close their engines.
    testing_support::TempFolders folders;
};

TEST_F(ZorvaneStore, SelectsPresetsByUid)
{
    const standin::SInstrumentTable* table = standin::instrumentTable(6);
    ASSERT_NE(table, nullptr);
    // The two slot types differ in how they choose a preset: CZorvaneEx goes by the uid, the plain
    // proxy by bank, sub-bank and index.
    CZorvaneEx byUid;
    CPluginProxy<6> byLocation;
    ASSERT_EQ(byUid.loadPlugin(), 0);
    ASSERT_EQ(byLocation.loadPlugin(), 0);

    std::set<std::string> uids;
    // The table is one flat list, so a preset's index is found by counting entries per sub-bank.
    // The slot is bank * 2 + subBank, so bank 1, sub-bank 0 counts in slot 2. Four counters
    // suffice only for two banks of up to two sub-banks.
    std::vector<int> next(4, 0);
    for (int p = 0; p < table->numPresets; ++p)
    {
        const standin::SPreset& entry = table->presets[p];
        ASSERT_EQ(std::string(entry.uid).rfind("U_", 0), 0u) << entry.uid;
        uids.insert(entry.uid);
        const int index = next[static_cast<std::size_t>(entry.bank * 2 + entry.subBank)]++;
        EXPECT_EQ(byLocation.getPresetName(entry.bank, entry.subBank, index), entry.name);

        // The uid the player passes (the preset's "idj"), against the location.
        auto withUid = makePreset(6, 0, 0, 0, "EFX", entry.uid);
        byUid.setPreset(withUid.get());
        auto atLocation = makePreset(6, entry.bank, entry.subBank, index, "EFX");
        byLocation.setPreset(atLocation.get());
        EXPECT_EQ(macroValues(byUid), macroValues(byLocation)) << entry.uid;
    }
    EXPECT_EQ(static_cast<int>(uids.size()), table->numPresets) << "uids are distinct";

    // An unknown uid changes nothing.
    byUid.setParameter(1, 0.321f);
    auto unknown = makePreset(6, 0, 0, 0, "EFX", "U_1");
    byUid.setPreset(unknown.get());
    EXPECT_FLOAT_EQ(byUid.getParameter(1), 0.321f);
}

TEST_F(ZorvaneStore, ForcedSwitchesEnableTheWheelsAndVelocity)
{
    // Until the slot forces them, the engine's four switches are off: the pitch wheel
    // does not bend and velocity does not change the level.
    const auto play = [&](bool force, int velocity, float wheel, std::vector<float>* switches) {
        CZorvaneEx slot;
        EXPECT_EQ(slot.loadPlugin(), 0);
        slot.setSampleRate(static_cast<float>(kRate));
        auto preset = makePreset(6, 0, 0, 0, "EFX", "U_1104537600000");
        slot.setPreset(preset.get());
        // Forcing follows the preset, since a selection replaces the parameter values.
        if (force)
            slot.forceParameters();
        slot.setGeneralTune(0.5f);
        if (switches != nullptr)
            for (const int index : {212, 223, 992, 1007})
            {
                // Reads each switch through macro 5, which stays mapped to the last one. The
                // renders made on this path are thrown away, so the changed mapping affects no
                // measurement.
                slot.associateParameter(5, index);
                switches->push_back(slot.getParameter(5));
            }
        slot.setParameter(16, wheel);
        return render(slot, static_cast<int>(0.6 * kRate), {{0, noteOn(57, velocity)}}).mono();
    };
    std::vector<float> before, after;
    play(false, 100, 0.5f, &before);
    play(true, 100, 0.5f, &after);
    EXPECT_EQ(before, std::vector<float>(4, 0.0f));
    EXPECT_EQ(after, std::vector<float>(4, 1.0f));

    // The band from 150 to 400 Hz holds both possible answers, 220 Hz unbent and about 247 Hz
    // bent, so the search does not favour either.
    const double unbent = fundamental(slice(play(false, 100, 1.0f, nullptr), 0.35, 0.6), 150.0, 400.0);
    const double bent = fundamental(slice(play(true, 100, 1.0f, nullptr), 0.35, 0.6), 150.0, 400.0);
    EXPECT_NEAR(unbent / noteFrequency(57), 1.0, 0.005);
    EXPECT_NEAR(bent / noteFrequency(57), std::pow(2.0, 2.0 / 12.0), 0.005);

    const double softOff = rms(slice(play(false, 20, 0.5f, nullptr), 0.3, 0.5));
    const double loudOff = rms(slice(play(false, 127, 0.5f, nullptr), 0.3, 0.5));
    const double softOn = rms(slice(play(true, 20, 0.5f, nullptr), 0.3, 0.5));
    const double loudOn = rms(slice(play(true, 127, 0.5f, nullptr), 0.3, 0.5));
    // With the switches off, velocities 20 and 127 must sound equally loud to within 1%. Forced
    // on, the soft note must drop below 0.8 of the loud one.
    EXPECT_NEAR(softOff / loudOff, 1.0, 0.01);
    EXPECT_LT(softOn / loudOn, 0.8);
}

} // namespace
} // namespace engines_test
