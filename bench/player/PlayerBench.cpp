// The player's start-up, from construction to the first rendered block, with the
// five stand-in engines, the engines' factory stores, the 1,000 factory presets and
// 1,000 presets of the user's own (no display: no splash);
// one preset switch: the preparation on the message thread and the two blocks of
// the hand-over; and the host state's save and restore. Everything lives in a temporary folder of its own.
#include "Lumvane/Lumvane.h"
#include "Lumvane/presets/Encoder.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kLibrarySize = 1000;
constexpr int kBlock = 512;
const int kInstruments[] = {0, 1, 2, 3, 4, 5, 6};
const char* const kBundles[] = {"ambrel.plugin", "Cindral.plugin", "seltane.plugin", "dastrel.plugin", "zorvane.plugin"};

// The folders (set once for the process), the engines with their factory stores
// and 1,000 user presets.
void prepareFolders()
{
    static const bool prepared = [] {
        std::string pattern = (fs::temp_directory_path() / "lumvane-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        const fs::path root(pattern);
        ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        const fs::path product = root / "data" / "Quenvar" / "Brimvale";
        const fs::path player = root / "config" / "Quenvar" / "Brimvale";
        fs::create_directories(product);
        fs::create_directories(player);
        fs::copy(fs::path(FACTORY_STORE_DIR) / "Quenvar", root / "data" / "Quenvar", fs::copy_options::recursive);
        for (const char* bundle : kBundles)
            fs::copy_file(fs::path(ENGINES_DIR) / bundle, product / bundle);
        std::ofstream list(player / "user_presets.prefs");
        list << "<TessmoorUserPresets>\n";
        for (int i = 0; i < kLibrarySize; ++i)
        {
            const int instrument = kInstruments[i % 7];
            int id1 = 0, id2 = 0;
            Encoder::getInstance()->encodePresetId(instrument, 0, 0, i % 4, id1, id2);
            list << "<Preset><PresetId id1=\"" << id1 << "\" id2=\"" << id2 << "\" idj=\"\" ids=\"U" << i
                 << "\"/><PresetAttributes instrument_name=\"I" << instrument << "\" preset_type=\"Pad\""
                 << " preset_name=\"Preset " << i << "\" preset_sdesigner=\"Bench\"/>"
                 << "<Parameter param1=\"5\" param2=\"" << (i % 50) << "\"/>"
                 << "<paramsnap param=\"0\" val=\"0.7\"/><paramsnap param=\"1\" val=\"0.4\"/></Preset>\n";
        }
        list << "</TessmoorUserPresets>\n";
        return true;
    }();
    (void)prepared;
}

struct CBlock
{
    std::vector<float> left = std::vector<float>(kBlock), right = std::vector<float>(kBlock);
    juce::MidiBuffer midi;

    void render(Lumvane& player)
    {
        float* channels[2] = {left.data(), right.data()};
        float* noInputs[1] = {nullptr};
        const AudioSampleBuffer input(noInputs, 0, kBlock);
        AudioSampleBuffer output(channels, 2, kBlock);
        output.clear();
        const juce::ScopedLock lock(player.callbackLock);
        player.processBlock(input, output, false, midi);
    }
};

// Started without a host and prepared at 44.1 kHz.
void startPlayer(Lumvane& player)
{
    player.initialiseInternal(nullptr);
    player.prepareToPlay(44100.0, kBlock);
}

void BM_StartUpToFirstBlock(benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    prepareFolders();
    CBlock block;
    int presets = 0;
    for (auto _ : state)
    {
        auto player = std::make_unique<Lumvane>();
        startPlayer(*player);
        block.render(*player);
        benchmark::DoNotOptimize(block.left.data());
        state.PauseTiming();
        presets = player->getPresetManager()->getNumPreset();
        player.reset();
        state.ResumeTiming();
    }
    state.counters["presets"] = presets;
}
BENCHMARK(BM_StartUpToFirstBlock)->Unit(benchmark::kMillisecond)->Iterations(10);

// Alternates between two presets of different instruments: setPreset, then the
// fade-out and the fade-in block.
void BM_PresetSwitch(benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    prepareFolders();
    Lumvane player;
    startPlayer(player);
    IPresetManager& db = *player.getPresetManager();
    CQPreset* presets[2] = {db.getPresetById("U" + std::to_string(state.range(0))),
                            db.getPresetById("U" + std::to_string(state.range(1)))};
    CBlock block;
    int n = 0;
    for (auto _ : state)
    {
        player.setPreset(presets[n++ % 2]);
        block.render(player);
        block.render(player);
    }
}
// U3 and U10 are instrument 3, U0 instrument 0, U4 and U11 instrument 4 (the built-in engine).
BENCHMARK(BM_PresetSwitch)->Args({0, 3})->Args({3, 10})->Args({4, 11})->Unit(benchmark::kMicrosecond);

// The host saves the state and restores it: the chunk of the current preset (its
// 17 values, tune and performance values), compressed, then decompressed, parsed
// and applied.
void BM_StateRoundTrip(benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI framework;
    prepareFolders();
    Lumvane player;
    startPlayer(player);
    player.setPreset(player.getPresetManager()->getPresetById("U" + std::to_string(state.range(0))));
    CBlock block;
    block.render(player);
    block.render(player);
    juce::MemoryBlock chunk;
    for (auto _ : state)
    {
        chunk.reset();
        player.getStateInformation(chunk);
        player.setStateInformation(chunk.getData(), static_cast<int>(chunk.getSize()));
    }
    state.counters["bytes"] = static_cast<double>(chunk.getSize());
}
// U3 instrument 3 (a stand-in engine), U4 instrument 4 (the built-in engine).
BENCHMARK(BM_StateRoundTrip)->Arg(3)->Arg(4)->Unit(benchmark::kMicrosecond);

} // namespace
