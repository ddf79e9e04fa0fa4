// Cost per sample of the oscillators in their block-constant and per-sample paths.
#include "QuenvarLibAudio/Commun/CNoise.h"
#include "QuenvarLibAudio/Commun/COscillateurDSP.h"
#include "QuenvarLibAudio/Commun/COscillateurTable.h"
#include "QuenvarLibAudio/Commun/GlobalesAudio.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void NsParEchantillon(benchmark::State& state)
{
    state.counters["ns_per_sample"] = benchmark::Counter(static_cast<double>(state.iterations()) * kTailleBloc,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Analog oscillator. Argument 0: output (0 saw, 1 pulse, 2 triangle, 3 sine, 4 saw + pulse mix);
// argument 1: 0 for a block-rate FM source, 1 for an audio-rate one (per-sample path).
void BM_OscillateurDSP(benchmark::State& state)
{
    SetFreqEchGlobale(44100.0f);
    auto pool = std::make_unique<CBufferPoolAudio>();
    float modulation[kTailleBloc];
    for (int j = 0; j < kTailleBloc; ++j)
        modulation[j] = 0.01f * static_cast<float>(j);
    Buffer_Audio fm;
    fm.data = modulation;
    fm.utilisation = state.range(1) ? NON_DECLAREE : MINIMALE;

    COscillateurDSP o;
    o.Init(0, 1, pool.get());
    o.ChangementMateriel(15);
    o.SetFreq(440.0f, 0);
    o.SetWidth(0.5f);
    o.SetAdrBufferInputModulationFM(&fm, 1);
    o.SetAmountFM(1, 1.0f, 0, 0);
    const int sortie = static_cast<int>(state.range(0));
    if (sortie == 4)
        o.SetWave(1, 1, 0, 0);
    Buffer_Audio* b = o.GetAdrOutput(sortie);
    o.Actif(kEtatMarche);
    for (auto _ : state)
    {
        o.Synthese();
        benchmark::DoNotOptimize(b->data[0]);
    }
    NsParEchantillon(state);
}
BENCHMARK(BM_OscillateurDSP)
    ->ArgNames({"output", "per_sample"})
    ->Args({0, 0})->Args({0, 1})
    ->Args({1, 0})->Args({1, 1})
    ->Args({2, 0})->Args({3, 0})->Args({3, 1})
    ->Args({4, 0})->Args({4, 1});

// Wave-table oscillator at a frequency that picks its reading: 200 Hz cos^2 cross-fade
// (per sample: two table reads and a cosine and a sine), 1000 Hz thinned spline
// (three reads), or the noise wave.
void BM_OscillateurTable(benchmark::State& state)
{
    SetFreqEchGlobale(44100.0f);
    auto pool = std::make_unique<CBufferPoolAudio>();
    COscillateurTable o;
    o.Init(1, pool.get());
    o.SetFreq(static_cast<float>(state.range(0)), 0);
    o.SetWidth(state.range(1) ? 1.0f : 0.3f);
    Buffer_Audio* b = o.GetAdrOutput();
    o.Actif(kEtatMarche);
    for (auto _ : state)
    {
        o.Synthese();
        benchmark::DoNotOptimize(b->data[0]);
    }
    NsParEchantillon(state);
}
BENCHMARK(BM_OscillateurTable)->ArgNames({"hz", "noise"})->Args({200, 0})->Args({1000, 0})->Args({440, 1});

void BM_Noise(benchmark::State& state)
{
    auto pool = std::make_unique<CBufferPoolAudio>();
    CNoise n;
    n.Init(pool.get());
    n.set_type(static_cast<int>(state.range(0)));
    Buffer_Audio* b = n.GetAdrOutput(2);
    for (auto _ : state)
    {
        n.GestionNoise(-1);
        benchmark::DoNotOptimize(b->data[0]);
    }
    NsParEchantillon(state);
}
BENCHMARK(BM_Noise)->ArgNames({"pink"})->Arg(0)->Arg(1);

} // namespace
