// Every factory preset played through its instrument's slot after a preset
// switch as the player makes it: a held chord, then a single note. Each sounds
// (peak above -40 dBFS), none clips (peak at most 0 dBFS with the preset's own
// level), none gives NaN or infinity or an offset above 1 % of full scale; and
// per instrument the presets differ in brightness.
#include "FactoryFixture.h"

#include "tools/factory/FactoryAnalysis.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace factory_test;

// Presets per test, so that the library renders in parallel test processes.
constexpr int kChunk = 30;
// Every preset plays; under the sanitizers (ten times slower or more) every tenth,
// which still runs each engine and mode through its paths.
#ifndef FACTORY_RENDER_STRIDE
#define FACTORY_RENDER_STRIDE 1
#endif
constexpr std::size_t kStride = FACTORY_RENDER_STRIDE;

factory::SStereo play(CQuenvarInstrument& slot, const std::vector<engines_test::SMidiAt>& midi, double seconds)
{
    const engines_test::SStereo out =
        engines_test::render(slot, static_cast<int>(seconds * engines_test::kRate), midi);
    factory::SStereo s;
    s.left = out.left;
    s.right = out.right;
    s.rate = engines_test::kRate;
    return s;
}

// After a switch, the slot first plays out what the preset before left sounding
// (echoes run on in the same engine), then a quarter second of silence (the blocks
// a host renders before a player's first note; the built-in engine's master gain
// glides from the preset before for some 40 ms). Then a chord held half a second,
// then a note held half a second.
constexpr double kLeadIn = 0.25;

void playOut(CQuenvarInstrument& slot)
{
    for (int block = 0; block < 100; ++block)
    {
        const factory::SStereo s = play(slot, {}, 0.1);
        if (factory::analyse(s, 0.0, 0.1, 0.1).peakDb < -80.0)
            return;
    }
}

std::vector<engines_test::SMidiAt> phrase()
{
    using engines_test::noteOff;
    using engines_test::noteOn;
    const int start = static_cast<int>(kLeadIn * engines_test::kRate);
    const int at = start + static_cast<int>(0.5 * engines_test::kRate);
    return {{0, juce::MidiMessage::allSoundOff(1)}, {start, noteOn(60)}, {start, noteOn(64)}, {start, noteOn(67)},
            {at, noteOff(60)}, {at, noteOff(64)}, {at, noteOff(67)},
            {at + 2000, noteOn(72)}, {at + 2000 + static_cast<int>(0.5 * engines_test::kRate), noteOff(72)}};
}

struct SChunk
{
    int instrument;
    int chunk;
};

void PrintTo(const SChunk& c, std::ostream* os)
{
    *os << voc::kInstrumentNames[c.instrument] << " " << c.chunk;
}

class FactoryRender : public testing::TestWithParam<SChunk>
{
protected:
    testing_support::TempFolders folders;
};

TEST_P(FactoryRender, EveryPresetSoundsWithoutClippingNaNOrOffset)
{
    installFactory(folders);
    SLibrary library;
    const std::vector<CQPreset*>& presets = library.byInstrument[GetParam().instrument];
    const std::size_t first = static_cast<std::size_t>(GetParam().chunk * kChunk);
    ASSERT_LT(first, presets.size());
    // One slot plays the presets one after another, as a player switches.
    std::unique_ptr<CQuenvarInstrument> slot = makeLoadedSlot(GetParam().instrument);
    ASSERT_NE(slot, nullptr);
    for (std::size_t i = first; i < std::min(presets.size(), first + kChunk); i += kStride)
    {
        CQPreset& preset = *presets[i];
        SCOPED_TRACE(field(preset, voc::kPresetName).toStdString());
        switchTo(*slot, preset);
        playOut(*slot);
        const factory::SStereo s = play(*slot, phrase(), kLeadIn + 1.3);
        const factory::SAnalysis a = factory::analyse(s, kLeadIn, kLeadIn + 1.3, kLeadIn + 1.3);
        ASSERT_TRUE(a.finite);
        EXPECT_GT(a.peakDb, -40.0);
        EXPECT_LE(a.peakDb, 0.0);
        EXPECT_LE(a.dcOffset, 0.01);
    }
}

