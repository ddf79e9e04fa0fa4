// Envelope follower with gate: follows the amplitude of its audio input with a
// one-pole smoother and compares the envelope, or a side-chain signal, against
// a threshold with +-1 dB of hysteresis, giving a gate and its inverse.
#pragma once

#include "QuenvarLibAudio/Commun/Buffer_Audio.h"
#include "QuenvarLibAudio/Commun/CBufferPool.h"

class CSuiveur
{
public:
    // Connection numbers.
    static constexpr long kEntreeAudio = 1;
    static constexpr long kEntreeDetection = 2;
    static constexpr long kSortieEnveloppe = 3;
    static constexpr long kSortieGate = 4;
    static constexpr long kSortieGateInverse = 5;

    CSuiveur();
    CSuiveur(const CSuiveur&) = delete;
    CSuiveur& operator=(const CSuiveur&) = delete;

    // Start values, inputs unconnected, counts 0, inactive, stopped; the first
    // argument is not used. Output blocks are taken from the pool when outputs
    // are first taken. Returns 0.
    int Init(long inutilise, CBufferPoolAudio* pool);
    void Fin() {}
    // Sets the library's rate values for every module, then the coefficient.
    void ChgtFreq(float freqEch);

    void set_ReponseTime(float ms);
    void set_Seuil(float dB);
    void set_mReponseCourte(long courte) { mReponseCourte = courte != 0 ? 1 : 0; }

    void SetAdrBufferInput(long numero, Buffer_Audio* adr);
    void LibereAdrInput(long numero, long inutilise = 0);
    // Any number counts as a use of the module; 3, 4 and 5 return their handles (null otherwise).
    Buffer_Audio* GetAdrOutput(long numero);
    void LibereAdrOutput(long numero, long inutilise = 0);

    bool OnOff() const { return mActif != 0; }
    void set_etat(long etat) { mEtat = static_cast<int>(etat); }

    // Per-block work.
    void GestionSuiveur();

    float GetEnveloppe() const { return mEnveloppe; }
    float GetCoefficient() const { return mCoefReponse; }
    float GetSeuil() const { return mSeuil; }
    float GetSeuilBas() const { return mSeuilBas; }
    float GetSeuilHaut() const { return mSeuilHaut; }
    int GetTraitement() const { return mTraitement; }

private:
    float Ouverture(float v) const;
    void Decide(float v, int i);
    void DecideBloc(float v);

    Buffer_Audio mSortieEnveloppe;
    Buffer_Audio mSortieGate;
    Buffer_Audio mSortieGateInverse;
    int mTraitement = 1;
    Buffer_Audio* mEntreeAudio = nullptr;
    Buffer_Audio* mEntreeDetection = nullptr;
    int mDetectionConnectee = 0;
    int mCompteTotal = 0;
    int mActif = 0;
    int mChange = 0;
    int mEtat = kEtatArret;
    int mCompteEntree = 0;
    float mEnveloppe = 0.0f;
    float mTempsReponse = 20.0f;
    float mCoefReponse = 1.0f;
    float mSeuil = 0.5f;
    float mSeuilBas = 0.5f;
    float mSeuilHaut = 0.5f;
    float mRapportHysteresis = 1.0f;
    int mReponseCourte = 0;

    // Uses of each output. The gate count is the uses of outputs 4 and 5. The
    // envelope block also serves the gate as its detection signal, so it is
    // held while any of the three outputs is taken.
    int CompteGate() const { return mCompteGate + mCompteGateInverse; }
    void PrendBlocEnveloppe();
    void RendBlocEnveloppe();
    int mCompteEnveloppe = 0;
    int mCompteGate = 0;
    int mCompteGateInverse = 0;
    int mBlocEnveloppe = 0;
    CBufferPoolAudio* mPool = nullptr;
};
