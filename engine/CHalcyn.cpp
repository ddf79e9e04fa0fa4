/*
 * Turns the voices' output into a finished stereo signal and hands it out in pieces of the length
 * the caller asks for. Livre renders a block through Synthese when the FIFO holds too little, and
 * Synthese sums the sounding voices, then applies chorus, delays, test tone and volume glide in
 * that order. Init has to succeed first: it ties the facade to the synthesizer, allocates the
 * FIFOs and caches the voice outputs that Synthese reads. The play mode methods decide how many
 * voices zone 0 may use.
 */
#include "engine/CHalcyn.h"

#include "QuenvarLibAudio/Commun/GlobalesAudio.h"
#include "QuenvarLibAudio/Commun/TablesAudio.h"

#include <cmath>
#include <cstring>
#include <new>

namespace
{

constexpr int kSortieVca1 = 72;
constexpr float kNiveauA440 = 0.25f;
constexpr float kFrequenceA440 = 440.0f;
// Below this distance the glide sits on its target (keeps the gain out of the
// subnormal range on the way to 0).
constexpr float kEcartVolumeNul = 1e-20f;

// One-pole coefficient 1 - exp(-1/N), where N is the number of samples in 40 ms. At 44.1 kHz N is
// 44.1 * 40 = 1764 and the result is about 0.00057, so a 32-sample block covers roughly 1.8 % of
// the remaining distance.
float CoefficientGlissementVolume(float rateKilo)
{
    return static_cast<float>(1.0 - std::exp(-1.0 / (static_cast<double>(rateKilo) * 40.0)));
}

void Efface(float* samples, int count)
{
    std::memset(samples, 0, sizeof(float) * static_cast<std::size_t>(count));
}

}  // namespace

int CHalcyn::Init()
{
    // The facade needs both pointers before InitHalcyn below, which writes into the synthesizer's
    // voices. RemetAZero clears only the facade's records, not the connections themselves.
    mSynthetiseur.Init();
    mInterface.InitInterfaceSynthetiseur(&mSynthetiseur);
    mInterface.InitInterfaceHalcyn(this);
    mInterface.RemetAZero();

    mTailleSortie = kTailleFifoSortie;
    mTailleEntree = kTailleFifoEntree;
    mLectureEntree = 0;
    mEcritureEntree = kTailleFifoSortie;

    // Buffers left by an earlier Init are reused and only cleared, so calling Init twice does not
    // leak. A failed allocation gives null here and is tested once for all three below.
    if (mFifoEntree == nullptr)
        mFifoEntree = new (std::nothrow) float[kTailleFifoEntree];
    if (mFifoEntree != nullptr)
        Efface(mFifoEntree, kTailleFifoEntree);
    mFifoSortieRemplie = 0;
    if (mFifoGauche == nullptr)
        mFifoGauche = new (std::nothrow) float[kTailleFifoSortie];
    if (mFifoGauche != nullptr)
        Efface(mFifoGauche, kTailleFifoSortie);
    if (mFifoDroite == nullptr)
        mFifoDroite = new (std::nothrow) float[kTailleFifoSortie];
    if (mFifoDroite != nullptr)
        Efface(mFifoDroite, kTailleFifoSortie);
    if (mFifoEntree == nullptr || mFifoGauche == nullptr || mFifoDroite == nullptr)
    {
        Fin();
        return 1;
    }

    CZoneMulti& zones = mSynthetiseur.mZoneMulti;
    zones.SetZone(0, 0, 127, CZoneMulti::kCanalTous);
    for (int zone = 1; zone < CZoneMulti::kNbZones; ++zone)
        zones.SetZone(zone, 0, 0, CZoneMulti::kCanalTous);

    mNbrVoix = 1;
    mUnisson = 0;
    zones.AffecteVoie(0, 0);

    mInterface.InitHalcyn(-1);

    // Caches outputs 72 to 75 of each voice so that rendering follows a pointer instead of
    // searching by id. Synthese mixes entries 0, 2 and 3, which are outputs 72, 74 and 75.
    for (int v = 0; v < kNbVoies; ++v)
        for (int k = 0; k < 4; ++k)
            mSortiesVoies[v][k] = mSynthetiseur.mVoie[v].RechercheAdresseSortie(kSortieVca1 + k);

    mVolumeCourant = 0.0f;
    mVolumeCible = 0.0f;
    mCoefVolume = CoefficientGlissementVolume(mFreqEchKilo);
    mA440 = 0;
    mPhaseA440 = 0.0f;

    if (mChorus.Init(mFreqEch) != 0)
        return 1;
    mChorusOn = 0;
    // The delays start as their Init leaves them: level 1, no feedback, 1000 ms.
    mNiveauDelais = 1.0f;
    mReglagesDelais[0] = SReglageDelai();
    mReglagesDelais[1] = SReglageDelai();
    if (mDelaiGauche.Init(mFreqEch) != 0)
        return 1;
    if (mDelaiDroite.Init(mFreqEch) != 0)
        return 1;
    mDelaiOn = 0;
    return 0;
}

