// Test and benchmark harness: a synthesizer wired voice by voice as the built-in
// engine wires it (module counts, fixed connections, the three synthesis modes),
// with the engine's block order and mix, then its chorus and two delays.
#pragma once

#include "QuenvarLibAudio/Commun/CChorus.h"
#include "QuenvarLibAudio/Commun/CDelai.h"
#include "QuenvarLibAudio/Commun/CInterfaceSynthetiseur.h"
#include "QuenvarLibAudio/Commun/CSynthetiseur.h"
#include "QuenvarLibAudio/Commun/GlobalesAudio.h"

#include <initializer_list>
#include <memory>

namespace essai {

// Synthesis modes.
enum
{
    kSoustractif = 0,
    kVectoriel = 1,
    kHybride = 2
};

class CMoteurEssai : public CInterfaceSynthetiseur
{
public:
    static constexpr int kNbVoies = CSynthetiseur::kNbVoies;

    // Source levels and the filter envelope amount of the wiring.
    float mVolumeA = 1.0f;
    float mVolumeB = 0.5f;
    float mVolumeBruit = 0.1f;
    float mEnveloppeFiltre1 = 192.0f;
    // Modulation matrix lines wired in the vector and hybrid modes.
    bool mMatrice = true;

    std::unique_ptr<CSynthetiseur> mSynth = std::make_unique<CSynthetiseur>();
    CChorus mChorus;
    CDelai mDelaiGauche;
    CDelai mDelaiDroite;
    bool mChorusOn = false;
    bool mDelaiOn = false;
    // Voices rendered by SyntheseToutes instead of Synthese(0) .. Synthese(31).
    bool mToutesVoies = false;
    Buffer_Audio* mSorties[kNbVoies][4] = {};

    CMoteurEssai()
    {
        CSynthetiseur& s = *mSynth;
        s.Init();
        InitInterfaceSynthetiseur(&s);
        s.mZoneMulti.SetZone(0, 0, 127, 16);
        for (int z = 1; z < 4; ++z)
            s.mZoneMulti.SetZone(z, 0, 0, 16);
        s.mZoneMulti.AffecteVoie(0, 0);
        for (int v = 0; v < kNbVoies; ++v)
            InitVoie(v);
        for (int v = 0; v < kNbVoies; ++v)
            for (int k = 0; k < 4; ++k)
                mSorties[v][k] = s.mVoie[v].RechercheAdresseSortie(72 + k);
        mChorus.Init(mFreqEch);
        mDelaiGauche.Init(mFreqEch);
        mDelaiDroite.Init(mFreqEch);
        mChorus.setParametre(0.5f, 2, 20.0f, 0.5f, 0.5f, 0.02f, 0.2f);
    }

    ~CMoteurEssai()
    {
        mSynth->Fin();
        mChorus.Fin();
        mDelaiGauche.Fin();
        mDelaiDroite.Fin();
    }

    CVoie& Voie(int v) { return mSynth->mVoie[v]; }

    // Voice or synthesizer-level connection (input codes above 117 are synthesizer inputs).
    void Connecte(int v, int sortie, int base, int entree, float amount, bool avecAmount = true)
    {
        if (entree > 117)
        {
            mSynth->ValideConnection(v, sortie, base, entree);
            if (avecAmount)
                mSynth->SetAmountEntree(v, entree, sortie, base, amount, 0, 0);
            return;
        }
        Voie(v).ValideConnection(sortie, base, entree);
        if (avecAmount)
            Voie(v).SetAmountEntree(entree, sortie, base, amount, 0, 0);
    }

    // Module counts, models and fixed connections of one voice.
    void InitVoie(int v)
    {
        CVoie& voie = Voie(v);
        voie.mNbAdsr = 2;
        voie.mNbVca = 2;
        voie.mNbOscillateurDSP = 2;
        voie.mNbOscillateurTable = 4;
        voie.mNbLfo = 0;
        voie.mNbFiltre = 2;
        voie.mNbEnv4Points = 2;
        voie.mNbMixer = 1;
        voie.mNbPanoramic = 1;
        mSynth->mNbLfo = 3;
        mSynth->mNbNoise = 1;
        voie.SetType(4);
        voie.mFiltre[1].set_Type(5);
        Connecte(v, 102, 0, 115, 0.0f, false);
        Connecte(v, 100, 0, 0, 48.0f);
        Connecte(v, 107, 0, 0, 7.0f);
        Connecte(v, 107, 0, 4, 7.0f);
        for (int e : {29, 31, 33, 35})
        {
            Connecte(v, 100, 0, e, 48.0f);
            Connecte(v, 107, 0, e, 7.0f);
        }
        voie.OscillateurTypeMateriel(15);
        voie.OscillateurRange(0, 0, 3);
        voie.OscillateurRange(1, 0, 3);
        mSynth->mLfo[0].set_width(0.5f);
        mSynth->mLfo[0].set_offset_synth(0, 1, 1, 0);
        mSynth->mLfo[1].set_offset_synth(0, 0, 0, 0);
        mSynth->mLfo[2].set_offset_synth(0, 0, 0, 0);
    }

