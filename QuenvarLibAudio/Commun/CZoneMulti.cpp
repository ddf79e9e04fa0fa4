/*
 * Note and controller calls mostly just store targets and flags, and GestionModulation turns these
 * into sample blocks, one block per call. Tracking and velocity are the exception: MajSuiviClavier
 * writes their first sample at once. Each output is a handle with a use count; GetAdrOutput and
 * LibereAdrOutput change the count, and the writers leave alone an output whose count is zero.
 * Init must come first, since it supplies the pool that the outputs draw on and the smoothing
 * coefficients.
 */
#include "QuenvarLibAudio/Commun/CZoneMulti.h"

#include "QuenvarLibAudio/Commun/ConnexionModule.h"
#include "QuenvarLibAudio/Commun/CVoie.h"
#include "QuenvarLibAudio/Commun/PointFixe.h"

#include <cmath>

namespace {

// One-pole smoothing step for a time constant in milliseconds: 10 ms at 44100 Hz is 441 samples,
// so each sample covers 1 - exp(-1/441), about 0.0023 of the remaining distance. Both arguments
// must be positive.
float Coefficient(float tempsMs, float freqEch)
{
    return 1.0f - std::exp(-1.0f / (tempsMs * freqEch / 1000.0f));
}

// Guards the per-voice arrays, which callers index with unchecked voice numbers.
bool VoieValide(int voie)
{
    return voie >= 0 && voie < CZoneMulti::kNbVoies;
}

} // namespace

CZoneMulti::CZoneMulti()
{
    mSortieMolette.tampon.Vide();
    mSortiePitchBend.tampon.Vide();
}

// Use counts go to zero here without handing blocks back to the pool, so this belongs before the
// first GetAdrOutput. Always returns 0.
int CZoneMulti::Init(CVoie* voies, float freqEch, CBufferPoolAudio* pool)
{
    mPool = pool;
    mVoies = voies;
    mFreqEch = freqEch;
    mFreqEchKilo = freqEch * 0.001f;
    for (int z = 0; z < kNbZones; ++z)
    {
        mNoteHaute[z] = 127;
        mNoteBasse[z] = 0;
        mCanal[z] = kCanalTous;
        mClavier[z].Init(voies, this);
    }
    // Leaves a handle empty with no user; its block comes later, when GetAdrOutput takes the
    // output.
    auto prepare = [](SSortie& s, int utilisation, int calcul) {
        s.tampon.Vide();
        s.tampon.utilisation = utilisation;
        s.tampon.calcul = calcul;
        s.compte = 0;
    };
    prepare(mSortieMolette, COMPLETE, 0);
    prepare(mSortiePitchBend, COMPLETE, 0);
    for (int v = 0; v < kNbVoies; ++v)
    {
        prepare(mSortieAfterTouch[v], COMPLETE, 0);
        prepare(mSortieGate[v], COMPLETE, 0);
        for (int t = 0; t < 4; ++t)
            prepare(mSortieSuivi[t][v], MINIMALE, 2);
        // Tracking and velocity are marked MINIMALE and only their sample 0 is written in this
        // class; the COMPLETE outputs carry block-length signals.
        prepare(mSortieVelocite[v], MINIMALE, 0);
        mEntree[v] = nullptr;
        mAfterTouch[v] = 0.0f;
        mAfterTouchLisse[v] = 0.0f;
        mEtatGate[v] = 0;
        mGate[v] = 0;
        // The envelopes receive the address of the gate handle, not of a block, so the link can be
        // made before the gate output is taken. voies may be null, which skips this wiring.
        if (voies != nullptr)
            for (int k = 0; k < CVoie::kNbAdsr; ++k)
                voies[v].mAdsr[k].SetAdrBufferTrigg(&mSortieGate[v].tampon);
    }
    mDerniereVoie = 0;
    mPitchBend = 0.0f;
    mPitchBendLisse = 0.0f;
    mMolette = 0.0f;
    mMoletteLisse = 0.0f;
    // With the bend factors and the input gain at zero, tracking depends on the note alone.
    for (float& f : mFacteurBend)
        f = 0.0f;
    mCoeffLent = Coefficient(50.0f, freqEch);
    mCoeffRapide = Coefficient(10.0f, freqEch);
    mCoeffMolette = Coefficient(3.0f, freqEch);
    mCoeffAfterTouch = Coefficient(10.0f, freqEch);
    mGainEntree = 0.0f;
    for (int t = 0; t < 4; ++t)
    {
        // A quarter unit per octave around note 60: note 72 gives (72 - 60) * 0.25 / 12 = 0.25.
        mSuivi[t] = 0.25f;
        mNoteCentre[t] = 60;
    }
    return 0;
}

void CZoneMulti::ChgtFreq(float freqEch)
{
    mFreqEch = freqEch;
    mFreqEchKilo = freqEch * 0.001f;
}

