// Looping multi-point envelope: three linear segments from point 0 through points
// 1 and 2 to point 3, where it sustains or loops, and an exponential release to
// point 4 when the gate falls. Seven loop modes repeat part of the path, by
// jumping back (modes 1 to 3) or by running back down the segments (modes 4 to
// 6), a set number of times or forever. Jumps of the value are smoothed; the
// output is the value times a gain (amount and modulation).
#pragma once

#include "QuenvarLibAudio/Commun/Buffer_Audio.h"
#include "QuenvarLibAudio/Commun/CBufferPool.h"
#include "QuenvarLibAudio/Commun/CModule.h"
#include "QuenvarLibAudio/Commun/ConnexionModule.h"

class CEnv4Points : public CModule
{
public:
    // States reported by Gestion.
    static constexpr int kRelease = 10;
    static constexpr int kFini = 11;
    static constexpr int kEteint = 12;

    static const int kLoopRepeat[8];
    static const int kLoopFwd[7];
    static const int kLoopJump[7];

    CEnv4Points();
    CEnv4Points(const CEnv4Points&) = delete;
    CEnv4Points& operator=(const CEnv4Points&) = delete;

    int Init(CBufferPoolAudio* pool);
    void ChgtFreq();
    void Fin();

    void set_niveau_point(int point, float niveau);
    void set_temps_point(int temps, float ms);
    void set_loop(float mode);
    void set_repeat(float repeat);

    void SetAmount(float amount) { mAmount = amount; }
    void SetAmount(int id, float amount);
    int SetAdrBufferModulation(Buffer_Audio* source, int id);
    void LibereAdrBufferModulation(int id) { mModulation.RetireToutes(id); }

    void SetAdrBufferTrigg(Buffer_Audio* trigg) { mTrigg = trigg; }
    void LibereAdrTrigg() { mTrigg = nullptr; }

    void HoldPedal(int on);
    void SustainPedal(int on) { mSustainPedal = on; }
    void ReleaseOn(int) {}
    void AllNoteOff();
    void ReStart();

    Buffer_Audio* GetAdrOutput();
    void LibereAdrOutput();

    int Gestion();

    // Read-only views, for the owner's checks.
    int Etat() const { return mEtat; }
    float Valeur() const { return mValeur; }
    float ValeurLissee() const { return mValeurLissee; }
    int LoopMode() const { return mLoopMode; }
    int Repeat() const { return mRepeat; }
    int CompteurBoucles() const { return mCompteurBoucles; }
    int LongueurSegment(int segment) const { return segment >= 1 && segment <= 3 ? mLongueur[segment - 1] : 0; }
    float Temps(int temps) const { return temps >= 1 && temps <= 5 ? mTemps[temps - 1] : 0.0f; }
    int NbModulations() const { return mModulation.Nombre(); }

private:
    void GestionEnveloppe();
    void DebutRelease();
    float Gain() const;
    void AvanceValeur();
    bool AvanceSegment(int segment, bool descend);

    CBufferPoolAudio* mPool = nullptr;
    int mSustainPedal = 0;
    int mEtat = kFini;
    int mGate = 0;
    int mRefresh = 0;
    float mValeur = 0.0f;
    float mValeurLissee = 0.0f;
    float mAmount = 1.0f;
    float mCoefLissage = 0.0f;
    float mSeuil = 0.001f;
    float mNiveau[5] = {0.0f, 1.0f, 1.0f, 1.0f, 0.0f};
    float mTemps[5] = {10.0f, 1.0f, 1.0f, 10.0f, 10.0f};
    int mCompteur = 0;
    int mLongueur[3] = {0, 0, 0};
    int mReleaseMonte = 0;
    float mPas[3] = {0.0f, 0.0f, 0.0f};
    float mCoefRelease[2] = {0.0f, 0.0f};
    int mLoopMode = 0;
    int mRepeat = 0;
    int mCompteurBoucles = 0;
    unsigned char mLissageActif = 0;
    int mSortieUtilisee = 0;
    int mSortieEffacee = 0;
    int mUtilisateurs = 0;
    Buffer_Audio mSortie;
    Buffer_Audio* mTrigg = nullptr;
    int mHold = 0;
    int mReleaseEnAttente = 0;
    CListeModulation<8> mModulation;
};
