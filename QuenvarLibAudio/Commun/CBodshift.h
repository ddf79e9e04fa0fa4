// Frequency shifter (single-sideband modulation): the input passes an
// eighth-order low-pass, two all-pass chains split it into two signals about
// 90 degrees apart, each is multiplied by a sine oscillator in cosine or sine
// phase, and the sum and the difference of the products are the two shifted
// outputs; a third output crossfades between them. The shift can be modulated
// by up to three inputs in one of six ways.
#pragma once

#include "QuenvarLibAudio/Commun/Buffer_Audio.h"
#include "QuenvarLibAudio/Commun/CBufferPool.h"

// Parameter record of the frequency shifter.
struct ParamBodshift
{
    int mEnTete = 0;             // header common to parameter records, not read here
    float mFrequence = 100.0f;   // shift, Hz (code 34)
    float mAmount1 = 1.0f;       // modulation amounts (code 37)
    float mAmount2 = 1.0f;
    float mAmount3 = 1.0f;
    int mModeModulation = 1;     // 0 .. 5 (code 34)
    float mMix = 0.5f;           // 0 gives the sum, 1 the difference at output 7 (code 34)
};

class CBodshift
{
public:
    // Connection numbers.
    static constexpr long kEntreeAudio = 1;
    static constexpr long kEntreeMod1 = 2;
    static constexpr long kEntreeMod2 = 3;
    static constexpr long kEntreeMod3 = 4;
    static constexpr long kSortieSomme = 5;
    static constexpr long kSortieDifference = 6;
    static constexpr long kSortieMix = 7;

    // Parametrage codes.
    static constexpr long kCodeReglages = 34;
    static constexpr long kCodeAmounts = 37;

    static constexpr int kOrdreFiltre = 8;
    static constexpr int kNbSectionsDephasage = 10; // chain A: 0 .. 4, chain B: 5 .. 9

    // Input low-pass b0 .. b8 then a1 .. a8; all-pass coefficients of chains A and B.
    static const float sCoefficients_entree[2 * kOrdreFiltre + 1];
    static const float sCoefficients_dephaz[kNbSectionsDephasage];

    CBodshift();
    CBodshift(const CBodshift&) = delete;
    CBodshift& operator=(const CBodshift&) = delete;

    // Start values, memories cleared, inputs disconnected, use counts 0,
    // inactive, stopped. Output blocks are taken from the pool when outputs are
    // first taken. Returns 0.
    int Init(float freqEch, CBufferPoolAudio* pool);
    void Fin();
    void ChgtFreq(float freqEch);

    void SetAdrBufferInput(long numero, Buffer_Audio* adr);
    void LibereAdrInput(long numero);
    // Any number counts as a use of the module; 5, 6 and 7 return their handles (null otherwise).
    Buffer_Audio* GetAdrOutput(long numero);
    void LibereAdrOutput(long numero);

    bool OnOff() const { return mActif != 0; }
    void set_etat(long etat) { mEtat = static_cast<int>(etat); }

    void Parametrage(const ParamBodshift* param, long code);

    // Per-block work; scratch is a block of 32 floats that the module clears
    // and uses for the summed modulation.
    void GestionBodshift(float* scratch);

    float GetFrequenceBase() const { return mFrequenceBase; }
    float GetDecalage() const { return mDecalage; }
    float GetDecalageCible() const { return mDecalageCible; }
    float GetPhaseCosinus() const { return mPhaseCosinus; }
    float GetPhaseSinus() const { return mPhaseSinus; }
    float GetCoefficientGlissement() const { return mCoefGlissement; }

private:
    void PasDecalage(float m);
    float ModulationBloc() const;
    float ModulationEchantillon(int i) const;
    bool SortieUtilisee() const { return mCompteSomme > 0 || mCompteDifference > 0 || mCompteMix > 0; }

    float mFreqEch = 44100.0f;
    float mUnSurFreqEch = 1.0f / 44100.0f;
    float* mModulation = nullptr;
    int mModulationParBloc = 1;
    int mModeModulation = 1;
    float mMix = 0.5f;
    float mCoefGlissement = 0.0f;
    Buffer_Audio* mEntreeAudio = nullptr;
    Buffer_Audio* mEntreesMod[3] = {nullptr, nullptr, nullptr};
    Buffer_Audio mSortieSomme;
    Buffer_Audio mSortieDifference;
    Buffer_Audio mSortieMix;
    int mCompteSomme = 0;
    int mCompteDifference = 0;
    int mCompteMix = 0;
    int mCompteTotal = 0;
    int mActif = 0;
    int mEtat = kEtatArret;
    double mEntreesFiltre[kOrdreFiltre] = {};
    double mSortiesFiltre[kOrdreFiltre] = {};
    double mEntreesDephasage[kNbSectionsDephasage] = {};
    double mSortiesDephasage[kNbSectionsDephasage] = {};
    const float* mTable = nullptr;
    int mTailleTable = 0;
    float mPhaseCosinus = 2048.0f;
    float mPhaseSinus = 0.0f;
    float mIncrement = 0.0f;
    float mFrequenceBase = 100.0f;
    float mFrequenceBaseCible = 100.0f;
    float mDecalage = 0.0f;
    float mDecalageCible = 0.0f;
    float mAmounts[3] = {1.0f, 1.0f, 1.0f};
    CBufferPoolAudio* mPool = nullptr;
};