void CZoneMulti::SetZone(int zone, int basse, int haute, int canal)
{
    if (zone < 0 || zone >= kNbZones)
        return;
    mNoteBasse[zone] = basse;
    mNoteHaute[zone] = haute;
    mCanal[zone] = canal;
}

void CZoneMulti::AffecteVoie(int zone, int voie)
{
    if (zone >= 0 && zone < kNbZones)
        mClavier[zone].AffecteVoie(voie);
}

void CZoneMulti::DeAffecteVoie(int zone, int voie)
{
    if (zone >= 0 && zone < kNbZones)
        mClavier[zone].DeAffecteVoie(voie);
}

// Both note limits are inclusive and zones may overlap, so one event can reach several keyboards.
void CZoneMulti::GestionNote(stNoteClavier note)
{
    for (int z = 0; z < kNbZones; ++z)
    {
        // An event with note -1 skips the range and channel tests and goes to every zone.
        if (note.note != -1)
        {
            if (note.note < mNoteBasse[z] || note.note > mNoteHaute[z])
                continue;
            if (mCanal[z] != kCanalTous && mCanal[z] != note.canal)
                continue;
        }
        mClavier[z].Gestion(note);
    }
}

void CZoneMulti::SetAfterTouch(float valeur, int voie)
{
    if (VoieValide(voie))
        mAfterTouch[voie] = valeur;
}

// Records the event for the next GestionModulation. Several events before that call collapse into
// the last one, so an on followed by an off leaves the gate low.
void CZoneMulti::TriggOnOff(int voie, int on)
{
    if (!VoieValide(voie))
        return;
    mEtatGate[voie] = 2;
    mGate[voie] = on != 0 ? 1 : 0;
    if (on != 0)
        mDerniereVoie = voie;
}

// The block lags behind the events, so both are consulted. A high block reports 1 even if an off
// is waiting; a low block with an on waiting also reports 1, through mGate.
int CZoneMulti::GateEnCours(int voie) const
{
    if (!VoieValide(voie))
        return 0;
    const SSortie& g = mSortieGate[voie];
    if (g.compte > 0 && g.tampon.data[0] > 0.1f)
        return 1;
    if (mEtatGate[voie] > 0)
        return mGate[voie];
    return 0;
}

// Computes each tracking output as its distance from the centre note in octaves, scaled by the
// tracking amount. note may be fractional, and the bend is the smoothed one.
void CZoneMulti::MajSuiviClavier(float note, int velocite, int voie)
{
    if (!VoieValide(voie))
        return;
    const float b = mPitchBendLisse;
    const Buffer_Audio* entree = mEntree[voie];
    // The source handle can exist without a block, hence the second null test.
    const float in = entree != nullptr && entree->data != nullptr ? entree->data[0] * mGainEntree * 8.0f : 0.0f;
    for (int t = 0; t < 4; ++t)
    {
        SSortie& s = mSortieSuivi[t][voie];
        if (s.compte <= 0)
            continue;
        // Only the first two tracking outputs take the voice's input signal.
        const float apport = t < 2 ? in : 0.0f;
        s.tampon.data[0] = (b * mFacteurBend[t] + note + apport - static_cast<float>(mNoteCentre[t])) * mSuivi[t] / 12.0f;
    }
    // A velocity of zero or less updates the pitch alone and keeps the last velocity; 127 gives
    // 1.0.
    if (velocite > 0 && mSortieVelocite[voie].compte > 0)
        mSortieVelocite[voie].tampon.data[0] = static_cast<float>(velocite) / 127.0f;
}

// Wheel and pitch bend are shared by all voices, so they resolve before the voice number is
// checked. An unknown output or a bad voice gives null, which both callers test.
CZoneMulti::SSortie* CZoneMulti::Sortie(int sortie, int voie)
{
    if (sortie == kSortieMolette)
        return &mSortieMolette;
    if (sortie == kSortiePitchBend)
        return &mSortiePitchBend;
    if (!VoieValide(voie))
        return nullptr;
    switch (sortie)
    {
    case kSortieAfterTouch:
        return &mSortieAfterTouch[voie];
    case kSortieGate:
        return &mSortieGate[voie];
    case kSortieSuivi1:
    case kSortieSuivi1 + 1:
    case kSortieSuivi1 + 2:
    case kSortieSuivi1 + 3:
        return &mSortieSuivi[sortie - kSortieSuivi1][voie];
    case kSortieVelocite:
        return &mSortieVelocite[voie];
    default:
        return nullptr;
    }
}

// Returns the handle, whose address stays the same for the life of this object. Each successful
// call adds a user.
Buffer_Audio* CZoneMulti::GetAdrOutput(int sortie, int voie)
{
    SSortie* s = Sortie(sortie, voie);
    if (s == nullptr)
        return nullptr;
    const bool nouveau = PrendSortie(mPool, s->tampon, s->compte);
    if (nouveau && (sortie == kSortieAfterTouch || sortie == kSortieVelocite))
        s->tampon.calcul = 1;
    // A gate block is only written on gate events: a newly taken one would show the
    // envelopes whatever its last user left there, so it starts at the gate's value.
    if (nouveau && sortie == kSortieGate)
        Remplit(s->tampon.data, mGate[voie] != 0 ? 1.0f : 0.0f);
    return &s->tampon;
}

