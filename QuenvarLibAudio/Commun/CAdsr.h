// Attack-decay-sustain-release envelope with an optional slope stage between the
// attack and the decay.
//
// Every stage is a one-pole segment aimed beyond its end level, so it ends in
// finite time and then jumps to that level exactly. The gate is read from the
// first four samples of the trigger block (above 0.4 on, below 0.1 off, between
// keeps the last gate). A release switch, the sustain pedal and a hold function
// change the release. GestionAdsr returns the stage, which the voice reads.
#pragma once

#include "QuenvarLibAudio/Commun/Buffer_Audio.h"
#include "QuenvarLibAudio/Commun/CBufferPool.h"
#include "QuenvarLibAudio/Commun/CModule.h"
#include "QuenvarLibAudio/Commun/ConnexionModule.h"

class CAdsr : public CModule
{
public:
    // Stages reported by GestionAdsr.
    static constexpr int kDebut = 0;
    static constexpr int kAttaque = 1;
    static constexpr int kDecay = 2;
    static constexpr int kSustain = 3;
    static constexpr int kRelease = 4;
    static constexpr int kFini = 5;
    static constexpr int kEteint = 6;
    static constexpr int kSlop = 7;

    CAdsr();
    CAdsr(const CAdsr&) = delete;
    CAdsr& operator=(const CAdsr&) = delete;

    int Init(CBufferPoolAudio* pool);
    void ChgtFreq();
    void Fin();

    void set_temps_attaque(float ms);
    void set_temps_decay(float ms);
    void set_temps_slop(float ms);
    void set_temps_release(float ms);
    void set_niveau_slop(float niveau) { mNiveauSlop = niveau; }
    void set_niveau_sustain(float niveau) { mNiveauSustain = niveau; }
    void set_niveau_attaque(float niveau) { mNiveauAttaque = niveau; }
    void set_niveau_debut(float niveau) { mNiveauDebut = niveau; }
    void set_presence_sustain(int) {}
    void set_Type(int type);

    void ReleaseOn(int on) { mReleaseOn = on != 0; }
    void SustainPedal(int on) { mSustainPedal = on != 0; }
    void HoldPedal(int on);
    void ReStart();
    void AllNoteOff();

    void SetAdrBufferTrigg(Buffer_Audio* trigg) { mTrigg = trigg; }
    void LibereAdrTrigg() { mTrigg = nullptr; }
    int SetAdrModulation(int input, Buffer_Audio* source, int id);

    Buffer_Audio* GetAdrOutput();
    void LibereAdrOutput();

    int GestionAdsr();

    // Read-only views, for the owner's checks.
    int Etat() const { return mEtat; }
    int Gate() const { return mGate; }
    double Valeur() const { return mValeur; }
    float Pic() const { return mPic; }
    float TempsAttaque() const { return mTempsAttaque; }
    float TempsDecay() const { return mTempsDecay; }
    float TempsRelease() const { return mTempsRelease; }
    float CoefSlop() const { return mCoefSlop; }
    float CoefReleaseRapide() const { return mCoefReleaseRapide; }
    float CoefReleaseCourt() const { return mCoefReleaseCourt; }
    float Depassement() const { return mDepassement; }
    float SousDepassement() const { return mSousDepassement; }
    int NbModulations(int input) const;

private:
    void GestionAdsrEnveloppe();
    void TraitBufferModulation();
    int MajBufferSortieAttaque(int debut);
    int MajBufferSortieSlop(int debut);
    int MajBufferSortieDecay(int debut);
    int MajBufferSortieSustain(int debut);
    int MajBufferSortieRelease(int debut);
    void EcritDepuis(int debut);
    CListeModulation<10>* ListeModulation(int input);

    CBufferPoolAudio* mPool = nullptr;
    int mEtat = kFini;
    int mGate = 0;
    int mRelache = 1;
    int mRestart = 0;
    int mEnCours = 0;
    double mValeur = 0.0;
    float mCoefAttaqueUtil = 0.0f;
    float mCoefDecayUtil = 0.0f;
    float mCoefSlop = 0.0f;
    float mCoefReleaseUtil = 0.0f;
    float mCoefSustain = 0.0f;
    float mNiveauSlop = 1.0f;
    float mPic = 1.0f;
    float mNiveauSustain = 0.0f;
    float mTempsAttaque = 1.0f;
    float mTempsDecay = 1.0f;
    float mTempsRelease = 1.0f;
    float mCoefAttaque = 0.0f;
    float mCoefDecay = 0.0f;
    float mCoefRelease = 0.0f;
    float mCoefReleaseCourt = 0.0f;
    float mCoefReleaseRapide = 0.0f;
    float mSeuil = 0.001f;
    float mDepassement = 1.05f;
    float mSousDepassement = 0.2f;
    int mReleaseOn = 1;
    int mSustainPedal = 0;
    int mSortieUtilisee = 0;
    int mSortieEffacee = 0;
    int mUtilisateurs = 0;
    int mType = 0;
    Buffer_Audio mSortie;
    Buffer_Audio* mTrigg = nullptr;
    CListeModulation<10> mModulation12;
    CListeModulation<10> mModulation10;
    CListeModulation<10> mModulation11;
    CListeModulation<10> mModulation9;
    int mHold = 0;
    int mHoldLatch = 0;
    float mNiveauAttaque = 1.0f;
    float mNiveauDebut = 0.0f;
};
