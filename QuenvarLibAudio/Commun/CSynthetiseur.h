// The library's 32-voice synthesizer: the buffer pool, the voices, the keyboard zones,
// three synthesizer-level LFOs, one synthesizer-level noise and a ring of pending note
// events. Per 32-sample block the owner calls Gestion once, then Synthese for every
// voice, and mixes the voices' outputs itself.
#pragma once

#include "QuenvarLibAudio/Commun/CBufferPool.h"
#include "QuenvarLibAudio/Commun/CLfo.h"
#include "QuenvarLibAudio/Commun/CNoise.h"
#include "QuenvarLibAudio/Commun/CVoie.h"
#include "QuenvarLibAudio/Commun/CZoneMulti.h"

#include <cstdint>

class CSynthetiseur
{
public:
    static constexpr int kNbVoies = 32;
    static constexpr int kNbLfo = 3;
    static constexpr int kTailleFifo = 64;
    static constexpr int kNoteOn = 3;

    // Synthesizer-level input codes.
    static constexpr int kEntreeAmountLfo2 = 'w';
    static constexpr int kEntreeRateLfo2 = 'x';
    static constexpr int kEntreeAmountLfo3 = 'y';
    static constexpr int kEntreeRateLfo3 = 'z';
    static constexpr int kEntreeAmplitudeNoise = '{';

    CSynthetiseur();
    ~CSynthetiseur() {}
    CSynthetiseur(const CSynthetiseur&) = delete;
    CSynthetiseur& operator=(const CSynthetiseur&) = delete;

    int Init();
    void ChgtFreq(float freqEch);
    void Fin();

    void NoteOnOff(int kind, int note, int velocite);
    void AllNoteOff();
    void Gestion();
    void Synthese(int voie)
    {
        if (voie >= 0 && voie < kNbVoies)
            mVoie[voie].Gestion();
    }
    // The block of all 32 voices: the same result as Synthese(0) .. Synthese(31), with
    // the filters of the sounding voices computed side by side. The voices run step
    // by step: every voice up to its filters, then filter 1 of every voice, filter 2,
    // filter 3, then every voice's amplifiers and panner. The voices' modules must
    // read no other voice's outputs (connections made through the voices and this
    // synthesizer never do).
    void SyntheseToutes();

    void InitAdresseEntree(int voie, int input, UBuffer buffer, int code);
    void LibereAdresseEntree(int voie, int input, int code);
    int ValideConnection(int voie, int source, int offset, int input);
    void LibereConnectionEntree(int voie, int input, int source, int offset);
    void SetAmountEntree(int voie, int input, int source, int offset, float amount, int, int);

    // Ring observers.
    int NbEvenementsEnAttente() const;
    int NoteFifo(int i) const { return mNoteFifo[i]; }
    int VelociteFifo(int i) const { return mVelociteFifo[i]; }
    int IndexEcriture() const { return mIndexEcriture; }
    int IndexLecture() const { return mIndexLecture; }
    // Note-ons refused because the ring was full (note-offs are never refused).
    uint32_t NbNotesOnRefusees() const { return mNbNotesOnRefusees; }
    // Pool blocks in use (walks the free list: for checks, not for the render path).
    int NbBlocsPris() const;

    CBufferPoolAudio mBufferPool;
    CVoie mVoie[kNbVoies];
    CZoneMulti mZoneMulti;
    CLfo mLfo[kNbLfo];
    int mNbLfo = 0;
    CNoise mNoise;
    int mNbNoise = 0;

private:
    void Livre(int note, int velocite);

    int mNoteFifo[kTailleFifo] = {};
    int mVelociteFifo[kTailleFifo] = {};
    int mIndexEcriture = 0;
    int mIndexLecture = 0;

    // When the ring is full, note-offs wait here, one bit per note, and an all-notes-off
    // waits as a flag; both are delivered after the ring in the next block. A note-on
    // that finds the ring full is refused: no key stays held because of it.
    uint32_t mNotesOffEnAttente[4] = {};
    bool mAllNoteOffEnAttente = false;
    uint32_t mNbNotesOnRefusees = 0;

    // Workspace of the filters computed side by side.
    CFiltrage::CEspaceGroupe mEspaceFiltres;
};
