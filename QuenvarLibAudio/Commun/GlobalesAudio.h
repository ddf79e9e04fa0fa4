// Process-wide sample-rate values of the synthesis library. The synthesizer
// and the filters set them; modules derive their coefficients from them in
// Init and ChgtFreq. They are constant-initialised to 44100 Hz.
#pragma once

extern float mFreqEch;                // sample rate in Hz
extern float mFreqEchKilo;            // sample rate / 1000
extern float mUnSurFreqEch;           // 1 / sample rate
extern float mUnSurNbEchDeltaFreqEch; // sample rate / 32000
extern float mNbEchDeltaFreqEch;      // 32000 / sample rate

// Sets all five values from one rate in Hz.
void SetFreqEchGlobale(float freqEch);

// One-pole glide coefficient 1 - e^(-n / (T * fs / 1000)) for a time constant of
// tempsMs, applied every n samples (32 per block, 1 per sample), at the current rate.
float CoefficientGlissement(float tempsMs, float n);
