// Noise source: output 2 gives white or pink noise as chosen by the type, output 3
// always pink noise. The level is the product of the amplitude inputs: a global list
// and, for a noise shared by all voices, one list per voice.
#pragma once

#include "QuenvarLibAudio/Commun/Buffer_Audio.h"
#include "QuenvarLibAudio/Commun/CBufferPool.h"
#include "QuenvarLibAudio/Commun/CModule.h"
#include "QuenvarLibAudio/Commun/ConnexionModule.h"

#include <cstdint>

class CNoise : public CModule
{
public:
    static constexpr int kSortieBruit = 2;
    static constexpr int kSortieRose = 3;
    static constexpr int kNbVoies = 32;

    using ListeAM = CListeModulation<4>;

    CNoise();

    void Init(CBufferPoolAudio* pool);
    void ChgtFreq() {}
    void Fin() {}
    int OnOff() const { return mActif; }
    void set_type(int type) { mType = type; }

    Buffer_Audio* GetAdrOutput(int n);
    int LibereAdrOutput(int n);

    int SetAdrBufferInputModulationAM(Buffer_Audio* in, int code, int voie);
    void SetAmountAM(int code, float amount, int voie);
    void LibereAdrInputModulationAM(int code, int voie);

    void GestionNoise(int voie);

    // Observers.
    float GetNiveau() const { return mNiveau; }
    int GetNbUtilisateurs() const { return mNbUtilisateurs; }
    const ListeAM* Liste(int voie) const;

private:
    ListeAM* ListeModifiable(int voie);
    float Rose(float x);

    CBufferPoolAudio* mPool = nullptr;
    Buffer_Audio mSortieBruit;
    Buffer_Audio mSortieRose;
    int mCompteBruit = 0;
    int mCompteRose = 0;
    int mNbUtilisateurs = 0;
    int mActif = 0;
    int mType = 0;
    int32_t mEtat = 10000000;
    float mB[7] = {};
    float mNiveau = 1.0f;
    ListeAM mAMGlobal;
    ListeAM mAMVoies[kNbVoies];
};
