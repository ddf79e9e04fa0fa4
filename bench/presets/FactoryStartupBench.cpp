// Start-up with the factory library, without a display:
//   BM_FactoryListLoad        the embedded list decompressed, read into the preset
//                             database, and the first result list built;
//   BM_StartupToFirstBlock    the seven instrument slots created in the player's
//                             order with their engines (stand-in bundles and the
//                             built-in engine reading the installed factory stores),
//                             the list loaded, the first factory preset chosen, and
//                             one block of 512 frames rendered.
// The engines and stores are installed into a temporary Application Support folder.
#include "Lumvane/PlayerFileFrame.h"
#include "Lumvane/instruments/HalcynEx.h"
#include "Lumvane/instruments/PluginProxy.h"
#include "Lumvane/instruments/VantorEx.h"
#include "Lumvane/instruments/ZorvaneEx.h"
#include "Lumvane/presets/BinaryPreset.h"
#include "Lumvane/presets/CPresetManager.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace {

namespace fs = std::filesystem;

class CNoMidi final : public IInstrumentMidi
{
public:
    const juce::MidiBuffer& getInstrumentMidi() override { return mBuffer; }
    void processControlEvent(juce::MidiMessage&) override {}

private:
    juce::MidiBuffer mBuffer;
};

// The engines and factory stores in a fresh Application Support folder.
const std::string& installedFolder()
{
    static const std::string folder = [] {
        std::string pattern = (fs::temp_directory_path() / "lumvane-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        const fs::path product = fs::path(pattern) / "Quenvar" / "Brimvale";
        fs::copy(fs::path(FACTORY_STORE_DIR) / "Quenvar", fs::path(pattern) / "Quenvar", fs::copy_options::recursive);
        for (const char* bundle : {"ambrel.plugin", "Cindral.plugin", "seltane.plugin", "dastrel.plugin", "zorvane.plugin"})
            fs::copy_file(fs::path(ENGINES_DIR) / bundle, product / bundle);
        ::setenv("XDG_DATA_HOME", pattern.c_str(), 1);
        juce::MessageManager::getInstance();
        return pattern;
    }();
    return folder;
}

std::unique_ptr<CPresetManager> loadList()
{
    auto database = std::make_unique<CPresetManager>();
    const std::unique_ptr<juce::XmlElement> list =
        CPlayerFileFrame::readFrame(BinaryPreset::factory_presets, static_cast<std::size_t>(BinaryPreset::factory_presetsSize));
    database->load(list.get());
    database->getPreset(0);
    return database;
}

void BM_FactoryListLoad(benchmark::State& state)
{
    installedFolder();
    for (auto _ : state)
    {
        std::unique_ptr<CPresetManager> database = loadList();
        benchmark::DoNotOptimize(database->getNumPreset());
    }
}
BENCHMARK(BM_FactoryListLoad)->Unit(benchmark::kMillisecond);

void BM_StartupToFirstBlock(benchmark::State& state)
{
    installedFolder();
    juce::AudioSampleBuffer output(2, 512);
    CNoMidi midi;
    for (auto _ : state)
    {
        // The player's order of creation: 0, 1, 2, 3, 5, 4, 6.
        std::vector<std::unique_ptr<CQuenvarInstrument>> slots;
        slots.push_back(std::make_unique<CPluginProxy<0>>());
        slots.push_back(std::make_unique<CPluginProxy<1>>());
        slots.push_back(std::make_unique<CPluginProxy<2>>());
        slots.push_back(std::make_unique<CPluginProxy<3>>());
        slots.push_back(std::make_unique<CHalcynEx>());
        slots.push_back(std::make_unique<CVantorEx>());
        slots.push_back(std::make_unique<CZorvaneEx>());
        for (auto& slot : slots)
        {
            slot->InitSpecific();
            if (slot->loadPlugin() != 0)
                state.SkipWithError("an engine did not load");
        }
        std::unique_ptr<CPresetManager> database = loadList();
        for (auto& slot : slots)
            slot->setSampleRate(44100.0f);
        CQPreset* first = database->getPreset(0);
        int id = 0;
        first->getInstrumentId(id);
        CQuenvarInstrument* slot = nullptr;
        for (auto& s : slots)
            if (s->getInstrumentId() == id)
                slot = s.get();
        slot->loadDefaultMapping();
        slot->setPreset(first);
        slot->forceParameters();
        slot->setGeneralTune(0.5f);
        slot->processBlock(juce::AudioSampleBuffer(), output, false, midi);
        benchmark::DoNotOptimize(output.getReadPointer(0)[0]);
    }
}
BENCHMARK(BM_StartupToFirstBlock)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
