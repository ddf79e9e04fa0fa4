// The voice filter: up to four audio inputs with gliding gains, mixed and filtered
// into one 32-sample block per block.
//
// Mode 0 is a non-linear four-pole ladder low-pass run at twice the sample rate
// (two sub-steps per sample) and brought back by an 11-tap half-band low-pass,
// in two voicings (type 4 and type 5). Modes 1 to 3 are a state-variable
// high-pass, band-pass and band-reject filter, also iterated twice per sample.
// The cutoff is set in Hz and modulated in semitones (input 0); the resonance is
// set directly and, in mode 0, modulated by input 1; input 2 carries the audio.
#pragma once

#include "QuenvarLibAudio/Commun/Buffer_Audio.h"
#include "QuenvarLibAudio/Commun/CBufferPool.h"
#include "QuenvarLibAudio/Commun/CFiltrageLadder.h"
#include "QuenvarLibAudio/Commun/ConnexionModule.h"

// An audio input of the filter: a modulation entry whose amount is the target of
// a gain that glides per sample.
// Coefficients of the ladder's resonance compensation and its upper cutoff limit.
struct SLigneLadder;

struct SEntreeAudioFiltre : SEntreeModulation
{
    float mGain = 0.0f;
};

class CFiltrage
{
public:
    // Input numbers of SetAdrBufferInput, LibereAdrInput and SetAmount.
    static constexpr int kEntreeFrequence = 0;
    static constexpr int kEntreeResonance = 1;
    static constexpr int kEntreeAudio = 2;

    // Filter modes.
    static constexpr int kPasseBas = 0;
    static constexpr int kPasseHaut = 1;
    static constexpr int kPasseBande = 2;
    static constexpr int kCoupeBande = 3;

    // Ladder voicings.
    static constexpr int kTypeHalcyn = 4;
    static constexpr int kTypeVantor = 5;

    static constexpr int kTailleHistorique = 11;
    static const double kDecimCoeff[kTailleHistorique];

    CFiltrage();
    ~CFiltrage();
    CFiltrage(const CFiltrage&) = delete;
    CFiltrage& operator=(const CFiltrage&) = delete;

    int Init(float freqEch, CBufferPoolAudio* pool);
    void ChgtFreq(float freqEch);
    void InitLissage();
    void Fin();

    int SetAdrBufferInput(int input, Buffer_Audio* source, int id);
    void LibereAdrInput(int input, int id);
    void SetAmount(int id, float amount, int input);

    Buffer_Audio* GetAdrOutput();
    void LibereAdrOutput();
    int OnOff() const { return mSortieUtilisee; }

    void set_etat(long etat);
    void set_Type(int type) { mType = type; }
    void SetFilterMode(int mode) { mMode = mode; }
    void set_tune(float tune) { mTune = tune; }
    void set_cutoff(float hz);
    void set_resonnance(float resonance);
    void Bruit(float amount, float glide);

    // One block. work: a caller-owned area of at least 64 floats the filter may overwrite.
    void Filtrage(float* work);

    // One block of several filters: the same as Filtrage on each in turn, with the
    // ladders of those in mode 0 computed side by side (one lane each). No filter of
    // the group may read the output of another: all of them take their inputs before
    // any of them writes its output. travail[i] is the work area of filtres[i]; the
    // work areas must be distinct. Groups larger than kMaxGroupe go in turns.
    static constexpr int kMaxGroupe = kVoiesGroupeLadder;
    using CEspaceGroupe = SBlocsLadder<kMaxGroupe>;
    static void FiltrageGroupe(CFiltrage* const* filtres, float* const* travail, int nombre, CEspaceGroupe& espace);

    // Whether the side-by-side ladders run on 256-bit registers (AVX2, when the
    // processor has it and it is allowed). Both kernels give the same bits; checks
    // compare them by disallowing AVX2 for a while. Not synchronised: set it while no
    // filter renders.
    static bool LadderAvx2();
    static void AutoriseLadderAvx2(bool autorise);

    // Read-only views of the state, for the owner's checks.
    double CutoffUtilise() const
    {
        ActualiseCoefficients();
        return mCutoffUtilise;
    }
    double ResonanceUtilisee() const { return mResonanceUtilisee; }
    double Resonance() const { return mResonance; }
    double Cutoff() const { return mCutoff; }
    double CutoffLisse() const { return mCutoffLisse; }
    double Kick() const { return mKick; }
    float GainLadder() const
    {
        ActualiseCoefficients();
        return mGainLadder;
    }
    int Mode() const { return mMode; }
    int Type() const { return mType; }
    int Etat() const { return mEtat; }
    int NbEntrees(int input) const;
    int FlagAudio() const { return mFlagAudio; }
    int FlagBloc() const { return mFlagBloc; }
    // Every recursive state (ladder, state-variable, glides), for checks on decay.
    static constexpr int kNbEtats = 14;
    void EtatsRecursifs(double (&etats)[kNbEtats]) const;

