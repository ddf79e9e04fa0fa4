// Analog-style oscillator: band-limited saw, pulse and triangle, a sine, a mix of
// selected waves, an auxiliary sum and a sync signal for slave oscillators.
//
// Edges are band-limited by adding an oversampled step response around the exact
// sub-sample instant of each edge, with zero latency: the part of a step before its
// edge is produced by looking eight samples ahead at the end of each block. The
// pitch wanders with slowly filtered noise, edge heights vary with a chaotic sequence,
// and every note starts at a phase from another chaotic sequence.
#pragma once

#include "QuenvarLibAudio/Commun/Buffer_Audio.h"
#include "QuenvarLibAudio/Commun/CBufferPool.h"
#include "QuenvarLibAudio/Commun/ConnexionModule.h"

#include <cstdint>

class COscillateurDSP
{
public:
    // Output numbers.
    enum
    {
        kSortieScie = 0,
        kSortiePulse = 1,
        kSortieTriangle = 2,
        kSortieSinus = 3,
        kSortieMix = 4,
        kSortieSynchro = 5,
        kSortieAuxiliaire = 6,
        kNbSorties = 7
    };

    // FM entries carry two further ints given with the amount.
    struct SEntreeFM : SEntreeModulation
    {
        int mOptionA = 0;
        int mOptionB = 0;
    };
    using ListeFM = CListeModulation<12, SEntreeFM>;
    using ListeAM = CListeModulation<12>;
    using ListePWM = CListeModulation<10>;

    COscillateurDSP();

    int Init(int voie, int oscillateur, CBufferPoolAudio* pool);
    void ChgtFreq();
    void InitCreneau();
    void ChangementMateriel(int type);
    void Restart();
    void Actif(int etat);
    int OnOff() const { return mActif; }
    void Fin() {}

    void SetFreq(float f, int basseFrequence);
    void SetWidth(float x);
    void DetuneOscillateur(float facteur) { mDetune = facteur; }
    void Bruit(float profondeur, float lissage);
    void SetWave(int scie, int pulse, int triangle, int);
    void SetSynchro(int on) { mSynchroOn = on != 0; }

    int SetAdrBufferInputModulationFM(Buffer_Audio* in, int code) { return mFM.Ajoute(in, code); }
    int SetAdrBufferInputModulationAM(Buffer_Audio* in, int code) { return mAM.Ajoute(in, code); }
    int SetAdrBufferInputModulationPWM(Buffer_Audio* in, int code) { return mPWM.Ajoute(in, code); }
    void SetAmountFM(int code, float amount, int a, int b);
    void SetAmountAM(int code, float amount);
    void SetAmountPWM(int code, float amount);
    void LibereAdrInputModulationFM(int code) { mFM.RetireToutes(code); }
    void LibereAdrInputModulationAM(int code) { mAM.RetireToutes(code); }
    void LibereAdrInputModulationPWM(int code) { mPWM.RetireToutes(code); }
    void SetAdrBufferInputSynchro(Buffer_Audio* maitre) { mEntreeSynchro = maitre; }
    void LibereAdrInputSynchro() { mEntreeSynchro = nullptr; }

    Buffer_Audio* GetAdrOutput(int n);
    Buffer_Audio* GetAdrOutputSynchro();
    int LibereAdrOutput(int n);

    void Synthese();

    // Observers.
    int GetType() const { return mType; }
    int GetEtat() const { return mEtat; }
    int GetOs() const { return mOs; }
    int GetPremierTap() const { return mPremier; }
    const float* GetTablePulse() const { return mTablePulse; }
    const float* GetTableScie() const { return mTableScie; }
    double GetPhase() const { return mPhase; }
    double GetAngleSinus() const { return mAngle; }
    float GetLargeur() const { return mLargeurLisse; }
    int GetNbUtilisateurs() const { return mNbUtilisateurs; }
    const ListeFM& GetListeFM() const { return mFM; }
    const ListeAM& GetListeAM() const { return mAM; }
    const ListePWM& GetListePWM() const { return mPWM; }

private:
    // Period quantities of one frequency.
    struct SPeriode
    {
        double w;         // phase step per sample
        double e;         // wrap threshold
        int64_t pas;      // table steps per period
        int64_t pasHaut;  // table steps of the high part of the pulse
        double g;         // falling-edge threshold
    };

