/*
 * Queues note events, hands them to the zones and voices, and runs the LFOs, the noise source and
 * the buffer pool that the voices share. NoteOnOff writes signed note codes into a ring, and
 * Gestion empties it before it updates modulation and the shared generators, so these work with
 * the latest notes. The connection methods translate input codes into calls on an LFO or the
 * noise. SyntheseToutes renders the voices in stages, which lets filters of equal rank be
 * processed as a group. Init has to come before any of this.
 */
#include "QuenvarLibAudio/Commun/CSynthetiseur.h"

#include "QuenvarLibAudio/Commun/GlobalesAudio.h"

CSynthetiseur::CSynthetiseur()
{
    mBufferPool.Reinitialise();
}

int CSynthetiseur::Init()
{
    // The rate has to be set first, because the zones and voices below receive mFreqEch.
    SetFreqEchGlobale(44100.0f);
    // Equal indices mean an empty ring.
    mIndexEcriture = 0;
    mIndexLecture = 0;
    for (int i = 0; i < kTailleFifo; ++i)
    {
        mNoteFifo[i] = -1;
        mVelociteFifo[i] = 0;
    }
    for (uint32_t& m : mNotesOffEnAttente)
        m = 0;
    mAllNoteOffEnAttente = false;
    mNbNotesOnRefusees = 0;
    // Reset before the modules are given the pool, so they start with none of its blocks in use.
    mBufferPool.Reinitialise();
    mZoneMulti.Init(mVoie, mFreqEch, &mBufferPool);
    for (CLfo& l : mLfo)
        l.Init(&mBufferPool);
    // With a count of 0, Gestion runs no LFO until the count is raised; the noise count below
    // works the same way.
    mNbLfo = 0;
    mNoise.Init(&mBufferPool);
    mNbNoise = 0;
    for (int v = 0; v < kNbVoies; ++v)
        mVoie[v].Init(mFreqEch, v, CVoie::sTableDetune[v], this, &mBufferPool);
    return 0;
}

void CSynthetiseur::ChgtFreq(float freqEch)
{
    // The shared values are written before the modules are told, since most of the calls below
    // pass no rate.
    mFreqEch = freqEch;
    mFreqEchKilo = freqEch / 1000.0f;
    mUnSurFreqEch = 1.0f / freqEch;
    // At 48000 Hz this is 1.5, and the next value, its inverse, about 0.667.
    mUnSurNbEchDeltaFreqEch = freqEch / 32000.0f;
    mNbEchDeltaFreqEch = 1.0f / (freqEch / 32000.0f);
    for (CVoie& v : mVoie)
        v.ChgtFreq();
    for (CLfo& l : mLfo)
        l.ChgtFreq();
    mNoise.ChgtFreq();
    mZoneMulti.ChgtFreq(freqEch);
}

void CSynthetiseur::Fin()
{
    for (CVoie& v : mVoie)
        v.Fin();
    mZoneMulti.Fin();
    for (CLfo& l : mLfo)
        l.Fin();
    mNoise.Fin();
}

void CSynthetiseur::NoteOnOff(int kind, int note, int velocite)
{
    // The range 21 to 127 leaves the sign free to tell the events apart: key 60 is stored as 60
    // when pressed and -60 when released. A release is -21 or lower, so it cannot be mistaken for
    // -1, which releases everything.
    const int c = note <= 20 ? 21 : (note >= 128 ? 127 : note);
    int valeur;
    if (kind == kNoteOn)
        valeur = c;
    else
        valeur = note == -1 ? -1 : -c;

    // One slot stays empty, as a completely filled ring would look like an empty one. It therefore
    // holds kTailleFifo - 1 events.
    const int suivant = (mIndexEcriture + 1) % kTailleFifo;
    // A release that finds no room becomes one bit per note: note 60 sets bit 28 of word 1.
    // Repeated releases of a note merge into that bit.
    if (suivant == mIndexLecture)
    {
        // Full ring: keep every release, refuse the new key.
        if (valeur == -1)
            mAllNoteOffEnAttente = true;
        else if (valeur < 0)
            mNotesOffEnAttente[(-valeur) >> 5] |= 1u << ((-valeur) & 31);
        else
            ++mNbNotesOnRefusees;
        return;
    }
    mNoteFifo[mIndexEcriture] = valeur;
    mVelociteFifo[mIndexEcriture] = velocite;
    // Moved last, so the entry counts as queued once both arrays hold it.
    mIndexEcriture = suivant;
}

