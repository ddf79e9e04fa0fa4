// Helpers shared by the tests of the filter, envelope, amplifier, panner, mixer
// and LFO modules: a block source owned by the test, a guard for the library's
// sample-rate globals, and measurements on rendered signals.
#pragma once

#include "QuenvarLibAudio/Commun/Buffer_Audio.h"
#include "QuenvarLibAudio/Commun/CBufferPool.h"
#include "QuenvarLibAudio/Commun/GlobalesAudio.h"

#include "AnalyseSignal.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <memory>
#include <vector>

namespace modules_test {

// Sets the library's sample-rate globals for a test and puts back the ones it found.
class CGardeFreqEch
{
public:
    explicit CGardeFreqEch(float freqEch)
        : mFreqEch(::mFreqEch), mKilo(::mFreqEchKilo), mUnSur(::mUnSurFreqEch),
          mDelta(::mUnSurNbEchDeltaFreqEch), mNbDelta(::mNbEchDeltaFreqEch)
    {
        SetFreqEchGlobale(freqEch);
    }
    ~CGardeFreqEch()
    {
        ::mFreqEch = mFreqEch;
        ::mFreqEchKilo = mKilo;
        ::mUnSurFreqEch = mUnSur;
        ::mUnSurNbEchDeltaFreqEch = mDelta;
        ::mNbEchDeltaFreqEch = mNbDelta;
    }
    CGardeFreqEch(const CGardeFreqEch&) = delete;
    CGardeFreqEch& operator=(const CGardeFreqEch&) = delete;

private:
    float mFreqEch, mKilo, mUnSur, mDelta, mNbDelta;
};

// A producer's output owned by the test: a handle over a block the test fills.
struct CSourceBloc
{
    explicit CSourceBloc(int utilisation = COMPLETE, int calcul = 0)
    {
        handle.data = bloc;
        handle.utilisation = utilisation;
        handle.calcul = calcul;
    }
    CSourceBloc(const CSourceBloc&) = delete;
    CSourceBloc& operator=(const CSourceBloc&) = delete;

    void Remplit(float v)
    {
        for (float& s : bloc)
            s = v;
    }

    float bloc[kTailleBloc] = {};
    Buffer_Audio handle;
};

inline std::unique_ptr<CBufferPoolAudio> NouveauPool()
{
    return std::make_unique<CBufferPoolAudio>();
}

inline bool EstSubnormal(double x)
{
    return x != 0.0 && std::fabs(x) < DBL_MIN;
}

inline bool EstSubnormal(float x)
{
    return x != 0.0f && std::fabs(x) < FLT_MIN;
}

// The samples of s from `debut` on.
inline std::vector<float> FinDuSignal(const std::vector<float>& s, std::size_t debut)
{
    return std::vector<float>(s.begin() + static_cast<long>(std::min(debut, s.size())), s.end());
}

// RMS level of the samples from `debut` on; 0 when there are none.
inline double Rms(const std::vector<float>& s, std::size_t debut)
{
    return s.size() > debut ? analyse::Efficace(FinDuSignal(s, debut)) : 0.0;
}

// Frequency of a periodic signal from its upward crossings of its own mean,
// interpolated between samples, over the samples from `debut` on; 0 without two crossings.
inline double FrequenceParPassages(const std::vector<float>& s, std::size_t debut, double freqEch)
{
    return analyse::FrequenceParPassages(FinDuSignal(s, debut), freqEch, false);
}

} // namespace modules_test
