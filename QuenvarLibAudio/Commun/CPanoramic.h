// Places a mono signal in the stereo field: left = p x input, right = (1 - p) x
// input, with the position p set directly, moved by modulation inputs and glided
// per block (5 ms). 1 is fully left, 0 fully right; no clamping.
#pragma once

#include "QuenvarLibAudio/Commun/Buffer_Audio.h"
#include "QuenvarLibAudio/Commun/CBufferPool.h"
#include "QuenvarLibAudio/Commun/ConnexionModule.h"

class CPanoramic
{
public:
    CPanoramic();
    virtual ~CPanoramic();
    CPanoramic(const CPanoramic&) = delete;
    CPanoramic& operator=(const CPanoramic&) = delete;

    void Init(CBufferPoolAudio* pool);
    void ChgtFreq();
    void Fin();

    void SetPan(float position) { mPosition = position; }
    void SetAdrBufferInput(Buffer_Audio* source);
    void LibereAdrBufferInput();
    void SetAmountInput(float amount) { mAmountEntree = amount; }

    int SetAdrBufferMod(Buffer_Audio* source, int id) { return mModulation.Ajoute(source, id); }
    void SetAmountMod(int id, float amount);
    void LibereAdrBufferMod(int id) { mModulation.RetireToutes(id); }

    Buffer_Audio* GetAdrOutputLeft();
    Buffer_Audio* GetAdrOutputRight();
    void LibereAdrOutputLeft();
    void LibereAdrOutputRight();

    void Mixage();

    // Read-only views, for the owner's checks.
    float Position() const { return mPosition; }
    float PositionUtilisee() const { return mPositionUtilisee; }
    float PositionLissee() const { return mPositionLissee; }
    float CoefLissage() const { return mCoefLissage; }
    float AmountEntree() const { return mAmountEntree; }
    int NbModulations() const { return mModulation.Nombre(); }

private:
    CBufferPoolAudio* mPool = nullptr;
    float mPosition = 0.5f;
    float mPositionUtilisee = 0.5f;
    float mPositionLissee = 0.5f;
    float mCoefLissage = 0.0f;
    Buffer_Audio mSortieGauche;
    int mUtilisateursGauche = 0;
    Buffer_Audio mSortieDroite;
    int mUtilisateursDroite = 0;
    Buffer_Audio* mEntree = nullptr;
    int mEntreeConnectee = 0;
    float mAmountEntree = 0.0f;
    CListeModulation<16> mModulation;
};
