// Each stand-in engine, loaded through the real loader into its slot, plays notes in
// tune, follows the general tune and its default mapping, and sounds like itself.
#include "EngineFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

namespace engines_test {
namespace {

// Plays short notes through one engine and measures the sound: pitch with fundamentalNear,
// loudness with rms, brightness with centroid. Most tests go through playFresh, which loads a new
// engine for each render, so two renders can differ only by the note, timing and macros passed in.
// A few render from the fixture's slot instead and carry its state along, so they have to silence
// or set it themselves. The macro test caches its unchanged renders in mReferences and compares
// the changed ones against them. The last test leaves the fixture and compares the engines with
// each other.
class EngineSound : public CEngineTest
{
protected:
    // One note held for `seconds`, from a freshly loaded engine so that every render
    // starts from the same state.
    SStereo playFresh(int note, double seconds, double releaseAt = -1.0,
                      const std::vector<std::pair<int, float>>& macros = {})
    {
        auto s = load();
        // A failed load yields an empty pair, so the checks that follow measure no samples instead
        // of dereferencing null.
        if (s == nullptr)
            return {};
        // Macros are applied in list order before the first frame, so the whole note is played
        // with them and a later entry for the same macro wins.
        for (const auto& [macro, value] : macros)
            s->setParameter(macro, value);
        std::vector<SMidiAt> midi = {{0, noteOn(note)}};
        // A negative releaseAt leaves the key held to the end. Otherwise it becomes a frame
        // number: 0.3 s at 44.1 kHz is frame 13230.
        if (releaseAt >= 0.0)
            midi.push_back({static_cast<int>(releaseAt * kRate), noteOff(note)});
        return render(*s, static_cast<int>(seconds * kRate), midi);
    }

