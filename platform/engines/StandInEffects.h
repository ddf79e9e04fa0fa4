// The stand-in engines' output effects: a stereo chorus swept by two sine LFOs of
// the synthesis library, and a ping-pong echo. Buffers are fixed and owned; the
// processing allocates nothing.
#pragma once

#include "QuenvarLibAudio/Commun/CLfoSin.h"

namespace standin {

class CChorus
{
public:
    // Allocates the LFO tables; false when that fails.
    bool Init(float rate);
    void ChgtFreq(float rate);
    void SetRate(float hz);
    void Efface();
    // Processes `n` samples of both channels in place. `mix` 0 leaves them untouched.
    void Traite(float* left, float* right, int n, float mix, float centreMs);

private:
    static constexpr int kTaille = 16384; // 85 ms at 192 kHz
    float mGauche[kTaille] = {};
    float mDroite[kTaille] = {};
    int mPosition = 0;
    float mFreqEch = 44100.0f;
    CLfoSin mLfoGauche, mLfoDroite;
};

class CEcho
{
public:
    void ChgtFreq(float rate) { mFreqEch = rate; }
    void Efface();
    // Processes `n` samples in place: echoes of `delayMs` (limited to the buffer)
    // bouncing between the channels, `mix` of wet signal, feedback rising with it.
    void Traite(float* left, float* right, int n, float mix, float delayMs);

private:
    static constexpr int kTaille = 131072; // 680 ms at 192 kHz
    float mGauche[kTaille] = {};
    float mDroite[kTaille] = {};
    int mPosition = 0;
    float mFreqEch = 44100.0f;
};

} // namespace standin