    // Wires one voice for a synthesis mode, from a voice that has none yet.
    void Mode(int v, int mode)
    {
        CVoie& voie = Voie(v);
        if (mode == kSoustractif)
        {
            Connecte(v, 4, 0, 37, mVolumeA);
            Connecte(v, 10, 0, 37, mVolumeB);
            Connecte(v, 98, 0, 37, mVolumeBruit);
            Connecte(v, 62, 0, 92, 0.0f, false);
            voie.VcaAmountMod(0, 62, 1.0f, 0);
            Connecte(v, 63, 0, 38, mEnveloppeFiltre1);
            Connecte(v, 102, 0, 51, 0.0f, false);
            Connecte(v, 102, 0, 46, 0.0f, false);
            Connecte(v, 59, 0, 90, 0.0f, false);
            voie.VcaAmountIn1(0, 1.0f);
            voie.VcaAmountIn1(1, 0.0f);
            return;
        }
        if (mode == kVectoriel)
        {
            Connecte(v, 55, 0, 111, 0.0f, false);
            SetVnMixerInputAmount(v, 0, 0, 1.0f);
            Connecte(v, 56, 0, 112, 0.0f, false);
            SetVnMixerInputAmount(v, 0, 1, 1.0f);
            Connecte(v, 57, 0, 113, 0.0f, false);
            Connecte(v, 58, 0, 114, 0.0f, false);
            Connecte(v, 111, 0, 40, 1.0f);
            Connecte(v, 70, 0, 41, 108.0f);
            Connecte(v, 71, 0, 96, 0.0f, false);
            voie.VcaAmountMod(1, 71, 1.0f, 0);
            Connecte(v, 102, 0, 86, 0.0f, false);
            Connecte(v, 102, 0, 88, 0.0f, false);
            Connecte(v, 60, 0, 94, 0.0f, false);
            Queue(v, 0.0f, 15);
            return;
        }
        // Hybrid: oscillator A, oscillator B and wave-tables 3 and 4 on the mixer, the
        // mixer into both filters, noise on both, both filters on their amplifiers.
        Connecte(v, 4, 0, 111, 0.0f, false);
        SetVnMixerInputAmount(v, 0, 0, mVolumeA);
        Connecte(v, 10, 0, 112, 0.0f, false);
        SetVnMixerInputAmount(v, 0, 1, mVolumeB);
        Connecte(v, 57, 0, 113, 0.0f, false);
        Connecte(v, 58, 0, 114, 0.0f, false);
        Connecte(v, 111, 0, 37, 1.0f);
        Connecte(v, 111, 0, 40, 1.0f);
        Connecte(v, 59, 0, 90, 1.0f);
        Connecte(v, 60, 0, 94, 1.0f);
        Connecte(v, 62, 0, 92, 0.0f, false);
        voie.VcaAmountMod(0, 62, 1.0f, 0);
        Connecte(v, 63, 0, 38, mEnveloppeFiltre1);
        Connecte(v, 70, 0, 41, 108.0f);
        Connecte(v, 71, 0, 96, 0.0f, false);
        voie.VcaAmountMod(1, 71, 1.0f, 0);
        for (int e : {51, 46, 86, 88})
            Connecte(v, 102, 0, e, 0.0f, false);
        Connecte(v, 98, 0, 37, mVolumeBruit);
        Connecte(v, 98, 0, 40, mVolumeBruit);
        Queue(v, 1.0f, 24);
    }