void CZoneMulti::LibereAdrOutput(int sortie, int voie)
{
    if (sortie != kSortieMolette && sortie != kSortiePitchBend && sortie != kSortieAfterTouch &&
        sortie != kSortieVelocite)
        return; // the gate and tracking outputs stay taken once taken
    SSortie* s = Sortie(sortie, voie);
    if (s != nullptr)
        RendSortie(mPool, s->tampon, s->compte);
}

// Input 3 is the only one accepted. The pointer is kept without ownership and is read at every
// tracking update, so the source must outlive the connection.
void CZoneMulti::SetAdrBufferInput(int entree, Buffer_Audio* source, int voie)
{
    if (entree == 3 && VoieValide(voie))
        mEntree[voie] = source;
}

void CZoneMulti::LibereAdrInput(int entree, int voie)
{
    if (entree == 3 && VoieValide(voie))
        mEntree[voie] = nullptr;
}

void CZoneMulti::Remplit(float* bloc, float valeur)
{
    for (int j = 0; j < kTailleBloc; ++j)
        bloc[j] = valeur;
}

// The order matters: the bend is smoothed before the keyboards run their portamento, because
// MajSuiviClavier reads the smoothed bend.
void CZoneMulti::GestionModulation()
{
    if (mSortiePitchBend.compte > 0)
    {
        float* bloc = mSortiePitchBend.tampon.data;
        const float d = std::fabs(mPitchBendLisse - mPitchBend);
        // Large moves use the 10 ms glide and smaller ones the 50 ms glide. A jump from 0 to 1
        // starts fast, then slows once a block begins within 0.5 of the target. Below 0.0001 the
        // value snaps, which ends the exponential approach.
        if (d > 0.5f)
            mPitchBendLisse = GlisseBloc(mPitchBendLisse, mPitchBend, mCoeffRapide, bloc);
        else if (d < 0.0001f)
        {
            mPitchBendLisse = mPitchBend;
            Remplit(bloc, mPitchBend);
        }
        else
            mPitchBendLisse = GlisseBloc(mPitchBendLisse, mPitchBend, mCoeffLent, bloc);
    }
    if (mSortieMolette.compte > 0)
    {
        float* bloc = mSortieMolette.tampon.data;
        if (std::fabs(mMoletteLisse - mMolette) > 0.0001f)
            mMoletteLisse = GlisseBloc(mMoletteLisse, mMolette, mCoeffMolette, bloc);
        else
        {
            mMoletteLisse = mMolette;
            Remplit(bloc, mMolette);
        }
    }
    for (int v = 0; v < kNbVoies; ++v)
    {
        SSortie& s = mSortieAfterTouch[v];
        // Without a listener the pressure is discarded, so a later connection starts from zero and
        // not from an old value.
        if (s.compte <= 0)
        {
            mAfterTouch[v] = 0.0f;
            mAfterTouchLisse[v] = 0.0f;
            continue;
        }
        if (std::fabs(mAfterTouchLisse[v] - mAfterTouch[v]) > 0.0001f)
            mAfterTouchLisse[v] = GlisseBloc(mAfterTouchLisse[v], mAfterTouch[v], mCoeffAfterTouch, s.tampon.data);
        else
        {
            mAfterTouchLisse[v] = mAfterTouch[v];
            Remplit(s.tampon.data, mAfterTouch[v]);
        }
    }
    for (int z = 0; z < kNbZones; ++z)
        if (mClavier[z].NbVoix() > 0)
            mClavier[z].GestionPortamento();
    for (int v = 0; v < kNbVoies; ++v)
    {
        SSortie& g = mSortieGate[v];
        // A gate event lasts two calls: state 2 writes the change, state 1 rewrites a flat block,
        // then state 0 leaves the block untouched.
        if (mEtatGate[v] == 2)
        {
            mEtatGate[v] = 1;
            if (g.compte <= 0)
                continue;
            float* bloc = g.tampon.data;
            // The gate is already high, so filling with ones would hide the new note. A single
            // zero at sample 1 gives the envelopes a fresh rising edge. The exact comparison works
            // because gate blocks are filled with exactly 0 or 1.
            if (mGate[v] != 0 && bloc[0] == 1.0f)
            {
                bloc[1] = 0.0f;
                for (int j = 2; j <= 30; ++j)
                    bloc[j] = 1.0f;
            }
            else
                Remplit(bloc, mGate[v] != 0 ? 1.0f : 0.0f);
        }
        else if (mEtatGate[v] == 1)
        {
            // Removes the zero left by a retrigger; otherwise the same block, read again, would
            // restart the envelopes each time.
            mEtatGate[v] = 0;
            if (g.compte > 0)
                Remplit(g.tampon.data, mGate[v] != 0 ? 1.0f : 0.0f);
        }
    }
}
