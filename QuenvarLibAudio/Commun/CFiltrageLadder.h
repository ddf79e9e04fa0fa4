// One block of the filter's non-linear ladder for L filters side by side: the
// per-sample inputs and coefficients, the recursive states and the outputs, one
// column (lane) per filter. The filter fills its lane, a kernel steps every lane
// through the block, and the filter takes its states and output back.
#pragma once

// Lanes of the workspace with which filters share the ladder (one voice's filter each).
constexpr int kVoiesGroupeLadder = 32;

template <int L>
struct SBlocsLadder
{
    static constexpr int kVoies = L;
    static constexpr int kEchantillons = 32;
    static constexpr int kHistorique = 11;

    // Per sample: the input with the kick added; the cutoff in Hz before the
    // ladder's limits, from which the coefficients are drawn when they follow the
    // modulation; the decimated output, scaled.
    alignas(64) double entree[kEchantillons][L];
    alignas(64) double cutoff[kEchantillons][L];
    alignas(64) double sortie[kEchantillons][L];

    // The stage gain and the feedback factor when they hold for the block.
    alignas(64) double gain[L];
    alignas(64) double retour[L];

    // Recursive states: the four stages, their tanh, stage 4 one sub-step back, the
    // saturated feedback, and the sub-step history (oldest first: the kernel starts
    // writing at position 0).
    alignas(64) double etage[4][L];
    alignas(64) double tanhEtage[4][L];
    alignas(64) double etage4Precedent[L];
    alignas(64) double retourLadder[L];
    alignas(64) double historique[kHistorique][L];

    // Saturation of each sub-step (threshold, 1 - threshold, 1 / (1.5 (1 - threshold)))
    // and the output scale.
    alignas(64) double seuil[2][L];
    alignas(64) double unMoinsSeuil[2][L];
    alignas(64) double inverse[2][L];
    alignas(64) double echelle[L];

    // What the coefficients are drawn with: the upper cutoff limit, the resonance
    // compensation c4, c3, c2, c1, c0, the resonance in use, 1 / (2 fs) and the
    // thermal scale.
    alignas(64) double limite[L];
    alignas(64) double compensation[5][L];
    alignas(64) double resonance[L];
    alignas(64) double unSurDoubleFreqEch[L];
    alignas(64) double echelleThermique[L];
};

// What a filter hands the group for its lane besides the states: where its input
// and modulation blocks are and where its output goes, the input offset (kick), and
// how its coefficients are drawn (from every sample's modulation, or once for the
// block with the values given).
struct SVoieLadder
{
    const float* entree = nullptr;
    const float* modulation = nullptr;
    float* sortie = nullptr;
    double kick = 0.0;
    double cutoffBase = 0.0;
    bool parEchantillon = false;
    double cutoff = 0.0;
    double gain = 0.0;
    double retour = 0.0;
};