void CSynthetiseur::AllNoteOff()
{
    // The queued event reaches the zones in order with the notes before it, while the voices are
    // told at once below.
    NoteOnOff(0, -1, 0);
    for (CVoie& v : mVoie)
        v.AllNoteOff();
}

void CSynthetiseur::Livre(int note, int velocite)
{
    stNoteClavier n;
    n.velocite = velocite;
    n.canal = CZoneMulti::kCanalTous;
    // Undoes the sign coding of NoteOnOff. 0 does not occur, because notes are clamped to 21 or
    // more before they are stored.
    if (note > 0)
    {
        n.note = note;
        n.onOff = 1;
    }
    else if (note == -1)
    {
        for (CVoie& v : mVoie)
            v.AllNoteOff();
        n.note = -1;
        n.onOff = 0;
    }
    else
    {
        n.note = -note;
        n.onOff = 0;
    }
    mZoneMulti.GestionNote(n);
}

void CSynthetiseur::Gestion()
{
    while (mIndexLecture != mIndexEcriture)
    {
        Livre(mNoteFifo[mIndexLecture], mVelociteFifo[mIndexLecture]);
        mIndexLecture = (mIndexLecture + 1) % kTailleFifo;
    }
    // The set-aside releases come after the ring, because the press of the same note may still
    // have been queued there. Released first, that note would start afterwards and keep sounding.
    for (int m = 0; m < 4; ++m)
    {
        uint32_t bits = mNotesOffEnAttente[m];
        mNotesOffEnAttente[m] = 0;
        // Rebuilds the note from word and bit, so word 1, bit 28 gives 60 again. The loop ends as
        // soon as no set bits remain.
        for (int b = 0; bits != 0; ++b, bits >>= 1)
            if (bits & 1u)
                Livre(-(m * 32 + b), 0);
    }
    if (mAllNoteOffEnAttente)
    {
        mAllNoteOffEnAttente = false;
        Livre(-1, 0);
    }
    mZoneMulti.GestionModulation();
    // Read after the notes and modulation have been handled, so the shared generators get the
    // current voice.
    const int derniere = mZoneMulti.DerniereVoie();
    for (int l = 0; l < mNbLfo && l < kNbLfo; ++l)
        mLfo[l].GestionLfo(derniere);
    if (mNbNoise != 0)
        mNoise.GestionNoise(derniere);
}

int CSynthetiseur::NbEvenementsEnAttente() const
{
    // Adding the size keeps the difference from going negative when the write index has wrapped:
    // write 2 and read 5 give the size minus 3.
    return (mIndexEcriture - mIndexLecture + kTailleFifo) % kTailleFifo;
}

int CSynthetiseur::NbBlocsPris() const
{
    return CBufferPoolAudio::kNbBlocs - mBufferPool.NbLibres();
}

namespace {

// LFO and input number of a synthesizer-level LFO input code; false for the others.
bool EntreeLfo(int input, int& lfo, int& n)
{
    // The codes name LFOs 2 and 3, which are indices 1 and 2. For another code, lfo and n keep the
    // caller's values.
    switch (input)
    {
    case CSynthetiseur::kEntreeAmountLfo2:
        lfo = 1;
        n = CLfo::kTypeAmount;
        return true;
    case CSynthetiseur::kEntreeRateLfo2:
        lfo = 1;
        n = CLfo::kTypeRate;
        return true;
    case CSynthetiseur::kEntreeAmountLfo3:
        lfo = 2;
        n = CLfo::kTypeAmount;
        return true;
    case CSynthetiseur::kEntreeRateLfo3:
        lfo = 2;
        n = CLfo::kTypeRate;
        return true;
    default:
        return false;
    }
}

} // namespace