// The chunks of the embedded list: each instrument's presets in groups of kChunk.
std::vector<SChunk> chunks()
{
    int count[voc::kNumInstruments] = {};
    if (const std::unique_ptr<juce::XmlElement> document = factoryDocument())
        for (const juce::XmlElement* preset : document->getChildWithTagNameIterator("Preset"))
            if (const juce::XmlElement* id = preset->getChildByName("PresetId"))
            {
                int instrument = -1;
                Encoder::getInstance()->decodeInstId(id->getIntAttribute("id1"), id->getIntAttribute("id2"), instrument);
                if (instrument >= 0 && instrument < voc::kNumInstruments)
                    ++count[instrument];
            }
    std::vector<SChunk> list;
    for (int instrument = 0; instrument < voc::kNumInstruments; ++instrument)
        for (int chunk = 0; chunk * kChunk < count[instrument]; ++chunk)
            list.push_back({instrument, chunk});
    return list;
}

INSTANTIATE_TEST_SUITE_P(Library, FactoryRender, testing::ValuesIn(chunks()),
                         [](const testing::TestParamInfo<SChunk>& info) {
                             return std::string(voc::kInstrumentNames[info.param.instrument]) + "_" +
                                    std::to_string(info.param.chunk);
                         });

class FactorySpread : public testing::TestWithParam<int>
{
protected:
    testing_support::TempFolders folders;
};

TEST_P(FactorySpread, PresetsOfAnInstrumentDifferInBrightness)
{
    installFactory(folders);
    SLibrary library;
    const std::vector<CQPreset*>& presets = library.byInstrument[GetParam()];
    ASSERT_FALSE(presets.empty());
    std::unique_ptr<CQuenvarInstrument> slot = makeLoadedSlot(GetParam());
    ASSERT_NE(slot, nullptr);
    std::vector<double> centroids;
    const int start = static_cast<int>(kLeadIn * engines_test::kRate);
    const int end = start + static_cast<int>(0.4 * engines_test::kRate);
    for (std::size_t i = 0; i < presets.size(); i += kStride)
    {
        CQPreset* preset = presets[i];
        switchTo(*slot, *preset);
        const factory::SStereo s =
            play(*slot,
                 {{0, juce::MidiMessage::allSoundOff(1)}, {start, engines_test::noteOn(60)}, {start, engines_test::noteOn(64)},
                  {start, engines_test::noteOn(67)}, {end, engines_test::noteOff(60)}, {end, engines_test::noteOff(64)},
                  {end, engines_test::noteOff(67)}},
                 kLeadIn + 0.45);
        centroids.push_back(factory::analyse(s, kLeadIn, kLeadIn + 0.4, kLeadIn + 0.4).centroidHz);
    }
    std::sort(centroids.begin(), centroids.end());
    const auto quantile = [&](double q) { return centroids[static_cast<std::size_t>(q * (centroids.size() - 1))]; };
    // Bright and dark presets lie far apart, and the middle half spreads too.
    EXPECT_GE(quantile(0.9) / quantile(0.1), 1.75) << quantile(0.1) << " .. " << quantile(0.9) << " Hz";
    EXPECT_GE(quantile(0.75) / quantile(0.25), 1.25) << quantile(0.25) << " .. " << quantile(0.75) << " Hz";
}

INSTANTIATE_TEST_SUITE_P(Library, FactorySpread, testing::Range(0, voc::kNumInstruments),
                         [](const testing::TestParamInfo<int>& info) {
                             return std::string(voc::kInstrumentNames[info.param]);
                         });

} // namespace
