// The factory library's share of the start-up: the embedded list decompressed, read
// into the preset database, and the first result list built (the whole start-up is
// bench_player's BM_StartUpToFirstBlock).
#include "Lumvane/PlayerFileFrame.h"
#include "Lumvane/presets/BinaryPreset.h"
#include "Lumvane/presets/CPresetManager.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void BM_FactoryListLoad(benchmark::State& state)
{
    juce::MessageManager::getInstance();
    for (auto _ : state)
    {
        auto database = std::make_unique<CPresetManager>();
        const std::unique_ptr<juce::XmlElement> list = CPlayerFileFrame::readFrame(
            BinaryPreset::factory_presets, static_cast<std::size_t>(BinaryPreset::factory_presetsSize));
        database->load(list.get());
        database->getPreset(0);
        benchmark::DoNotOptimize(database->getNumPreset());
    }
}
BENCHMARK(BM_FactoryListLoad)->Unit(benchmark::kMillisecond);

} // namespace