void CHalcyn::NiveauDelais(float level)
{
    mNiveauDelais = level;
    mDelaiGauche.setOutLevel(level);
    mDelaiDroite.setOutLevel(level);
}

// A `right` of 0 picks the left delay, anything else the right one. The value is recorded as well
// as applied because ChgtFreq prepares the delays afresh and reads it back.
void CHalcyn::FeedbackDelai(int right, float feedback)
{
    mReglagesDelais[right != 0 ? 1 : 0].mFeedback = feedback;
    (right != 0 ? mDelaiDroite : mDelaiGauche).setFeedBack(feedback);
}

void CHalcyn::TempsDelai(int right, int sync, float time, float tempo)
{
    SReglageDelai& reglage = mReglagesDelais[right != 0 ? 1 : 0];
    reglage.mSync = sync;
    reglage.mTemps = time;
    reglage.mTempo = tempo;
    (right != 0 ? mDelaiDroite : mDelaiGauche).setTime(sync, time, tempo);
}

void CHalcyn::Fin()
{
    mSynthetiseur.Fin();
    delete[] mFifoGauche;
    mFifoGauche = nullptr;
    delete[] mFifoDroite;
    mFifoDroite = nullptr;
    delete[] mFifoEntree;
    mFifoEntree = nullptr;
    mFifoSortieRemplie = 0;
    mChorus.Fin();
    mDelaiGauche.Fin();
    mDelaiDroite.Fin();
}

void CHalcyn::ChgtFreq(float rate)
{
    // Written as a negated comparison so that NaN is refused too; infinity needs the second test.
    // A refused rate changes nothing.
    if (!(rate > 0.0f) || !std::isfinite(rate))
        return;
    SetFreqEchGlobale(rate);
    mSynthetiseur.ChgtFreq(rate);
    // The effects and the volume glide keep their times in milliseconds. A delay
    // line holds its time in samples of the rate it was prepared at, so both lines
    // are prepared again for the new rate (emptied) and given their settings back.
    mChorus.ChgtFreq(rate);
    CDelai* delais[2] = {&mDelaiGauche, &mDelaiDroite};
    for (int d = 0; d < 2; ++d)
    {
        if (delais[d]->GetLigne() == nullptr)
            continue;  // never prepared: Init gives it the rate
        const SReglageDelai& reglage = mReglagesDelais[d];
        delais[d]->Init(rate);
        delais[d]->setOutLevel(mNiveauDelais);
        delais[d]->setFeedBack(reglage.mFeedback);
        delais[d]->setTime(reglage.mSync, reglage.mTemps, reglage.mTempo);
    }
    mCoefVolume = CoefficientGlissementVolume(mFreqEchKilo);
    mInterface.ReglePortamentos();
}

// --- Rendering ---

void CHalcyn::CalculeVoies()
{
    mSynthetiseur.Gestion();
    // Voices 0 to 31 as Synthese(v) one after another would give them, with their
    // filters computed side by side.
    mSynthetiseur.SyntheseToutes();
}