    void Periode(float f, double largeur, SPeriode& p) const;
    void CalculePeriode(float f, double largeur, SPeriode& p) const;
    int Offset(double phase, int64_t pas, int64_t reference) const;
    int OffsetSynchro(float valeur) const;
    void AjouteMarche(float* acc, int s, float h, int e, const float* table) const;
    void AjouteAvantMarche(float* acc, int position, float h, int e, const float* table) const;
    static void ReporteCorrection(float* acc);

    void Generation();
    void TraitBufferModulation(bool scie, bool pulse, bool triangle);
    void ConversionFrequences();
    void FacteursDerive();
    void PasseScieEtPulse(bool scie, bool pulse, float* sortieScie, float* sortiePulse, float* aux);
    void AnticipationScieEtPulse(bool scie, bool pulse);
    void PasseTriangle(float* sortie, float* aux);
    void PasseSinus(float* sortie);
    void PasseSynchro(float* sortie);

    CBufferPoolAudio* mPool = nullptr;
    int mVoie = 0;
    int mOscillateur = 0;
    int mType = 11;

    // Outputs.
    Buffer_Audio mSorties[kNbSorties];
    int mComptes[kNbSorties] = {};
    int mNbUtilisateurs = 0;
    int mActif = 0;

    // Inputs.
    ListeFM mFM;
    ListeAM mAM;
    ListePWM mPWM;
    Buffer_Audio* mEntreeSynchro = nullptr;
    bool mSynchroOn = false;

    // Step tables for the current rate.
    const float* mTablePulse = nullptr;
    const float* mTableScie = nullptr;
    int mOs = 512;
    int mLongueur = 0;
    int mPremier = 0;
    int mOffsetMin = 0;
    int mOffsetMax = 0;
    double mFreqSurEch = 0.0;

    // The last two periods computed, with what they were computed from: the same
    // frequency and width come back block after block.
    struct SPeriodeMemorisee
    {
        float f = 0.0f;
        double largeur = -1.0;
        float freqEch = 0.0f;
        double freqSurEch = 0.0;
        SPeriode p = {};
    };
    mutable SPeriodeMemorisee mPeriodes[2];
    mutable int mProchainePeriode = 0;

    // Parameters.
    float mFreqCible = 100.0f;
    bool mBasseFrequence = false;
    float mLargeurCible = 0.1f;
    float mLargeurLisse = 0.1f;
    float mDetune = 1.0f;
    bool mWaveScie = false;
    bool mWavePulse = false;
    bool mWaveTriangle = false;
    float mProfondeurDerive = 1.0f;
    float mLissageDerive = 2e-6f;

    // Running state.
    int mEtat = kEtatArret;
    bool mPremierBloc = true;
    bool mCalcule = false; // a block was computed since the last reset
    double mPhase = 0.0;
    float mPulse = 0.5f;
    int mEtatPulse = 1;
    double mPhaseTriangle = 0.0;
    float mCarre = 0.5f;
    int mEtatCarre = 1;
    double mPhaseSynchro = 0.0;
    double mAngle = 0.0; // kept in [0, 2 pi)
    float mAccScie[48] = {};   // positions -8 .. 39 of the block
    float mAccPulse[48] = {};
    float mAccCarre[48] = {};
    bool mScieCorrigee = false; // the accumulators may hold corrections
    bool mPulseCorrige = false;
    bool mCarreCorrige = false;
    float mDeriveScie[40] = {};  // A: saw resets
    float mDeriveFront[40] = {}; // B: pulse and square edges
    float mFreqCourante[kTailleBloc] = {};
    float mFreqPrecedente[kTailleBloc] = {};
    bool mCouranteParEchantillon = false;
    bool mPrecedenteParEchantillon = false;
    float mFreqBase = 100.0f;
    float mLargeurBloc = 0.1f;
    float mAMBloc = 0.0f;   // used in this block
    float mAMSuivant = 0.0f; // computed in this block, used in the next
    float mPWM_total = 0.0f;
    float mGainTriangle = 0.0f;
    float mIntegrateur = 0.4f;
    float mPasseBas = 0.0f;
    float mCoefPasseBas = 0.0f;
    double mChaosDepart = 0.0;
    float mChaosFront = 0.0f;
    int32_t mBruit = 10000000;
    float mBruitFiltre = 0.0f;
    float mFacteurPitch = 1.0f;
    float mNiveauScie = 1.0f;
    float mNiveauPulse = 1.0f;
    float mNiveauTriangle = 1.0f;
    float mSigneScie = 1.0f;
    float mFractionDepart = 0.0f;
};
