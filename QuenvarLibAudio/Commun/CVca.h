// Voltage-controlled amplifier: two audio inputs with amounts, DC removal, a
// modulation block (linear or in decibels, sources added or multiplied) and a
// gliding overall level. Output 4 carries the result; output 5 the same through a
// one-pole low-pass at about 127 Hz.
#pragma once

#include "QuenvarLibAudio/Commun/Buffer_Audio.h"
#include "QuenvarLibAudio/Commun/CBufferPool.h"
#include "QuenvarLibAudio/Commun/ConnexionModule.h"

struct SEntreeModulationVca : SEntreeModulation
{
    int mDecibel = 0;
};

class CVca
{
public:
    // Input and output numbers.
    static constexpr long kEntree1 = 2;
    static constexpr long kEntree2 = 3;
    static constexpr long kSortie1 = 4;
    static constexpr long kSortie2 = 5;

    CVca();
    CVca(const CVca&) = delete;
    CVca& operator=(const CVca&) = delete;

    int Init(CBufferPoolAudio* pool);
    void ChgtFreq();
    void Fin();

    void SetAdrBufferInput(int input, Buffer_Audio* source);
    void LibereAdrInput(long input);
    Buffer_Audio* GetAdrOutput(long output);
    void LibereAdrOutput(long output);
    int OnOff() const { return (mOn || mArretEnAttente) ? 1 : 0; }

    void SetActif(long etat) { mEtat = static_cast<int>(etat); }
    void setType(int type) { mType = type; }
    void set_AmountIn1(float amount) { mAmountIn1 = amount; }
    void set_AmountIn2(float amount) { mAmountIn2 = amount; }
    void SetNiveauGeneral(float niveau) { mNiveauCible = niveau; }
    int SetAdrModulation(Buffer_Audio* source, int id);
    void LibereAdrModulation(long id) { mModulation.RetireToutes(static_cast<int>(id)); }
    void set_AmountAm(int id, float amount, int decibel);
    void set_SoftClipping(long) {}

    // One block. work: the caller's work area; its first 32 floats receive the modulation block.
    void GestionVca(float* work);

    // Read-only views, for the owner's checks.
    float Niveau() const { return mNiveau; }
    float EstimationDC() const { return mEstimationDC; }
    float EtatPasseBas() const { return mEtatPasseBas; }
    float EtatLissageModulation() const { return mEtatLissageModulation; }
    int NbModulations() const { return mModulation.Nombre(); }
    int Etat() const { return mEtat; }

private:
    void TraitBufferModulation(float* work);
    void CoefficientsFiltres();

    CBufferPoolAudio* mPool = nullptr;
    float* mBlocModulation = nullptr;
    Buffer_Audio* mEntree1 = nullptr;
    Buffer_Audio* mEntree2 = nullptr;
    Buffer_Audio mSortie1;
    Buffer_Audio mSortie2;
    int mUtilisateursSortie2 = 0;
    int mUtilisateursSortie1 = 0;
    CListeModulation<12, SEntreeModulationVca> mModulation;
    float mEtatLissageModulation = 0.0f;
    int mOn = 0;
    int mArretEnAttente = 0;
    int mEtat = kEtatArret;
    int mNbEntrees = 0;
    int mUtilisateurs = 0;
    float mAmountIn1 = 1.0f;
    float mAmountIn2 = 1.0f;
    int mEntree1Active = 0;
    int mEntree2Active = 0;
    float mNiveau = 1.0f;
    float mNiveauCible = 1.0f;
    float mCoefLissageNiveau = 0.0f;
    float mCoefLissageModulation = 0.0f;
    float mEstimationDC = 0.0f;
    float mSortie1Precedente = 0.0f;
    float mEtatPasseBas = 0.0f;
    float mRetourPasseBas = 0.0f;
    float mGainPasseBas = 0.0f;
    float mPoleDC = 0.0f;
    float mGainDC = 0.0f;
    int mType = 0;
};
