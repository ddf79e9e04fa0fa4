// Cost of the 32-voice synthesizer wired as the built-in engine wires it, with its
// chorus and delays: nanoseconds per voice-sample and the real-time factor at 44.1 kHz,
// the voices rendered together (SyntheseToutes, as the engine renders them) and, for
// comparison, one by one (Synthese for each voice).
// Run with: tools/bench bench_synth3 (add --benchmark_repetitions=9 on a busy machine:
// the minimum is the figure to read).
#include "tests/QuenvarLibAudio/Commun/CablageMoteur.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>

namespace {

using essai::CMoteurEssai;

constexpr double kFreqEch = 44100.0;

void Compteurs(benchmark::State& state, int voix)
{
    const double echantillons = static_cast<double>(state.iterations()) * kTailleBloc;
    state.counters["ns_per_voice_sample"] = benchmark::Counter(
        echantillons * voix * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["realtime_x"] = benchmark::Counter(echantillons / kFreqEch, benchmark::Counter::kIsRate);
}

std::unique_ptr<CMoteurEssai> Prepare(int mode, bool effets, bool toutes)
{
    auto m = std::make_unique<CMoteurEssai>();
    m->mToutesVoies = toutes;
    m->ModeTous(mode);
    m->ReglagesBanc();
    m->mChorusOn = effets;
    m->mDelaiOn = effets;
    m->mChorus.setParametre(0.5f, 2, 20.0f, 0.5f, 0.5f, 0.02f, 0.2f);
    m->mDelaiGauche.setTime(1, 0.75f, 120.0f);
    m->mDelaiDroite.setTime(1, -3.0f, 120.0f);
    m->mDelaiGauche.setFeedBack(0.5f);
    m->mDelaiDroite.setFeedBack(0.5f);
    m->mDelaiGauche.setOutLevel(0.3f);
    m->mDelaiDroite.setOutLevel(0.3f);
    for (int n = 0; n < 32; ++n)
        m->NoteOnOff(3, 36 + n, 64 + n);
    float g[kTailleBloc], d[kTailleBloc];
    for (int b = 0; b < 200; ++b) // past the attack, into the sustain
        m->Bloc(g, d);
    return m;
}

// Argument 0: synthesis mode; argument 1: chorus and delays on; argument 2: the voices
// rendered together (SyntheseToutes, as the engine renders them) or one by one (Synthese).
void BM_Synthetiseur32Voix(benchmark::State& state)
{
    auto m = Prepare(static_cast<int>(state.range(0)), state.range(1) != 0, state.range(2) != 0);
    float g[kTailleBloc], d[kTailleBloc];
    int sonnent = 0;
    for (auto _ : state)
    {
        m->Bloc(g, d);
        benchmark::DoNotOptimize(g[0]);
        benchmark::DoNotOptimize(d[0]);
    }
    for (int v = 0; v < 32; ++v)
        sonnent += m->Voie(v).mJoue;
    state.counters["voices_sounding"] = sonnent;
    Compteurs(state, 32);
}
BENCHMARK(BM_Synthetiseur32Voix)
    ->ArgNames({"mode", "effects", "together"})
    ->Args({2, 1, 1})
    ->Args({2, 0, 1})
    ->Args({1, 1, 1})
    ->Args({0, 1, 1})
    ->Args({2, 1, 0})
    ->Args({1, 1, 0})
    ->Args({0, 1, 0});

// Chorus and both delays alone, as the engine sets them.
void BM_Effets(benchmark::State& state)
{
    CChorus chorus;
    CDelai gauche, droite;
    chorus.Init(44100.0f);
    gauche.Init(44100.0f);
    droite.Init(44100.0f);
    chorus.setParametre(0.5f, 2, 20.0f, 0.5f, 0.5f, 0.02f, 0.2f);
    gauche.setTime(0, 375.0f, 0.0f);
    droite.setTime(0, 166.0f, 0.0f);
    gauche.setFeedBack(0.5f);
    droite.setFeedBack(0.5f);
    gauche.setOutLevel(0.3f);
    droite.setOutLevel(0.3f);
    const float niveau = 0.1f;
    float g[kTailleBloc], d[kTailleBloc];
    int k = 0;
    auto bloc = [&]() {
        for (int j = 0; j < kTailleBloc; ++j, ++k)
        {
            g[j] = niveau * std::sin(0.01f * static_cast<float>(k % 628));
            d[j] = niveau * std::cos(0.013f * static_cast<float>(k % 483));
        }
        chorus.Traitement(g, d, g, d, kTailleBloc);
        gauche.TraitementMono(g, g, kTailleBloc);
        droite.TraitementMono(d, d, kTailleBloc);
    };
    for (int b = 0; b < 2000; ++b)
        bloc();
    for (auto _ : state)
    {
        bloc();
        benchmark::DoNotOptimize(g[0]);
    }
    chorus.Fin();
    gauche.Fin();
    droite.Fin();
    Compteurs(state, 1);
}
BENCHMARK(BM_Effets);

// A delay tail left to decay under high feedback (1 ms, 0.99) after a burst of sound:
// argument 0 times it soon after the burst, argument 1 once the tail has decayed
// past 1e-37 (into the subnormal range unless small values are flushed).
void BM_QueueDelai(benchmark::State& state)
{
    CChorus chorus;
    CDelai gauche, droite;
    chorus.Init(44100.0f);
    gauche.Init(44100.0f);
    droite.Init(44100.0f);
    chorus.setParametre(0.5f, 2, 20.0f, 0.5f, 0.5f, 0.02f, 0.2f);
    for (CDelai* d : {&gauche, &droite})
    {
        d->setTime(0, 1.0f, 0.0f);
        d->setFeedBack(0.99f);
        d->setOutLevel(0.5f);
    }
    float g[kTailleBloc], d[kTailleBloc];
    auto bloc = [&](float niveau, int k0) {
        for (int j = 0; j < kTailleBloc; ++j)
        {
            g[j] = niveau * std::sin(0.01f * static_cast<float>(k0 + j));
            d[j] = niveau * std::cos(0.013f * static_cast<float>(k0 + j));
        }
        chorus.Traitement(g, d, g, d, kTailleBloc);
        gauche.TraitementMono(g, g, kTailleBloc);
        droite.TraitementMono(d, d, kTailleBloc);
    };
    for (int b = 0; b < 100; ++b)
        bloc(0.1f, b * kTailleBloc);
    if (state.range(0) != 0)
    {
        // Silence until the largest value left in the line is below 1e-37.
        for (int essai = 0; essai < 400; ++essai)
        {
            for (int b = 0; b < 100; ++b)
                bloc(0.0f, 0);
            float m = 0.0f;
            for (int i = 0; i < CDelai::kLongueurLigne; ++i)
                m = std::max(m, std::fabs(gauche.GetLigne()[i]));
            if (m < 1e-37f)
                break;
        }
    }
    for (auto _ : state)
    {
        bloc(0.0f, 0);
        benchmark::DoNotOptimize(g[0]);
    }
    chorus.Fin();
    gauche.Fin();
    droite.Fin();
    Compteurs(state, 1);
}
BENCHMARK(BM_QueueDelai)->Arg(0)->Arg(1)->Iterations(1500);

} // namespace
