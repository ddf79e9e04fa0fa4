// Helpers of the sound tests: a prepared synthesizer core, block rendering and
// pitch measurement.
#pragma once

#include "engine/CHalcyn.h"
#include "tests/QuenvarLibAudio/Commun/AnalyseSignal.h"

#include <cmath>
#include <memory>
#include <vector>

namespace son_essai {

// A synthesizer core prepared with Init and released with Fin.
struct HalcynEssai
{
    HalcynEssai() : mHalcyn(std::make_unique<CHalcyn>()) { mHalcyn->Init(); }
    ~HalcynEssai() { mHalcyn->Fin(); }
    CHalcyn& operator*() { return *mHalcyn; }
    CHalcyn* operator->() { return mHalcyn.get(); }
    CInterfaceHalcyn& f() { return *mHalcyn->GetInterfaceHalcyn(); }

    std::unique_ptr<CHalcyn> mHalcyn;
};

struct Stereo
{
    std::vector<float> g, d;
};

// `samples` samples asked for in requests of `block` (the FIFO answers in parts).
inline Stereo Rend(CHalcyn& h, int samples, int block = 32)
{
    Stereo out{std::vector<float>(static_cast<std::size_t>(samples)), std::vector<float>(static_cast<std::size_t>(samples))};
    int done = 0;
    while (done < samples)
    {
        long count = samples - done < block ? samples - done : block;
        long more = 0;
        h.SortieEchantillons(&out.g[static_cast<std::size_t>(done)], &out.d[static_cast<std::size_t>(done)], &count, &more);
        done += static_cast<int>(count);
    }
    return out;
}

// Settings that give every oscillator the played pitch with a clean spectrum,
// an open filter and full-level envelopes, then the mode.
inline void PrepareMode(CInterfaceHalcyn& f, int mode)
{
    f.SetOscAVolume(1.0f, -1);
    f.SetOscBVolume(0.0f, -1);
    f.SetNoiseVolume(0.0f, -1);
    f.AmountEnveloppeFilter(-1, 0.0f);
    f.SetEnvFilterVnAmount(-1, 0.0f, true);
    f.SetEnvVCAVnAmount(-1, 1.0f);
    // Hybrid: oscillator A into the mixer, the mixer into filter 1.
    f.SelectSourceAudio(-1, 0, CInterfaceHalcyn::kSourceAucune, CInterfaceHalcyn::kSourceAucune,
                        CInterfaceHalcyn::kSourceAucune, 1, 0);
    f.SetSynthesizerMode(mode, -1);
    f.SetOscillateurWave(0, -1, 0, 0, 1, 0);  // triangle
    f.SetOscillateurCoarseTune(0, 0, -1, 0.5f);
    for (int o = 0; o < 4; ++o)
    {
        f.SetOscillateurCoarseTune(o, 1, -1, 0.75f);
        f.SetOscillateurWidth(o, 1, -1, 0.0f);
    }
    f.SetVnMixerPosition(-1, 0, 0.0f, 0.0f);  // all of input A
    f.FiltreCutoff(0, -1, 1500.0f);
    f.FiltreCutoff(1, -1, 1500.0f);
    f.FiltreResonnance(0, -1, 0.0f);
    f.FiltreResonnance(1, -1, 0.0f);
    f.AdsrTempsAttaque(0, -1, 2.0f);
    f.AdsrNiveauSustain(0, -1, 1.0f);
    f.AdsrTempsRelease(0, -1, 20.0f);
    f.Env4PtsNiveauPoint(1, -1, 0, 0.0f);
    for (int p = 1; p < 4; ++p)
        f.Env4PtsNiveauPoint(1, -1, p, 1.0f);
    f.Env4PtsTempsPoint(1, -1, 1, 5.0f);
    f.SetPanoramic(-1, 0, 0.25f);
}

// Pitch of a signal expected near 440 Hz: lags from 0.44 to 1.47 periods, so
// that a whole number of periods other than one never wins and a pitch an
// octave off is never mistaken for it.
inline double HauteurLa(const std::vector<float>& x, double fs)
{
    return analyse::FrequenceParAutocorrelation(x, fs, static_cast<int>(fs / 1000.0), static_cast<int>(fs / 300.0));
}

}  // namespace son_essai