void CSynthetiseur::InitAdresseEntree(int voie, int input, UBuffer buffer, int code)
{
    int lfo = 0, n = 0;
    if (EntreeLfo(input, lfo, n))
        mLfo[lfo].SetAdrBufferInput(n, buffer.audio, code, voie);
    else if (input == kEntreeAmplitudeNoise)
        mNoise.SetAdrBufferInputModulationAM(buffer.audio, code, voie);
}

void CSynthetiseur::LibereAdresseEntree(int voie, int input, int code)
{
    int lfo = 0, n = 0;
    if (EntreeLfo(input, lfo, n))
        mLfo[lfo].LibereAdrInput(n, code, voie);
    else if (input == kEntreeAmplitudeNoise)
        mNoise.LibereAdrInputModulationAM(code, voie);
}

int CSynthetiseur::ValideConnection(int voie, int source, int offset, int input)
{
    if (voie < 0 || voie >= kNbVoies)
        return 0;
    Buffer_Audio* b = mVoie[voie].RechercheAdresseSortie(source);
    // A source without an output buffer leaves the input as it was, and the result is 0 in either
    // case.
    if (b != nullptr)
    {
        UBuffer u;
        u.audio = b;
        // source + offset identifies the connection. Release and amount calls must pass the same
        // pair to reach it.
        InitAdresseEntree(voie, input, u, source + offset);
    }
    return 0;
}

void CSynthetiseur::LibereConnectionEntree(int voie, int input, int source, int offset)
{
    if (input < 0 || source < 0 || voie < 0 || voie >= kNbVoies)
        return;
    // The input lets go of the buffer before the source output is released, so it does not keep
    // pointing at a block that was given back.
    LibereAdresseEntree(voie, input, source + offset);
    mVoie[voie].LibereAdresseSortie(source);
}

void CSynthetiseur::SetAmountEntree(int voie, int input, int source, int offset, float amount, int, int)
{
    int lfo = 0, n = 0;
    if (EntreeLfo(input, lfo, n))
        mLfo[lfo].SetAmount(source + offset, amount, n, voie);
    else if (input == kEntreeAmplitudeNoise)
        mNoise.SetAmountAM(source + offset, amount, voie);
}

void CSynthetiseur::SyntheseToutes()
{
    int joue[kNbVoies];
    // The result is kept per voice so that the filter and final stages skip voices that are not
    // playing.
    for (int v = 0; v < kNbVoies; ++v)
        joue[v] = mVoie[v].GestionAvantFiltres();

    CFiltrage* filtres[kNbVoies];
    float* travail[kNbVoies];
    // The filters of a voice work in series on one buffer, so rank k must be finished for the
    // whole group before rank k + 1. If voice 0 has two filters and voice 3 has one, the groups
    // hold two filters, then one.
    for (int k = 0; k < CVoie::kNbFiltre; ++k)
    {
        int n = 0;
        for (int v = 0; v < kNbVoies; ++v)
            if (joue[v] && k < mVoie[v].mNbFiltre)
            {
                // The lists are packed without gaps, and equal positions in both belong to the
                // same voice.
                filtres[n] = &mVoie[v].mFiltre[k];
                travail[n] = mVoie[v].Travail();
                ++n;
            }
        if (n > 0)
            CFiltrage::FiltrageGroupe(filtres, travail, n, mEspaceFiltres);
    }

    for (int v = 0; v < kNbVoies; ++v)
        if (joue[v])
            mVoie[v].GestionApresFiltres();
}
