// Nanoseconds per sample of the block modules, one 32-sample block per iteration.
#include "QuenvarLibAudio/Commun/CAdsr.h"
#include "QuenvarLibAudio/Commun/CEnv4Points.h"
#include "QuenvarLibAudio/Commun/CFiltrage.h"
#include "QuenvarLibAudio/Commun/CLfo.h"
#include "QuenvarLibAudio/Commun/CPanoramic.h"
#include "QuenvarLibAudio/Commun/CVca.h"
#include "QuenvarLibAudio/Commun/GlobalesAudio.h"
#include "QuenvarLibAudio/Commun/MixerVN.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

// Times audio modules in isolation: each benchmark sets the global sample rate, creates a buffer
// pool, wires one module (or a group of filters) to hand-made input blocks, then runs it block by
// block. Sources are connected by address before the loop, and the loop rewrites their samples in
// place, so a source must stay where it was built while its module runs. The pool is declared
// before the modules, so it is destroyed after them. Input filling sits inside the timed loop and
// is part of the reported cost.
struct SSource
{
    // Points the handle at this object's own bloc. A copied or moved SSource would still point at
    // the block of the object it came from, so build sources in place and hand out &handle only
    // once they have their final address.
    explicit SSource(int utilisation)
    {
        handle.data = bloc;
        handle.utilisation = utilisation;
    }
    // Starts at zero, so a source that a benchmark connects but does not fill delivers silence or
    // a constant zero modulation.
    float bloc[kTailleBloc] = {};
    Buffer_Audio handle;
};