void CHalcyn::Synthese(float* left, float* right)
{
    CalculeVoies();
    if (mFifoGauche == nullptr || mFifoDroite == nullptr)
    {
        Efface(left, kTailleBloc);
        Efface(right, kTailleBloc);
        return;
    }

    Efface(left, kTailleBloc);
    Efface(right, kTailleBloc);
    for (int v = 0; v < kNbVoies; ++v)
    {
        if (mSynthetiseur.mVoie[v].mJoue == 0)
            continue;
        const float* vca = mSortiesVoies[v][0]->data;
        const float* panP = mSortiesVoies[v][2]->data;
        const float* panQ = mSortiesVoies[v][3]->data;
        for (int j = 0; j < kTailleBloc; ++j)
        {
            left[j] += vca[j] + panQ[j];
            right[j] += vca[j] + panP[j];
        }
    }

    // Both effects work in place, and the delays come second, so the echoes repeat the chorused
    // signal. An effect whose line was not prepared is passed over.
    if (mChorusOn != 0 && mChorus.GetLigne() != nullptr)
        mChorus.Traitement(left, right, left, right, kTailleBloc);
    if (mDelaiOn != 0 && mDelaiGauche.GetLigne() != nullptr && mDelaiDroite.GetLigne() != nullptr)
    {
        mDelaiGauche.TraitementMono(left, left, kTailleBloc);
        mDelaiDroite.TraitementMono(right, right, kTailleBloc);
    }

    // The tone is added after the effects, so it is neither chorused nor echoed, but the volume
    // glide still scales it.
    if (mA440 == 1)
    {
        const float table = static_cast<float>(mTailleTableSinus);
        const float pas = table * kFrequenceA440 / mFreqEch;
        float phase = mPhaseA440;
        for (int j = 0; j < kTailleBloc; ++j)
        {
            phase += pas;
            phase -= table * static_cast<float>(static_cast<int>(phase / table));
            int i = static_cast<int>(phase);
            // Rounding can leave the phase equal to the table length. The clamp keeps i + 1 at
            // mTailleTableSinus or less, so the table must hold one entry past its length.
            if (i >= mTailleTableSinus)
                i = mTailleTableSinus - 1;
            const float f = phase - static_cast<float>(i);
            const float tone = ((1.0f - f) * mTableSinus[i] + f * mTableSinus[i + 1]) * kNiveauA440;
            left[j] += tone;
            right[j] += tone;
        }
        mPhaseA440 = phase;
    }

    const float cible = mVolumeCible;
    const float coef = mCoefVolume;
    float courant = mVolumeCourant;
    // Each sample moves the gain by a fixed fraction of what is left, which avoids a jump when the
    // volume changes. From 1 towards 0 the gap falls below 1e-20 after about 46 time constants, or
    // 1.8 s, and the test below then puts the gain exactly on the target.
    for (int j = 0; j < kTailleBloc; ++j)
    {
        courant = courant - (courant - cible) * coef;
        left[j] *= courant;
        right[j] *= courant;
    }
    if (std::fabs(courant - cible) < kEcartVolumeNul)
        courant = cible;
    mVolumeCourant = courant;
}

// At most 31 samples stay held between calls: a block is rendered only when the fill is below the
// request, and that request then takes more than the old fill. A render therefore ends at 63 or
// less, inside the 64-sample FIFOs. From empty, a request for 20 renders 32 and keeps 12, the next
// renders to 44 and keeps 24, and the third takes 20 without rendering and keeps 4.
int CHalcyn::Livre(float* left, float* right, long* count, long* more, bool add)
{
    const long wanted = *count > 0 ? *count : 0;
    if (mFifoGauche == nullptr || mFifoDroite == nullptr)
    {
        // Not prepared: silence, one block at most.
        const long silent = wanted < kTailleBloc ? wanted : kTailleBloc;
        if (!add && silent > 0)
        {
            Efface(left, static_cast<int>(silent));
            if (right != nullptr)
                Efface(right, static_cast<int>(silent));
        }
        *count = silent;
        *more = 0;
        return 0;
    }
    if (mFifoSortieRemplie < wanted)
    {
        Synthese(mFifoGauche + mFifoSortieRemplie, mFifoDroite + mFifoSortieRemplie);
        mFifoSortieRemplie += kTailleBloc;
    }
    const int delivered = static_cast<int>(mFifoSortieRemplie < wanted ? mFifoSortieRemplie : wanted);
    *count = delivered;
    if (delivered > 0)
    {
        const int rest = mFifoSortieRemplie - delivered;
        if (add)
        {
            for (int j = 0; j < delivered; ++j)
            {
                left[j] += mFifoGauche[j];
                right[j] += mFifoDroite[j];
            }
        }
        else
        {
            std::memcpy(left, mFifoGauche, sizeof(float) * static_cast<std::size_t>(delivered));
            if (right != nullptr)
                std::memcpy(right, mFifoDroite, sizeof(float) * static_cast<std::size_t>(delivered));
        }
        // The held samples move to the front because the next block is written at the fill
        // position. Source and target can overlap, hence memmove.
        std::memmove(mFifoGauche, mFifoGauche + delivered, sizeof(float) * static_cast<std::size_t>(rest));
        std::memmove(mFifoDroite, mFifoDroite + delivered, sizeof(float) * static_cast<std::size_t>(rest));
        mFifoSortieRemplie = rest;
    }
    *more = mFifoSortieRemplie > 0 ? 1 : 0;
    return 0;
}

int CHalcyn::SortieEchantillons(float* left, float* right, long* count, long* more)
{
    return Livre(left, right, count, more, false);
}

