// Driving a stand-in engine through its instrument slot: installing the bundle into
// a test's temporary product folder, selecting presets, playing MIDI and measuring
// what comes out.
#pragma once

#include "bundles/BundleFolder.h"
#include "common/TempFolders.h"
#include "common/juce/PresetXml.h"

#include "Lumvane/instruments/PluginProxy.h"
#include "Lumvane/instruments/ZorvaneEx.h"
#include "Lumvane/presets/CQPreset.h"
#include "QuenvarLibAudio/Commun/AnalyseSignal.h"
#include "platform/engines/StandInTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace engines_test {

constexpr double kRate = 44100.0;

struct SInstrument
{
    int id;
    const char* bundle;
    const char* name; // for test names
};

inline void PrintTo(const SInstrument& instrument, std::ostream* os)
{
    *os << instrument.name;
}

inline const std::vector<SInstrument>& instruments()
{
    static const std::vector<SInstrument> list = {
        {0, "ambrel.plugin", "Ambrel"},   {1, "Cindral.plugin", "Cindral"}, {2, "seltane.plugin", "Seltane"},
        {3, "dastrel.plugin", "Dastrel"}, {6, "zorvane.plugin", "Zorvane"},
    };
    return list;
}

inline std::string instrumentName(const testing::TestParamInfo<SInstrument>& info)
{
    return info.param.name;
}

// The slot class the player uses for instrument `id`; with `byLocation` instrument 6
// gets the template class, which selects presets by location.
inline std::unique_ptr<CQuenvarInstrument> makeSlot(int id, bool byLocation = false)
{
    switch (id)
    {
    case 0: return std::make_unique<CPluginProxy<0>>();
    case 1: return std::make_unique<CPluginProxy<1>>();
    case 2: return std::make_unique<CPluginProxy<2>>();
    case 3: return std::make_unique<CPluginProxy<3>>();
    case 6:
        if (byLocation)
            return std::make_unique<CPluginProxy<6>>();
        return std::make_unique<CZorvaneEx>();
    default: return nullptr;
    }
}

// Copies the built bundle into the test's product folder under its own name.
inline void installEngine(const testing_support::TempFolders& folders, const char* bundle)
{
    testing_support::installBundle(folders, std::string(ENGINES_DIR) + "/" + bundle, bundle);
}

// A player preset of instrument `id` at a location of its engine's store.
inline std::unique_ptr<CQPreset> makePreset(int id, int bank, int subBank, int index, const char* type = "",
                                            const char* idj = "")
{
    return std::make_unique<CQPreset>(testing_support::presetXml(id, bank, subBank, index, type, idj), true);
}

// A front end that hands the slot one block of MIDI and keeps what comes back.
class CFrontEnd final : public IInstrumentMidi
{
public:
    const juce::MidiBuffer& getInstrumentMidi() override { return buffer; }
    void processControlEvent(juce::MidiMessage&) override { ++controllersBack; }

    juce::MidiBuffer buffer;
    int controllersBack = 0;
};

struct SStereo
{
    std::vector<float> left, right;

    std::vector<float> mono() const
    {
        std::vector<float> m(left.size());
        for (std::size_t i = 0; i < m.size(); ++i)
            m[i] = 0.5f * (left[i] + right[i]);
        return m;
    }
};

// A MIDI message at a frame of the rendered stream.
struct SMidiAt
{
    int frame;
    juce::MidiMessage message;
};

// Renders `frames` frames in blocks of `block`, with `midi` delivered in the blocks
// they fall into.
inline SStereo render(CQuenvarInstrument& slot, int frames, const std::vector<SMidiAt>& midi = {}, int block = 512)
{
    SStereo out;
    out.left.reserve(static_cast<std::size_t>(frames));
    out.right.reserve(static_cast<std::size_t>(frames));
    CFrontEnd frontEnd;
    juce::AudioSampleBuffer buffer(2, block);
    for (int start = 0; start < frames; start += block)
    {
        const int n = std::min(block, frames - start);
        if (buffer.getNumSamples() != n)
            buffer.setSize(2, n);
        frontEnd.buffer.clear();
        for (const SMidiAt& m : midi)
            if (m.frame >= start && m.frame < start + n)
                frontEnd.buffer.addEvent(m.message, m.frame - start);
        slot.processBlock(juce::AudioSampleBuffer(), buffer, false, frontEnd);
        out.left.insert(out.left.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + n);
        out.right.insert(out.right.end(), buffer.getReadPointer(1), buffer.getReadPointer(1) + n);
    }
    return out;
}

