// Two-times resampler: up-sampling and down-sampling by two through one
// 66-tap symmetric low-pass, with its histories in window buffers.
#pragma once

#include "QuenvarLibAudio/Commun/Circular_Buffer.h"

class CEchantillonnage
{
public:
    static constexpr int kNbCoefficients = 66;
    static constexpr int kFenetreA = 33;  // lower-rate history (up-sampling)
    static constexpr int kCapaciteA = 65;
    static constexpr int kFenetreB = 66;  // higher-rate history (down-sampling)
    static constexpr int kCapaciteB = 131;

    // The filter, symmetric: sCoefficients[65 - i] == sCoefficients[i].
    static const float sCoefficients[kNbCoefficients];

    CEchantillonnage();
    CEchantillonnage(const CEchantillonnage&) = delete;
    CEchantillonnage& operator=(const CEchantillonnage&) = delete;

    // Clears both histories.
    void raz();

    // Reads 2n samples at the higher rate and writes n samples.
    void sous_ech2_buffer(const float* input, float* output, int n);
    // Reads n samples at the lower rate and writes 2n samples. An input sample
    // first shows in the pair of the following input sample.
    void sur_ech2_buffer(const float* input, float* output, int n);

private:
    float mStockageA[kCapaciteA];
    Circular_Buffer<float> mFenetreA;
    float mStockageB[kCapaciteB];
    Circular_Buffer<float> mFenetreB;
};
