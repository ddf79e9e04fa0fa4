// End to end: each built-in instrument's slot chooses a preset from its own bank
// store in a temporary folder, as a preset switch does, and plays a note from the
// block's MIDI; the audio comes out at the note's pitch.
#include "Lumvane/instruments/HalcynEx.h"
#include "Lumvane/instruments/VantorEx.h"
#include "Lumvane/presets/CQPreset.h"

#include "QuenvarLibAudio/Commun/AnalyseSignal.h"
#include "common/TempFolders.h"
#include "common/juce/JuceTestEnvironment.h"
#include "common/juce/PresetXml.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr double kRate = 44100.0;

class CBlockMidi final : public IInstrumentMidi
{
public:
    const juce::MidiBuffer& getInstrumentMidi() override { return buffer; }
    void processControlEvent(juce::MidiMessage&) override {}
    juce::MidiBuffer buffer;
};

std::unique_ptr<CQPreset> makePreset(int instrument, int bank, int subBank, int index)
{
    return std::make_unique<CQPreset>(testing_support::presetXml(instrument, bank, subBank, index, "Lead"), false);
}

struct PlayCase
{
    const char* name;
    std::function<std::unique_ptr<CQuenvarInstrument>()> make;
    int id;
    const char* folder;
    const char* mode;  // SYNTH_MODE of the preset
    int note;
};

void PrintTo(const PlayCase& c, std::ostream* os)
{
    *os << c.name;
}

class BuiltInPlay : public testing::TestWithParam<PlayCase>
{
protected:
    // One bank with one sub-bank holding a preset "Other" that dies away at once
    // and, second, the preset played, a plain sustained tone.
    void writeStore(const PlayCase& c)
    {
        const std::string save = std::string("data/Quenvar/Brimvale/") + c.folder + "/save/P0";
        folders.writeFile(save + "/NomPreset", "Tests");
        folders.writeFile(save + "/B0/NomBanque", "Leads");
        folders.writeFile(save + "/B0/I0/NomInstrument", "Other");
        folders.writeFile(save + "/B0/I0/Parametres", header("Other") + "SUSTAIN_ENV_VCA 0.000000e+00\nDECAY_ENV_VCA 0.000000e+00\n");
        folders.writeFile(save + "/B0/I1/NomInstrument", "Tone");
        folders.writeFile(save + "/B0/I1/Parametres",
                          header("Tone") + "SYNTH_MODE " + c.mode + "\nMODE_JEUX 0.000000e+00\nNBR_VOICES 7.000000e+00\n"
                                           "ATTACK_ENV_VCA 0.000000e+00\nSUSTAIN_ENV_VCA 1.000000e+00\n");
    }

    static std::string header(const std::string& preset)
    {
        return "Nom du fichier      : Tests\nNom de la banque    : Leads\nNom de l'instrument : " + preset + "\n";
    }

    testing_support::TempFolders folders;
};

TEST_P(BuiltInPlay, PlaysAPresetOfItsStoreAtTheNotesPitch)
{
    const PlayCase& c = GetParam();
    writeStore(c);
    std::unique_ptr<CQuenvarInstrument> slot = c.make();
    ASSERT_EQ(slot->loadPlugin(), 0);
    slot->setSampleRate(static_cast<float>(kRate));
    ASSERT_EQ(slot->getNbBank(), 1);
    ASSERT_EQ(slot->getPresetName(0, 0, 1), "Tone");

    // A preset switch, as the player makes it.
    auto preset = makePreset(c.id, 0, 0, 1);
    slot->loadDefaultMapping();
    slot->setPreset(preset.get());
    slot->forceParameters();
    slot->setGeneralTune(0.5f);
    testing_support::deliverPendingMessages();

    CBlockMidi midi;
    midi.buffer.addEvent(juce::MidiMessage::noteOn(1, c.note, static_cast<juce::uint8>(100)), 5);
    const int blockSize = 512;
    const int blocks = static_cast<int>(kRate * 0.6) / blockSize;
    std::vector<float> left;
    juce::AudioSampleBuffer output(2, blockSize);
    for (int b = 0; b < blocks; ++b)
    {
        slot->processBlock(juce::AudioSampleBuffer(), output, false, midi);
        midi.buffer.clear();
        left.insert(left.end(), output.getReadPointer(0), output.getReadPointer(0) + blockSize);
    }

    // The last 0.3 s: sounding, and at the note's pitch within 1 % (the general tune
    // at its centre is a few cents flat).
    const std::vector<float> tail(left.end() - static_cast<long>(kRate * 0.3), left.end());
    double energy = 0.0;
    for (const float x : tail)
    {
        ASSERT_TRUE(std::isfinite(x));
        energy += static_cast<double>(x) * x;
    }
    const double rms = std::sqrt(energy / static_cast<double>(tail.size()));
    ASSERT_GT(rms, 1e-3) << c.name << " is silent";

    const double frequency = 440.0 * std::pow(2.0, (c.note - 69) / 12.0);
    const double expectedPeriod = kRate / frequency;
    const double measured = analyse::FrequenceParAutocorrelation(tail, kRate, static_cast<int>(expectedPeriod * 0.6),
                                                                 static_cast<int>(expectedPeriod * 1.6));
    EXPECT_NEAR(measured, frequency, frequency * 0.01) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    EachBuiltInInstrument, BuiltInPlay,
    testing::Values(PlayCase{"PELLIX", [] { return std::unique_ptr<CQuenvarInstrument>(new CHalcynEx()); }, 5,
                             "Halcyn", "0.000000e+00", 69},
                    PlayCase{"VANTOR", [] { return std::unique_ptr<CQuenvarInstrument>(new CVantorEx()); }, 4,
                             "Vantor", "0.000000e+00", 57}),
    [](const testing::TestParamInfo<PlayCase>& info) { return std::string(info.param.name); });

} // namespace