// Call it after the timing loop, when the iteration count is final. kIsRate divides the sample
// count by the elapsed time and kInvert turns that into time per sample: 1,000,000 blocks of 32
// samples in 0.32 s give 1e8 samples per second, inverted to 1e-8 s, which the console prints as
// 10n.
void NsParEchantillon(benchmark::State& state)
{
    state.counters["ns_per_sample"] = benchmark::Counter(static_cast<double>(state.iterations()) * kTailleBloc,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One second of a sine, computed once, read block by block.
class CSignal
{
public:
    // The sines are computed here, outside the timed loop, so that the loop pays for a block copy
    // and not for std::sin. The amplitude is 0.3.
    explicit CSignal(double frequence)
    {
        for (int i = 0; i < kLongueur; ++i)
            mEchantillons[i] = 0.3f * static_cast<float>(std::sin(2.0 * 3.14159265358979323846 * frequence * i / 44100.0));
    }
    void Remplit(float* bloc)
    {
        for (int j = 0; j < kTailleBloc; ++j)
            bloc[j] = mEchantillons[mPosition + j];
        // Moves on only if another whole block fits, otherwise starts again at 0. With blocks of
        // 32, position 44032 gives 44096, which fits, so 44064 is next; from there 44128 exceeds
        // 44100 and the position returns to 0. The last 4 samples are therefore not read, and no
        // read passes the end of the table.
        mPosition = mPosition + 2 * kTailleBloc > kLongueur ? 0 : mPosition + kTailleBloc;
    }

private:
    static constexpr int kLongueur = 44100;
    // About 176 KB of floats, which is why the benchmarks create a CSignal with make_unique and
    // not on the stack.
    float mEchantillons[kLongueur];
    int mPosition = 0;
};

// The inputs a benchmarked filter reads.
struct SEntreesFiltre
{
    // The argument is the declared use of each source: full blocks for audio and enveloppe,
    // MINIMALE for the block-rate controle.
    SSource audio{COMPLETE}, controle{MINIMALE}, enveloppe{COMPLETE};
};

// A running filter of the given type, mode and cutoff on the inputs, its output taken.
// modulation: 0 none, 1 block-rate and audio-rate sources (coefficients once per
// block), 2 an audio-rate source alone (coefficients every sample).
void PrepareFiltre(CFiltrage& f, CBufferPoolAudio* pool, int type, int mode, float cutoff, int modulation,
                   SEntreesFiltre& e)
{
    f.Init(44100.0f, pool);
    f.set_Type(type);
    f.SetFilterMode(mode);
    f.set_cutoff(cutoff);
    f.set_resonnance(2.5f);
    f.SetAdrBufferInput(CFiltrage::kEntreeAudio, &e.audio.handle, 1);
    f.SetAmount(1, 1.0f, CFiltrage::kEntreeAudio);
    // The block-rate source goes to input 2 and its block stays at zero. It is there for its
    // MINIMALE declaration, which makes the difference between modulation 1 and 2; the moving
    // cutoff comes from input 3 in both cases.
    if (modulation == 1)
        f.SetAdrBufferInput(CFiltrage::kEntreeFrequence, &e.controle.handle, 2);
    if (modulation >= 1)
    {
        f.SetAdrBufferInput(CFiltrage::kEntreeFrequence, &e.enveloppe.handle, 3);
        f.SetAmount(3, 12.0f, CFiltrage::kEntreeFrequence);
    }
    // The returned handle is dropped: the call is made to take the output before the filter is
    // started.
    f.GetAdrOutput();
    f.set_etat(kEtatMarche);
}

void Filtre(benchmark::State& state, int type, int mode, int modulation)
{
    SetFreqEchGlobale(44100.0f);
    auto pool = std::make_unique<CBufferPoolAudio>();
    CFiltrage f;
    SEntreesFiltre e;
    PrepareFiltre(f, pool.get(), type, mode, 1200.0f, modulation, e);
    float work[256];
    auto signal = std::make_unique<CSignal>(350.0);
    auto signalMod = std::make_unique<CSignal>(3.0);
    for (auto _ : state)
    {
        signal->Remplit(e.audio.bloc);
        // Filled for modulation 0 too, where enveloppe is not connected, so the three variants
        // carry the same input cost and their figures can be compared.
        signalMod->Remplit(e.enveloppe.bloc);
        f.Filtrage(work);
        benchmark::DoNotOptimize(work[0]);
    }
    NsParEchantillon(state);
}

// kVoiesGroupeLadder filters of one type in one group (FiltrageGroupe, the ladders side
// by side): nanoseconds per filter-sample. modulation as for Filtre.
void FiltresGroupe(benchmark::State& state, int type, int modulation)
{
    // The group size comes from the benchmark argument. It must be at least 1, since filter 0 is
    // read in the loop, and at most kMaxGroupe, the size of the two pointer arrays.
    const int N = static_cast<int>(state.range(0));
    SetFreqEchGlobale(44100.0f);
    auto pool = std::make_unique<CBufferPoolAudio>();
    auto filtres = std::make_unique<CFiltrage[]>(N);
    auto espace = std::make_unique<CFiltrage::CEspaceGroupe>();
    // One allocation cut into N separate work zones of 64 floats, two blocks each; filter i gets
    // the zone starting at i * 64.
    auto travail = std::make_unique<float[]>(N * 64);
    SEntreesFiltre e;
    CFiltrage* adresses[CFiltrage::kMaxGroupe];
    float* zones[CFiltrage::kMaxGroupe];
    for (int i = 0; i < N; ++i)
    {
        // The filters share the same inputs but have cutoffs 50 apart, 1200 for the first and 1550
        // for the eighth, so their coefficients differ within a group.
        PrepareFiltre(filtres[i], pool.get(), type, CFiltrage::kPasseBas, 1200.0f + 50.0f * static_cast<float>(i),
                      modulation, e);
        adresses[i] = &filtres[i];
        zones[i] = &travail[i * 64];
    }
    auto signal = std::make_unique<CSignal>(350.0);
    auto signalMod = std::make_unique<CSignal>(3.0);
    for (auto _ : state)
    {
        signal->Remplit(e.audio.bloc);
        signalMod->Remplit(e.enveloppe.bloc);
        CFiltrage::FiltrageGroupe(adresses, zones, N, *espace);
        benchmark::DoNotOptimize(adresses[0]->GetAdrOutput()->data[0]);
        // Gives back the output taken on the line above, so that takes and releases balance over
        // the iterations and the one from PrepareFiltre remains.
        adresses[0]->LibereAdrOutput();
    }
    // Also multiplied by N: a group of 8 counts 256 filter-samples per iteration, which makes the
    // figure comparable with the single-filter benchmarks.
    state.counters["ns_per_filter_sample"] = benchmark::Counter(static_cast<double>(state.iterations()) * kTailleBloc * N,
                                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Records the result of LadderAvx2 beside the timing, so that runs from different machines can
    // be told apart.
    state.counters["avx2"] = CFiltrage::LadderAvx2() ? 1 : 0;
}

void BM_LadderGroupBlockRateCutoff(benchmark::State& state) { FiltresGroupe(state, 4, 1); }
void BM_LadderGroupAudioRateCutoff(benchmark::State& state) { FiltresGroupe(state, 4, 2); }
void BM_LadderGroupVectorVoicing(benchmark::State& state) { FiltresGroupe(state, 5, 2); }

void BM_LadderBlockRateCutoff(benchmark::State& state) { Filtre(state, 4, CFiltrage::kPasseBas, 1); }
void BM_LadderAudioRateCutoff(benchmark::State& state) { Filtre(state, 4, CFiltrage::kPasseBas, 2); }
void BM_LadderUnmodulated(benchmark::State& state) { Filtre(state, 4, CFiltrage::kPasseBas, 0); }
void BM_LadderVectorVoicing(benchmark::State& state) { Filtre(state, 5, CFiltrage::kPasseBas, 2); }
// Same type 4 as the ladder benchmarks above; only the mode passed to SetFilterMode differs.
void BM_StateVariableBandPass(benchmark::State& state) { Filtre(state, 4, CFiltrage::kPasseBande, 1); }
void BM_StateVariableHighPass(benchmark::State& state) { Filtre(state, 4, CFiltrage::kPasseHaut, 0); }

void BM_Adsr(benchmark::State& state)
{
    SetFreqEchGlobale(44100.0f);
    auto pool = std::make_unique<CBufferPoolAudio>();
    CAdsr a;
    a.Init(pool.get());
    a.set_Type(4);
    a.set_temps_attaque(5.0f);
    a.set_temps_decay(40.0f);
    a.set_niveau_slop(0.8f);
    a.set_temps_slop(10.0f);
    a.set_niveau_sustain(0.5f);
    a.set_temps_release(30.0f);
    SSource gate(COMPLETE);
    a.SetAdrBufferTrigg(&gate.handle);
    Buffer_Audio* sortie = a.GetAdrOutput();
    int bloc = 0;
    for (auto _ : state)
    {
        // In samples, 3840 on and 2560 off, about 87 ms and 58 ms at 44.1 kHz, so the average
        // covers both gate states.
        const float g = (bloc++ % 200) < 120 ? 1.0f : 0.0f; // note on for 120 blocks, off for 80
        for (float& s : gate.bloc)
            s = g;
        benchmark::DoNotOptimize(a.GestionAdsr());
        benchmark::DoNotOptimize(sortie->data[0]);
    }
    NsParEchantillon(state);
}

void BM_Env4Points(benchmark::State& state)
{
    SetFreqEchGlobale(44100.0f);
    auto pool = std::make_unique<CBufferPoolAudio>();
    CEnv4Points e;
    e.Init(pool.get());
    e.set_niveau_point(1, 1.0f);
    e.set_niveau_point(2, 0.3f);
    e.set_niveau_point(3, 0.7f);
    e.set_temps_point(1, 20.0f);
    e.set_temps_point(2, 30.0f);
    e.set_temps_point(3, 40.0f);
    e.set_loop(4.0f);
    SSource gate(COMPLETE);
    e.SetAdrBufferTrigg(&gate.handle);
    Buffer_Audio* sortie = e.GetAdrOutput();
    int bloc = 0;
    for (auto _ : state)
    {
        // Open for 340 blocks, about 247 ms, then closed for 60, about 44 ms. The gate changes
        // only at block boundaries.
        const float g = (bloc++ % 400) < 340 ? 1.0f : 0.0f;
        for (float& s : gate.bloc)
            s = g;
        benchmark::DoNotOptimize(e.Gestion());
        benchmark::DoNotOptimize(sortie->data[0]);
    }
    NsParEchantillon(state);
}

void BM_VcaEnvelopeAndLfo(benchmark::State& state)
{
    SetFreqEchGlobale(44100.0f);
    auto pool = std::make_unique<CBufferPoolAudio>();
    CVca v;
    v.Init(pool.get());
    v.setType(4);
    // The lfo block is never written, so the second modulation is connected but holds zero; env is
    // a constant 0.7.
    SSource audio(COMPLETE), env(COMPLETE), lfo(MINIMALE);
    v.SetAdrBufferInput(2, &audio.handle);
    v.SetAdrModulation(&env.handle, 1);
    v.SetAdrModulation(&lfo.handle, 2);
    v.set_AmountAm(1, 1.0f, 0);
    v.set_AmountAm(2, 0.2f, 0);
    Buffer_Audio* sortie = v.GetAdrOutput(4);
    v.SetActif(kEtatMarche);
    float work[256];
    auto signal = std::make_unique<CSignal>(350.0);
    for (auto _ : state)
    {
        signal->Remplit(audio.bloc);
        for (float& s : env.bloc)
            s = 0.7f;
        v.GestionVca(work);
        benchmark::DoNotOptimize(sortie->data[0]);
    }
    NsParEchantillon(state);
}

void BM_Panoramic(benchmark::State& state)
{
    SetFreqEchGlobale(44100.0f);
    auto pool = std::make_unique<CBufferPoolAudio>();
    CPanoramic p;
    p.Init(pool.get());
    SSource audio(COMPLETE), mod(MINIMALE);
    p.SetAdrBufferInput(&audio.handle);
    p.SetAdrBufferMod(&mod.handle, 1);
    p.SetAmountMod(1, 0.3f);
    Buffer_Audio* g = p.GetAdrOutputLeft();
    Buffer_Audio* d = p.GetAdrOutputRight();
    auto signal = std::make_unique<CSignal>(350.0);
    int bloc = 0;
    for (auto _ : state)
    {
        signal->Remplit(audio.bloc);
        // Only the first sample is written, as mod is declared MINIMALE. It climbs from 0 to 63/64
        // in steps of 1/64, then falls back to 0 every 64 blocks.
        mod.bloc[0] = static_cast<float>(bloc++ % 64) / 64.0f;
        p.Mixage();
        benchmark::DoNotOptimize(g->data[0] + d->data[0]);
    }
    NsParEchantillon(state);
}

void BM_MixerVNWithEnvelope(benchmark::State& state)
{
    SetFreqEchGlobale(44100.0f);
    auto pool = std::make_unique<CBufferPoolAudio>();
    CMixerVN m;
    m.Init(pool.get());
    // Each element is built in place from its initialiser, so its handle points to its own bloc.
    SSource entrees[4] = {SSource(COMPLETE), SSource(COMPLETE), SSource(COMPLETE), SSource(COMPLETE)};
    for (int i = 0; i < 4; ++i)
        m.SetAdrBufferInput(i, &entrees[i].handle);
    m.SetEnvOn(true);
    for (int i = 0; i < 5; ++i)
    {
        // The five points run in a straight line from (0, 1) to (0.8, 0.2).
        m.SetEnvPosition(i, 0.2f * static_cast<float>(i), 1.0f - 0.2f * static_cast<float>(i));
        m.SetEnvTime(i, 50.0f);
    }
    m.SetLoopMode(4.0f);
    SSource gate(COMPLETE);
    // Filled once and left at 1: the gate stays open for the whole run.
    for (float& s : gate.bloc)
        s = 1.0f;
    m.SetAdrBufferTrigg(&gate.handle);
    Buffer_Audio* sortie = m.GetAdrOutput();
    auto signal = std::make_unique<CSignal>(350.0);
    for (auto _ : state)
    {
        for (SSource& e : entrees)
            signal->Remplit(e.bloc);
        m.Mixage();
        benchmark::DoNotOptimize(sortie->data[0]);
    }
    NsParEchantillon(state);
}

void BM_LfoAllWaves(benchmark::State& state)
{
    SetFreqEchGlobale(44100.0f);
    auto pool = std::make_unique<CBufferPoolAudio>();
    CLfo l;
    l.Init(pool.get());
    l.set_wave(1, 1, 0, 1, 1, 1);
    l.set_freq(3.0f, 1.0f);
    Buffer_Audio* somme = l.GetAdrOutput(CLfo::kSomme);
    for (auto _ : state)
    {
        // No input is wired or filled in this loop, so the figure is the cost of the module alone.
        l.GestionLfo(-1);
        benchmark::DoNotOptimize(somme->data[0]);
    }
    NsParEchantillon(state);
}

} // namespace

BENCHMARK(BM_LadderBlockRateCutoff);
// The group benchmarks need an Arg, because FiltresGroupe reads its filter count from
// state.range(0).
BENCHMARK(BM_LadderGroupBlockRateCutoff)->Arg(CFiltrage::kMaxGroupe);
BENCHMARK(BM_LadderGroupAudioRateCutoff)->Arg(CFiltrage::kMaxGroupe);
BENCHMARK(BM_LadderGroupVectorVoicing)->Arg(8)->Arg(16)->Arg(CFiltrage::kMaxGroupe);
BENCHMARK(BM_LadderAudioRateCutoff);
BENCHMARK(BM_LadderUnmodulated);
BENCHMARK(BM_LadderVectorVoicing);
BENCHMARK(BM_StateVariableBandPass);
BENCHMARK(BM_StateVariableHighPass);
BENCHMARK(BM_Adsr);
BENCHMARK(BM_Env4Points);
BENCHMARK(BM_VcaEnvelopeAndLfo);
BENCHMARK(BM_Panoramic);
BENCHMARK(BM_MixerVNWithEnvelope);
BENCHMARK(BM_LfoAllWaves);