inline juce::MidiMessage noteOn(int note, int velocity = 100)
{
    return juce::MidiMessage::noteOn(1, note, static_cast<juce::uint8>(velocity));
}

inline juce::MidiMessage noteOff(int note)
{
    return juce::MidiMessage::noteOff(1, note);
}

inline std::vector<float> slice(const std::vector<float>& x, double fromSeconds, double toSeconds)
{
    const auto from = static_cast<std::size_t>(fromSeconds * kRate);
    const auto to = std::min(x.size(), static_cast<std::size_t>(toSeconds * kRate));
    return from < to ? std::vector<float>(x.begin() + static_cast<long>(from), x.begin() + static_cast<long>(to))
                     : std::vector<float>();
}

// 0 for an empty slice.
inline double rms(const std::vector<float>& x)
{
    return x.empty() ? 0.0 : analyse::Efficace(x);
}

// Fundamental frequency by the cumulative mean normalised difference (YIN), with a
// parabolic refinement of the period; 0 when nothing periodic is found.
inline double fundamental(const std::vector<float>& x, double fmin = 40.0, double fmax = 2500.0)
{
    const int n = static_cast<int>(x.size());
    const int window = std::min(n / 2, 8192);
    const int tauMax = std::min(window - 2, static_cast<int>(kRate / fmin));
    const int tauMin = std::max(2, static_cast<int>(kRate / fmax));
    if (tauMax <= tauMin)
        return 0.0;
    std::vector<double> d(static_cast<std::size_t>(tauMax + 2), 0.0);
    for (int tau = 1; tau <= tauMax + 1; ++tau)
    {
        double sum = 0.0;
        for (int j = 0; j < window; ++j)
        {
            const double diff = static_cast<double>(x[static_cast<std::size_t>(j)]) - x[static_cast<std::size_t>(j + tau)];
            sum += diff * diff;
        }
        d[static_cast<std::size_t>(tau)] = sum;
    }
    std::vector<double> cmnd(d.size(), 1.0);
    double running = 0.0;
    for (int tau = 1; tau <= tauMax + 1; ++tau)
    {
        running += d[static_cast<std::size_t>(tau)];
        cmnd[static_cast<std::size_t>(tau)] = running > 0.0 ? d[static_cast<std::size_t>(tau)] * tau / running : 1.0;
    }
    // The first dip below the threshold, else the deepest one.
    int best = -1;
    for (int tau = tauMin; tau <= tauMax; ++tau)
        if (cmnd[static_cast<std::size_t>(tau)] < 0.1)
        {
            while (tau + 1 <= tauMax && cmnd[static_cast<std::size_t>(tau + 1)] < cmnd[static_cast<std::size_t>(tau)])
                ++tau;
            best = tau;
            break;
        }
    if (best < 0)
    {
        best = tauMin;
        for (int tau = tauMin; tau <= tauMax; ++tau)
            if (cmnd[static_cast<std::size_t>(tau)] < cmnd[static_cast<std::size_t>(best)])
                best = tau;
        if (cmnd[static_cast<std::size_t>(best)] > 0.5)
            return 0.0;
        best = std::max(best, tauMin + 1);
    }
    // The raw difference locates the minimum without the normalisation's tilt.
    while (best > tauMin && d[static_cast<std::size_t>(best - 1)] < d[static_cast<std::size_t>(best)])
        --best;
    while (best < tauMax && d[static_cast<std::size_t>(best + 1)] < d[static_cast<std::size_t>(best)])
        ++best;
    const double a = d[static_cast<std::size_t>(best - 1)];
    const double b = d[static_cast<std::size_t>(best)];
    const double c = d[static_cast<std::size_t>(best + 1)];
    const double denominator = a - 2.0 * b + c;
    const double shift = std::fabs(denominator) > 1e-12 ? 0.5 * (a - c) / denominator : 0.0;
    return kRate / (best + std::clamp(shift, -0.5, 0.5));
}

inline double noteFrequency(int note)
{
    return 440.0 * std::pow(2.0, (note - 69) / 12.0);
}

// The fundamental looked for within a factor of 1.6 of `expected` (an octave off
// finds nothing there).
inline double fundamentalNear(const std::vector<float>& x, double expected)
{
    return fundamental(x, expected / 1.6, expected * 1.6);
}

// Mean power per bin over consecutive Hann-windowed frames of 4096 samples.
inline std::vector<double> powerSpectrum(const std::vector<float>& x)
{
    return analyse::PuissanceMoyenneParBin(x, 4096);
}

