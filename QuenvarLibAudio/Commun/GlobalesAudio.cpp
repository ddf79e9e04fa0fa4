/*
 * Keeps the rate and its derived ratios in step; coefficients computed earlier keep the old rate
 * until recomputed.
 */
#include "QuenvarLibAudio/Commun/GlobalesAudio.h"

#include <cmath>

float mFreqEch = 44100.0f;
float mFreqEchKilo = 44.1f;
float mUnSurFreqEch = 1.0f / 44100.0f;
float mUnSurNbEchDeltaFreqEch = 44100.0f / 32000.0f;
float mNbEchDeltaFreqEch = 32000.0f / 44100.0f;

void SetFreqEchGlobale(float freqEch)
{
    mFreqEch = freqEch;
    mFreqEchKilo = freqEch / 1000.0f;
    mUnSurFreqEch = 1.0f / freqEch;
    mUnSurNbEchDeltaFreqEch = freqEch / 32000.0f;
    mNbEchDeltaFreqEch = 32000.0f / freqEch;
}

float CoefficientGlissement(float tempsMs, float n)
{
    // 5 ms with n = 32 at 44.1 kHz gives 1 - e^(-32 / 220.5), about 0.135.
    return 1.0f - std::exp(-n / (tempsMs * mFreqEchKilo));
}