int CHalcyn::SortieEchantillonsAdd(float* left, float* right, long* count, long* more)
{
    return Livre(left, right, count, more, true);
}

int CHalcyn::EntreeEchantillons(float* source, long count)
{
    if (mFifoEntree == nullptr)
        return 0;
    int c = static_cast<int>(count < 0 ? 0 : (count > kTailleFifoEntree ? kTailleFifoEntree : count));
    if (mLectureEntree > mEcritureEntree)
    {
        mLectureEntree = 0;
        mEcritureEntree = 0;
    }
    // Unread samples are moved to the front only when the new ones would reach the end. In the
    // state Init leaves, read 0 and write 64, the move gains no room and a request for 8192 is cut
    // to 8128.
    if (mEcritureEntree >= kTailleFifoEntree - c)
    {
        const int unread = mEcritureEntree - mLectureEntree;
        std::memmove(mFifoEntree, mFifoEntree + mLectureEntree, sizeof(float) * static_cast<std::size_t>(unread));
        mEcritureEntree -= mLectureEntree;
        mLectureEntree = 0;
    }
    // What still does not fit after the move is cut.
    if (c > kTailleFifoEntree - mEcritureEntree)
        c = kTailleFifoEntree - mEcritureEntree;
    if (source != nullptr)
        std::memcpy(mFifoEntree + mEcritureEntree, source, sizeof(float) * static_cast<std::size_t>(c));
    else
        Efface(mFifoEntree + mEcritureEntree, c);
    mEcritureEntree += c;
    if (mEcritureEntree > kTailleFifoEntree)
        mEcritureEntree = kTailleFifoEntree;
    return 0;
}

void CHalcyn::ReStart()
{
    for (CVoie& voie : mSynthetiseur.mVoie)
        voie.ReStart();
    mDelaiGauche.ReStart();
    mDelaiDroite.ReStart();
    // The fill stays: samples still owed are delivered as silence.
    if (mFifoGauche != nullptr)
        Efface(mFifoGauche, kTailleFifoSortie);
    if (mFifoDroite != nullptr)
        Efface(mFifoDroite, kTailleFifoSortie);
    if (mFifoEntree != nullptr)
        Efface(mFifoEntree, kTailleFifoEntree);
}

// --- Voices and play modes ---

void CHalcyn::AlloueVoix(int count)
{
    CZoneMulti& zones = mSynthetiseur.mZoneMulti;
    // Taking every voice off first means the voices are added to an empty allotment, none of them
    // twice.
    for (int v = 0; v < kNbVoies; ++v)
        zones.DeAffecteVoie(0, v);
    for (int v = 0; v < count; ++v)
        zones.AffecteVoie(0, v);
    for (int v = count; v < kNbVoies; ++v)
    {
        zones.DeAffecteVoie(0, v);
        zones.TriggOnOff(v, 0);
    }
}

void CHalcyn::SetNbrVoice(int count)
{
    // The count is kept even when a single-voice mode returns early below, so that a later mode
    // change can use it. 0 becomes 1 and 40 becomes 32.
    mNbrVoix = count < 1 ? 1 : (count > kNbVoies ? kNbVoies : count);
    AllNoteOff();
    if (mModeJeux >= 2 && mUnisson == 0)
        return;  // one voice stays allotted
    AlloueVoix(mNbrVoix);
}

void CHalcyn::SetUnisson(int on)
{
    mUnisson = on;
    SetUnissonModeJeux(on, mModeJeux);
}

void CHalcyn::SetModeJeux(int mode)
{
    mModeJeux = mode < 0 ? 0 : (mode > 5 ? 5 : mode);
    SetUnissonModeJeux(mUnisson, mModeJeux);
}

// Works from mModeJeux and not from the second argument, so the mode has to be stored first. With
// 8 voices set, mode 0 without unison gets 8, mode 3 without unison gets 1, and mode 3 with unison
// gets 8.
void CHalcyn::SetUnissonModeJeux(int unison, int)
{
    AllNoteOff();
    const int mode = mModeJeux;
    const bool polyphonic = mode == 0 || mode == 1;
    if (unison != 0 && polyphonic)
    {
        // Unison over a polyphonic mode plays the zone in mode 3. The allotment can stay:
        // SetUnisson and SetModeJeux change one setting at a time, and either step on the way here
        // has already given zone 0 its mNbrVoix voices.
        mInterface.SetModeJeux(0, 3);
        return;
    }
    mInterface.SetModeJeux(0, mode);
    AlloueVoix(unison != 0 || polyphonic ? mNbrVoix : 1);
}