    // The note of EveryMappedMacroChangesTheSound with only `context` set, rendered once.
    const SStereo& reference(const std::vector<std::pair<int, float>>& context)
    {
        auto found = mReferences.find(context);
        if (found == mReferences.end())
            found = mReferences.emplace(context, playFresh(57, 0.7, 0.35, context)).first;
        // The reference handed out stays valid while more contexts are added, because std::map
        // does not move its elements on insertion.
        return found->second;
    }

private:
    // Keyed by the whole macro list, so macros that need no context share the render under the
    // empty key. GoogleTest builds a new fixture for each test and engine, so no render carries
    // over to another engine.
    std::map<std::vector<std::pair<int, float>>, SStereo> mReferences;
};

TEST_P(EngineSound, PlaysNotesInTune)
{
    for (const int note : {45, 62, 76})
    {
        const SStereo out = playFresh(note, 0.7);
        const std::vector<float> steady = slice(out.mono(), 0.4, 0.7);
        // The channels are checked apart, since the mono mix would hide one silent side.
        EXPECT_GT(rms(slice(out.left, 0.4, 0.7)), 0.01) << "note " << note;
        EXPECT_GT(rms(slice(out.right, 0.4, 0.7)), 0.01) << "note " << note;
        const double f0 = fundamentalNear(steady, noteFrequency(note));
        // A ratio within 0.005 of 1 is a pitch error of under 9 cents.
        EXPECT_NEAR(f0 / noteFrequency(note), 1.0, 0.005) << "note " << note << " measured " << f0 << " Hz";
    }
}

TEST_P(EngineSound, GeneralTuneMovesTheNoteByUpToASemitone)
{
    const double reference = fundamentalNear(slice(playFresh(57, 0.6).mono(), 0.35, 0.6), noteFrequency(57));
    // The reference is a divisor below, so the test stops here if no pitch was found.
    ASSERT_GT(reference, 0.0);
    for (const float tune : {0.0f, 0.25f, 1.0f})
    {
        slot->setGeneralTune(tune);
        const SStereo out = render(*slot, static_cast<int>(0.6 * kRate), {{0, noteOn(57)}});
        const double f0 = fundamentalNear(slice(out.mono(), 0.35, 0.6), noteFrequency(57));
        // The tune spans two semitones centred on 0.5: 0 gives 2^(-1/12), about 0.944, 0.25 gives
        // about 0.972 and 1 gives about 1.059. The reference render therefore has to sit at the
        // centre.
        const double expected = std::pow(2.0, (tune - 0.5) * 2.0 / 12.0);
        EXPECT_NEAR(f0 / reference, expected, 0.003) << "general tune " << tune;
        // The same slot plays the next tune and its note was never released, so it is cut here.
        // Otherwise the old pitch would sound under the new one.
        render(*slot, 64, {{0, juce::MidiMessage::allSoundOff(1)}});
    }
}

TEST_P(EngineSound, EveryMappedMacroChangesTheSound)
{
    // Some macros act through others, which both renders then share: LFO Rate needs
    // an LFO depth, LFO Amnt a lively rate, Decay a sustain below the peak.
    const auto mappedApart = [&](int macro, int other) {
        // The helper macro must drive an engine parameter of its own. If both macros led to the
        // same one, setting the helper would touch the very value under test.
        return slot->getMapping(other) >= 0 && slot->getMapping(other) != slot->getMapping(macro);
    };
    for (int macro = 0; macro < CQuenvarInstrument::kNumMacros; ++macro)
    {
        if (slot->getMapping(macro) < 0)
            continue;
        std::vector<std::pair<int, float>> context;
        if (macro == 3 && mappedApart(3, 4))
            context.push_back({4, 0.7f});
        if (macro == 4 && mappedApart(4, 3))
            context.push_back({3, 0.8f});
        if (macro == 12 && mappedApart(12, 13))
            context.push_back({13, 0.2f});
        const float current = slot->getParameter(macro);
        std::vector<std::pair<int, float>> changed = context;
        // Moves the macro to the far side of where it stands: 0.3 goes to 0.95 and 0.5 goes to
        // 0.05, so the step is at least 0.45. It is appended after the context, which both renders
        // share.
        changed.push_back({macro, current < 0.5f ? 0.95f : 0.05f});

        const SStereo& a = reference(context);
        const SStereo b = playFresh(57, 0.7, 0.35, changed);
        double difference = 0.0, total = 0.0;
        for (std::size_t i = 0; i < a.left.size(); ++i)
        {
            const double d = a.left[i] - b.left[i];
            difference += d * d;
            total += static_cast<double>(a.left[i]) * a.left[i];
        }
        // The energy of the difference must exceed 1% of the reference's energy, which is a tenth
        // of its amplitude. The floor of 1e-12 avoids dividing by zero if the reference is silent.
        EXPECT_GT(difference / std::max(total, 1e-12), 0.01)
            << "macro " << macro << " (engine parameter " << slot->getMapping(macro) << ")";
    }
}

TEST_P(EngineSound, RendersAreRepeatable)
{
    const SStereo a = playFresh(60, 0.5, 0.3);
    const SStereo b = playFresh(60, 0.5, 0.3);
    // Sample-exact equality, not closeness. The other comparisons between fresh renders rely on
    // it, because any random start state would show up as a difference.
    EXPECT_EQ(a.left, b.left);
    EXPECT_EQ(a.right, b.right);
}

TEST_P(EngineSound, LevelCutoffAttackAndReleaseActAsNamed)
{
    // Level: a louder setting is louder.
    const double quiet = rms(slice(playFresh(57, 0.5, -1.0, {{0, 0.3f}}).mono(), 0.3, 0.5));
    const double loud = rms(slice(playFresh(57, 0.5, -1.0, {{0, 0.9f}}).mono(), 0.3, 0.5));
    EXPECT_GT(loud, 3.0 * quiet);

    // Cutoff: the spectral balance moves (up for a low-pass, at least clearly for others).
    if (slot->getMapping(1) >= 0)
    {
        const double dark = centroid(slice(playFresh(45, 0.6, -1.0, {{1, 0.15f}}).mono(), 0.35, 0.6));
        const double bright = centroid(slice(playFresh(45, 0.6, -1.0, {{1, 0.95f}}).mono(), 0.35, 0.6));
        // The logarithm's absolute value accepts a move in either direction: a centroid of 1000 Hz
        // has to go above 1300 Hz or below about 769 Hz.
        EXPECT_GT(std::fabs(std::log(bright / dark)), std::log(1.3)) << dark << " Hz against " << bright << " Hz";
    }

    // Attack: a slow attack leaves the first 40 ms much quieter.
    if (slot->getMapping(11) >= 0)
    {
        const double fast = rms(slice(playFresh(57, 0.1, -1.0, {{11, 0.0f}}).mono(), 0.0, 0.04));
        const double slow = rms(slice(playFresh(57, 0.1, -1.0, {{11, 0.8f}}).mono(), 0.0, 0.04));
        EXPECT_LT(slow, 0.3 * fast);
    }

    // Release: a long release still sounds 300 ms after the key, a short one has died.
    if (slot->getMapping(14) >= 0)
    {
        const auto tail = [&](float release) {
            // The key goes up at 0.3 s and the window covers 250 to 350 ms after that. Macros 10
            // and 9, delay and chorus, are at zero so that their tails are not taken for the
            // release.
            return rms(slice(playFresh(57, 0.65, 0.3, {{14, release}, {10, 0.0f}, {9, 0.0f}}).mono(), 0.55, 0.65));
        };
        // The small constant matters when the short release is fully silent: the long one must
        // then still be above 1e-6, not just above zero.
        EXPECT_GT(tail(0.85f), 10.0 * tail(0.05f) + 1e-6);
    }
}

TEST_P(EngineSound, PitchWheelBendsByTheRange)
{
    // Every instrument starts with a bend range of two semitones.
    const double f = noteFrequency(57);
    const double centre = fundamentalNear(slice(playFresh(57, 0.6).mono(), 0.35, 0.6), f);
    // The search starts near the expected pitch, two semitones being a factor of about 1.122.
    const double up = fundamentalNear(slice(playFresh(57, 0.6, -1.0, {{16, 1.0f}}).mono(), 0.35, 0.6), f * 1.12);
    const double down = fundamentalNear(slice(playFresh(57, 0.6, -1.0, {{16, 0.0f}}).mono(), 0.35, 0.6), f / 1.12);
    ASSERT_GT(centre, 0.0);
    EXPECT_NEAR(up / centre, std::pow(2.0, 2.0 / 12.0), 0.004);
    EXPECT_NEAR(down / centre, std::pow(2.0, -2.0 / 12.0), 0.004);
}

TEST_P(EngineSound, MidiPitchBendMovesTheWheel)
{
    // 16383 is the top of the 14-bit wheel range. It shares frame 0 with the note but comes first,
    // so the note starts already bent.
    std::vector<SMidiAt> midi = {{0, juce::MidiMessage::pitchWheel(1, 16383)}, {0, noteOn(57)}};
    const SStereo out = render(*slot, static_cast<int>(0.6 * kRate), midi);
    EXPECT_FLOAT_EQ(slot->getParameter(16), 1.0f);
    const double f0 = fundamentalNear(slice(out.mono(), 0.35, 0.6), noteFrequency(59));
    EXPECT_NEAR(f0 / noteFrequency(57), std::pow(2.0, 2.0 / 12.0), 0.005);
}

TEST_P(EngineSound, ModWheelAddsVibrato)
{
    const auto spread = [&](float wheel) {
        // Windows of 23 ms over 0.37 s: two periods of the 5.5 Hz vibrato.
        const std::vector<float> x = slice(playFresh(57, 0.75, -1.0, {{15, wheel}}).mono(), 0.38, 0.75);
        std::vector<double> f;
        for (std::size_t start = 0; start + 2048 <= x.size(); start += 1024)
            f.push_back(fundamentalNear(std::vector<float>(x.begin() + static_cast<long>(start),
                                                           x.begin() + static_cast<long>(start + 2048)),
                                        noteFrequency(57)));
        // The result is the highest pitch over the lowest, 1.0 for a steady note. The 0.37 s slice
        // holds many windows, so the list is not empty when the iterators are dereferenced.
        const auto [low, high] = std::minmax_element(f.begin(), f.end());
        return *high / *low;
    };
    const double still = spread(0.0f);
    EXPECT_LT(still, 1.01);
    // The wheel has to widen the spread beyond what the engine already shows at rest, so a slight
    // natural drift does not count as vibrato.
    EXPECT_GT(spread(1.0f), still + 0.01);
}

INSTANTIATE_TEST_SUITE_P(StandIn, EngineSound, testing::ValuesIn(instruments()), instrumentName);

// ---------------------------------------------------------------------------------

TEST(StandInEngines, SoundDifferentFromEachOther)
{
    std::map<int, std::vector<float>> sounds;
    for (const SInstrument& instrument : instruments())
    {
        // New folders for each round, so only the bundle under test is installed when its slot
        // loads.
        testing_support::TempFolders folders;
        installEngine(folders, instrument.bundle);
        auto slot = makeSlot(instrument.id);
        ASSERT_EQ(slot->loadPlugin(), 0) << instrument.bundle;
        slot->setSampleRate(static_cast<float>(kRate));
        // Instrument 6 is given its preset by uid, the others by location 0/0/0.
        auto preset = makePreset(instrument.id, 0, 0, 0, "EFX", instrument.id == 6 ? "U_1104537600000" : "");
        slot->setPreset(preset.get());
        slot->forceParameters();
        slot->setGeneralTune(0.5f);
        const SStereo out = render(*slot, static_cast<int>(0.8 * kRate), {{0, noteOn(57)}});
        sounds[instrument.id] = slice(out.mono(), 0.2, 0.8);
        ASSERT_GT(rms(sounds[instrument.id]), 0.01) << instrument.bundle;
    }
    // Each pair is compared once, as the inner loop starts just after the outer one.
    for (auto a = sounds.begin(); a != sounds.end(); ++a)
        for (auto b = std::next(a); b != sounds.end(); ++b)
        {
            const double distance = spectralDistance(a->second, b->second);
            EXPECT_GT(distance, 8.0) << "instruments " << a->first << " and " << b->first;
        }
}

} // namespace
} // namespace engines_test