inline double binHz(std::size_t size = 4096)
{
    return kRate / static_cast<double>(size);
}

// Power-weighted mean frequency.
inline double centroid(const std::vector<float>& x)
{
    const std::vector<double> p = powerSpectrum(x);
    double weighted = 0.0, total = 0.0;
    for (std::size_t k = 1; k < p.size(); ++k)
    {
        weighted += p[k] * static_cast<double>(k) * binHz();
        total += p[k];
    }
    return total > 0.0 ? weighted / total : 0.0;
}

// Power within `tolerance` (relative) of `hz` against the total, in dB.
inline double partialLevel(const std::vector<double>& p, double hz, double tolerance = 0.02)
{
    const double width = hz * tolerance;
    double inside = 0.0, total = 0.0;
    for (std::size_t k = 1; k < p.size(); ++k)
    {
        const double f = static_cast<double>(k) * binHz();
        total += p[k];
        if (std::fabs(f - hz) <= std::max(width, 1.5 * binHz()))
            inside += p[k];
    }
    return 10.0 * std::log10((inside + 1e-30) / (total + 1e-30));
}

// Distance between two sounds' spectral shapes up to 8 kHz: RMS difference of their
// level-normalised log spectra, in dB, over 1/6-octave bands.
inline double spectralDistance(const std::vector<float>& a, const std::vector<float>& b)
{
    auto bands = [](const std::vector<float>& x) {
        const std::vector<double> p = powerSpectrum(x);
        std::vector<double> levels;
        for (double low = 60.0; low < 8000.0; low *= std::pow(2.0, 1.0 / 6.0))
        {
            const double high = low * std::pow(2.0, 1.0 / 6.0);
            double sum = 0.0;
            for (std::size_t k = 1; k < p.size(); ++k)
            {
                const double f = static_cast<double>(k) * binHz();
                if (f >= low && f < high)
                    sum += p[k];
            }
            levels.push_back(10.0 * std::log10(sum + 1e-20));
        }
        double mean = 0.0;
        for (double l : levels)
            mean += l;
        mean /= static_cast<double>(levels.size());
        for (double& l : levels)
            l -= mean;
        return levels;
    };
    const std::vector<double> la = bands(a), lb = bands(b);
    double sum = 0.0;
    for (std::size_t i = 0; i < la.size(); ++i)
        sum += (la[i] - lb[i]) * (la[i] - lb[i]);
    return std::sqrt(sum / static_cast<double>(la.size()));
}

// A stand-in engine loaded into its slot from a fresh temporary product folder, with
// its first preset selected as the player selects it.
class CEngineTest : public testing::TestWithParam<SInstrument>
{
protected:
    void SetUp() override
    {
        installEngine(folders, GetParam().bundle);
        CQuenvarInstrument::setEstimatedTempo(120.0);
        slot = load();
        ASSERT_NE(slot, nullptr);
    }

    std::unique_ptr<CQuenvarInstrument> load(bool byLocation = false)
    {
        auto s = makeSlot(GetParam().id, byLocation);
        s->InitSpecific();
        const int code = s->loadPlugin();
        EXPECT_EQ(code, 0) << GetParam().bundle;
        if (code != 0)
            return nullptr;
        s->setSampleRate(static_cast<float>(kRate));
        select(*s, 0, 0, 0);
        return s;
    }

    // The preset switch of the player: mapping, preset, forced parameters, tune.
    void select(CQuenvarInstrument& s, int bank, int subBank, int index, const char* type = "EFX",
                float generalTune = 0.5f)
    {
        s.loadDefaultMapping();
        auto preset = makePreset(GetParam().id, bank, subBank, index, type, uidOf(s, bank, subBank, index).c_str());
        s.setPreset(preset.get());
        s.forceParameters();
        s.setGeneralTune(generalTune);
    }

    // Instrument 6 selects by uid: the uid of the preset at that location, from the
    // engine's own table.
    std::string uidOf(CQuenvarInstrument&, int bank, int subBank, int index) const
    {
        const standin::SInstrumentTable* table = standin::instrumentTable(GetParam().id);
        int k = 0;
        for (int p = 0; table != nullptr && p < table->numPresets; ++p)
            if (table->presets[p].bank == bank && table->presets[p].subBank == subBank && k++ == index)
                return table->presets[p].uid;
        return "";
    }

    int id() const { return GetParam().id; }

    testing_support::TempFolders folders;
    std::unique_ptr<CQuenvarInstrument> slot;
};

} // namespace engines_test
