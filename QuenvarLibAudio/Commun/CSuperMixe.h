// Sixteen-channel gain mixer. Each channel multiplies its input by a gain in
// whole decibels (optionally inverted) that a modulation input can scale, with
// a 0.3 ms glide, and writes its own output; a linked channel also adds its
// result into the output of the nearest lower channel that is not linked.
#pragma once

#include "QuenvarLibAudio/Commun/Buffer_Audio.h"
#include "QuenvarLibAudio/Commun/CBufferPool.h"

class CSuperMixe
{
public:
    static constexpr int kNbCanaux = 16;
    static constexpr int kPremierCanalLineaire = 12; // channels 12 .. 15 scale linearly

    CSuperMixe();
    CSuperMixe(const CSuperMixe&) = delete;
    CSuperMixe& operator=(const CSuperMixe&) = delete;

    // Every channel running, unlinked, at unity gain; glide coefficients from
    // mFreqEch. Output blocks are taken from the pool when outputs are first
    // taken. Returns 0.
    int Init(CBufferPoolAudio* pool);
    void Fin() {}
    void ChgtFreq();

    // Channel numbers are held to 0 .. 15.
    void SetAdrBufferInput(long canal, Buffer_Audio* adr);
    void LibereAdrInput(long canal);
    void SetAdrBufferModulation(long canal, Buffer_Audio* adr);
    void LibereAdrMod(long canal);
    Buffer_Audio* GetAdrOutput(long canal);
    void LibereAdrOutput(long canal);

    // Stores the state code in all sixteen channels.
    void set_etat(int etat);
    // Gain target = 10^(dB / 20), negated when inverse is not 0.
    void set_gain(int canal, int dB, int inverse);
    // Channel 0 (and below) cannot be linked; above 15 counts as 15.
    void set_superlink(int canal, int lie);

    // Per-block work.
    void GestionSuperMixe();

    float GetGainCible(int canal) const { return mCanaux[Borne(canal)].mGainCible; }
    float GetGain(int canal) const { return mCanaux[Borne(canal)].mGain; }
    bool EstActif(int canal) const { return mCanaux[Borne(canal)].mActif != 0; }
    bool EstLie(int canal) const { return mCanaux[Borne(canal)].mLie != 0; }
    float GetCoefficientEchantillon() const { return mCoefEchantillon; }
    float GetCoefficientBloc() const { return mCoefBloc; }

private:
    struct Canal
    {
        Buffer_Audio* mEntree = nullptr;
        Buffer_Audio mSortie;
        Buffer_Audio* mModulation = nullptr;
        int mCompte = 0;
        int mActif = 1;
        int mEtat = kEtatMarche;
        float mGainCible = 1.0f;
        float mGain = 1.0f;
        float mAmountCible = 1.0f;
        float mAmount = 1.0f;
        int mLie = 0;
        int mLineaire = 0;
    };

    static int Borne(long canal) { return canal < 0 ? 0 : (canal >= kNbCanaux ? kNbCanaux - 1 : static_cast<int>(canal)); }
    bool Necessaire(int canal) const;
    float Cible(const Canal& c, float m) const;
    void EtageGain(Canal& c, const float* x, float* y);
    void Coefficients();

    float mCoefEchantillon = 0.0f;
    float mCoefBloc = 0.0f;
    Buffer_Audio* mDestination = nullptr;
    Canal mCanaux[kNbCanaux];
    float mBrouillon[kTailleBloc] = {}; // gain stage of a needed channel whose own output is not taken
    CBufferPoolAudio* mPool = nullptr;
};