    // Upper cutoff limit of the ladder at the current rate (per block or per sample).
    double LimiteLadder(bool parEchantillon) const;

private:
    bool DebutBloc(float* work);
    void TraitBufferModulationFreq();
    void TraitBufferEntree();
    void FiltrageLowNonLin();
    void FiltrageSVHigh();
    void FiltrageSVBand();
    void FiltrageSVBandReject();
    void CalculFiltreSVHigh();
    void CalculFiltreSVBand();
    void CalculFiltreSVBandReject();

    template <int L>
    bool PrepareLadder(SBlocsLadder<L>& b, int voie, SVoieLadder& v);
    template <int L>
    void TermineLadder(const SBlocsLadder<L>& b, int voie);
    template <int L>
    static void LadderGroupe(SBlocsLadder<L>& b, const SVoieLadder* voies, int n, bool avx2);
    template <int Sortie>
    void PasSV();
    template <int Sortie>
    void FiltrageSV();
    double CutoffDeModulation(float demiTons) const;
    void CoefficientsLadder(double f, bool parEchantillon);
    void CoefficientsLadder(double f, const SLigneLadder& ligne, double limite, float unSurFreqEch) const;
    void ActualiseCoefficients() const;
    void CoefficientsSV();
    void EcraseEtats();

    CBufferPoolAudio* mPool = nullptr;
    float mCoefLissageModulation = 0.0f;
    float mCoefLissageEntree = 0.0f;
    float mCoefLissageCutoff = 0.0f;
    mutable double mCutoffUtilise = 0.0;
    double mResonanceUtilisee = 0.4;
    double mEchelleThermiqueInverse = 40000.0;
    float* mBlocEntree = nullptr;
    float* mBlocModulation = nullptr;
    float mEtatLissageModulation = 0.0f;
    float mModulationResonance = 0.0f;
    float mEchantillonEntree = 0.0f;
    float mEchantillonSortie = 0.0f;
    double mEtage[4] = {0.0, 0.0, 0.0, 0.0};
    double mEtage4Precedent = 0.0;
    double mRetourLadder = 0.0;
    double mHigh = 0.0;
    double mBand = 0.0;
    double mLow = 0.0;
    double mNotch = 0.0;
    double mHistoriqueLadder[kTailleHistorique] = {};
    int mIndexHistoriqueLadder = 0;
    double mHistoriqueModulation[kTailleHistorique] = {};
    int mIndexHistoriqueModulation = 0;
    double mResonance = 1.0;
    double mCutoffModuleBase = 0.0;
    double mCutoffLisse = 0.0;
    double mCutoff = 10000.0;
    double mUnSurDoubleFreqEch = 1.0 / 88200.0;
    float mTune = 1.0f;
    int mMode = 0;
    // The ladder coefficients of the last sample computed. When the side-by-side
    // ladder drew them sample by sample, the filter's own copy is computed only when
    // it is asked for, from the cutoff and the values it was drawn with.
    mutable double mCutoffNormalise = 0.0;
    mutable double mFacteurAccord = 0.0;
    mutable double mCompensationResonance = 0.0;
    mutable float mGainLadder = 0.0f;
    mutable bool mCoefficientsEnAttente = false;
    double mCutoffEnAttente = 0.0;
    const SLigneLadder* mLigneEnAttente = nullptr;
    double mLimiteEnAttente = 0.0;
    float mUnSurFreqEchEnAttente = 0.0f;
    CListeModulation<12> mModFreq;
    CListeModulation<10> mModResonance;
    CListeModulation<5, SEntreeAudioFiltre> mEntreesAudio;
    int mEtat = kEtatArret;
    int mSortieUtilisee = 0;
    int mUtilisateurs = 0;
    Buffer_Audio mSortie;
    double mGainKick = 2.5;
    float mLissageDerive = 0.000002f;
    float mAmountDerive = 0.1f;
    double mEtatChaos = 0.1;
    double mParametreChaos = 1.0;
    float mDerive = 0.0f;
    float mSvQ = 0.0f;
    double mSvFrequence = 0.0;
    double mSvAmortissement = 0.0;
    int mFlagAudio = 0;
    int mFlagBloc = 0;
    double mKick = 0.0;
    int mType = 0;
};