    // Tail of the vector and hybrid modes, with a few matrix lines (slot base 112).
    void Queue(int v, float niveauVca1, int nbBits)
    {
        CVoie& voie = Voie(v);
        Connecte(v, 73, 0, 97, 0.0f, false);
        voie.PanoramicAmountMod(0, 73, 1.0f);
        voie.VcaAmountIn1(0, niveauVca1);
        voie.VcaAmountIn1(1, 1.0f);
        if (!mMatrice)
            return;
        Connecte(v, 96, 112, 116, 0.3f);  // LFO 2 to the mixer's A-C position
        Connecte(v, 97, 112, 117, 0.3f);  // LFO 3 to its B-D position
        Connecte(v, 104, 112, 96, 0.5f);  // velocity to VCA 2
        Connecte(v, 106, 112, 41, 24.0f); // wheel to filter 2 cutoff
        if (nbBits > 15)
        {
            Connecte(v, 95, 112, 38, 9.6f);  // LFO 1 to filter 1 cutoff
            Connecte(v, 105, 112, 123, 0.5f); // aftertouch to the noise amplitude
        }
    }

    void ModeTous(int mode)
    {
        for (int v = 0; v < kNbVoies; ++v)
            Mode(v, mode);
    }

    // Voices 0..n-1 on zone 0 (the others removed, gates closed).
    void NbVoix(int n)
    {
        CZoneMulti& z = mSynth->mZoneMulti;
        for (int v = 0; v < kNbVoies; ++v)
            z.DeAffecteVoie(0, v);
        for (int v = 0; v < n; ++v)
            z.AffecteVoie(0, v);
        for (int v = n; v < kNbVoies; ++v)
            z.TriggOnOff(v, 0);
    }

    // Oscillator settings that give every oscillator the played pitch.
    void Accord()
    {
        SetOscillateurCoarseTune(0, 0, -1, 0.51f);
        SetOscillateurCoarseTune(1, 0, -1, 0.51f);
        for (int o = 0; o < 4; ++o)
            SetOscillateurCoarseTune(o, 1, -1, 0.75f);
        SetOscillateurWave(0, -1, 1, 0, 0, 0);
        SetOscillateurWave(1, -1, 0, 1, 0, 0);
    }

    // The settings of the synthesizer benchmark: tuned oscillators, sustaining
    // envelopes, resonant filters, panned, three LFOs, the wheel at 0.3, 32 voices.
    void ReglagesBanc()
    {
        Accord();
        AdsrTempsAttaque(0, -1, 5.0f);
        AdsrTempsDecay(0, -1, 300.0f);
        AdsrNiveauSustain(0, -1, 0.6f);
        AdsrTempsRelease(0, -1, 300.0f);
        AdsrNiveauSustain(1, -1, 0.5f);
        FiltreCutoff(0, -1, 2500.0f);
        FiltreCutoff(1, -1, 3500.0f);
        FiltreResonnance(0, -1, 1.5f);
        FiltreResonnance(1, -1, 1.0f);
        SetPanoramic(-1, 0, 0.3f);
        SpeedLfoMono(0, 4.0f, 0.0f);
        SpeedLfoMono(1, 0.7f, 0.0f);
        SpeedLfoMono(2, 1.3f, 0.0f);
        SetWaveLfoMono(0, 0, 0, 0, 0, 1, 0);
        SetWaveLfoMono(1, 1, 0, 0, 0, 0, 0);
        SetWaveLfoMono(2, 0, 1, 0, 0, 0, 0);
        SetModulationWheel(0.3f);
        NbVoix(32);
    }

    // One 32-sample block in the engine's order, mixed, then chorus and delays.
    void Bloc(float* gauche, float* droite)
    {
        CSynthetiseur& s = *mSynth;
        s.Gestion();
        if (mToutesVoies)
            s.SyntheseToutes();
        else
            for (int v = 0; v < kNbVoies; ++v)
                s.Synthese(v);
        for (int j = 0; j < kTailleBloc; ++j)
            gauche[j] = droite[j] = 0.0f;
        for (int v = 0; v < kNbVoies; ++v)
        {
            if (s.mVoie[v].mJoue == 0)
                continue;
            const float* a = mSorties[v][0]->data;
            const float* p = mSorties[v][2]->data;
            const float* q = mSorties[v][3]->data;
            for (int j = 0; j < kTailleBloc; ++j)
            {
                gauche[j] += a[j] + q[j];
                droite[j] += a[j] + p[j];
            }
        }
        if (mChorusOn)
            mChorus.Traitement(gauche, droite, gauche, droite, kTailleBloc);
        if (mDelaiOn)
        {
            mDelaiGauche.TraitementMono(gauche, gauche, kTailleBloc);
            mDelaiDroite.TraitementMono(droite, droite, kTailleBloc);
        }
    }
};

} // namespace essai
