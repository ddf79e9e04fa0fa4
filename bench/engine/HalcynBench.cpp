// Cost of the engine's synthesizer core: 32 sounding voices in each synthesis
// mode (and in unison), chorus and delays on, 44.1 kHz, one core. Reports the
// real-time factor and nanoseconds per voice-sample.
// Run with: tools/bench bench_engine
#include "engine/PellixCatalogue.h"
#include "engine/PellixSonHalcyn.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

namespace P = PellixParam;
constexpr double kFreqEch = 44100.0;

// The default program with the mode, 32 voices, both effects, a matrix line
// per source and the modulation routes in use, applied as the engine applies a
// whole program.
std::unique_ptr<CPellixSonHalcyn> Prepare(int mode, bool unison)
{
    auto son = std::make_unique<CPellixSonHalcyn>();
    son->Init();
    CPellixProgram record{};
    record.PellixDefaut();
    auto set = [&](int index, float value) { record.SetFloat(CPellixCatalogue::Row(index)->mOffset, value); };
    set(P::SYNTH_MODE, static_cast<float>(mode));
    set(P::NBR_VOICES, 9.0f);  // 32 voices
    set(P::UNISSON, unison ? 1.0f : 0.0f);
    set(P::ON_CHORUS, 1.0f);
    set(P::DRY_WET_CHORUS, 0.5f);
    set(P::CHORUS_TYPE, 1.0f);
    set(P::ON_DELAY, 1.0f);
    set(P::DRY_WET_DELAY, 0.3f);
    set(P::FEEDBACK_LEFT_DELAY, 0.5f);
    set(P::FEEDBACK_RIGHT_DELAY, 0.5f);
    set(P::MIXER_NOISE, 0.1f);
    set(P::AMOUNT_ENVELOPPE_FILTER, 0.4f);
    set(P::WHEEL_FREQ_A, 1.0f);
    set(P::WHEEL_FILTRE, 1.0f);
    set(P::MODULATION_WHEEL_CONTROL, 0.3f);
    set(P::POLY_ENV_FILTER, 0.2f);
    set(P::POLY_FILTRE, 1.0f);
    set(P::NOISE_ON_FILTER_HALCYN, 1.0f);
    set(P::VN_FILTER_CUT, 0.6f);
    for (int line = 0; line < 11; ++line)
        record.SetInt(CPellixCatalogue::Row(P::MATRIX_LINE_1 + line)->mOffset, 1 << (line * 2 % 24));
    for (int index = 0; index <= P::NBR_VOICES; ++index)
        son->AppliqueParametre(index, record.GetParameter(index), record, 120.0f);
    for (int index = P::MATRIX_LINE_1; index <= P::MATRIX_LINE_11; ++index)
        son->AppliqueParametre(index, static_cast<float>(record.GetIntParameter(index)), record, 120.0f);
    if (unison)
        son->NoteOnOff(3, 57, 100);
    else
        for (int n = 0; n < 32; ++n)
            son->NoteOnOff(3, 36 + n, 64 + n);
    float left[32], right[32];
    for (int block = 0; block < 200; ++block)  // past the attacks
    {
        long count = 32, more = 0;
        son->SortieEchantillons(left, right, &count, &more, false);
    }
    return son;
}

// Argument 0: synthesis mode; argument 1: unison.
void BM_Halcyn32Voix(benchmark::State& state)
{
    auto son = Prepare(static_cast<int>(state.range(0)), state.range(1) != 0);
    float left[32], right[32];
    for (auto _ : state)
    {
        long count = 32, more = 0;
        son->SortieEchantillons(left, right, &count, &more, false);
        benchmark::DoNotOptimize(left[0]);
        benchmark::DoNotOptimize(right[0]);
    }
    int sounding = 0;
    for (const CVoie& voice : son->Halcyn().Synthetiseur().mVoie)
        sounding += voice.mJoue != 0 ? 1 : 0;
    son->Fin();
    const double samples = static_cast<double>(state.iterations()) * 32.0;
    state.counters["voices_sounding"] = sounding;
    state.counters["realtime_x"] = benchmark::Counter(samples / kFreqEch, benchmark::Counter::kIsRate);
    state.counters["ns_per_voice_sample"] = benchmark::Counter(
        samples * 32 * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Halcyn32Voix)
    ->ArgNames({"mode", "unison"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({2, 0})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({2, 1});

}  // namespace
