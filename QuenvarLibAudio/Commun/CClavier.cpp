#include "QuenvarLibAudio/Commun/CClavier.h"

#include "QuenvarLibAudio/Commun/CZoneMulti.h"

#include <cstdio>

int CClavier::Init(CVoie* voies, CZoneMulti* zone)
{
    mVoies = voies;
    mZone = zone;
    mNbVoix = 0;
    mIndex = 0;
    for (int n = 0; n < kNbNotes; ++n)
    {
        mAgeNote[n] = -1;
        mVelociteNote[n] = 0;
    }
    mModeJeux = 0;
    mNbJoue = 0;
    mAge = 0;
    mNbNotes = 0;
    mPortamento = 1.0f;
    mPortamentoOnOff = 0;
    mLegato = 0;
    return 0;
}

void CClavier::SetPortamento(float temps)
{
    mPortamento = temps != 0.0f ? 127.0f / (temps * 10.0f) : 1.0f;
}

void CClavier::AffecteVoie(int voie)
{
    if (mNbVoix >= kNbVoixMax)
    {
        std::printf("Couldn't affect voice. Not enough space\n");
        return;
    }
    if (voie < 0 || voie >= CZoneMulti::kNbVoies)
        return;
    // A new slot has played nothing yet (whatever a slot that left there had).
    mNote[mNbVoix] = 0;
    mPitch[mNbVoix] = 0.0f;
    mVoix[mNbVoix++] = voie;
}

void CClavier::DeAffecteVoie(int voie)
{
    for (int k = 0; k < mNbVoix; ++k)
        if (mVoix[k] == voie)
        {
            // The voice leaves sounding nothing of this zone: otherwise no release
            // would reach it, and its gate would stay open.
            const int note = mNote[k];
            if (note > 0)
                mZone->TriggOnOff(voie, 0);
            // Later slots move down with their notes and pitches, so that each voice
            // keeps the note it plays and a release still reaches the right voice.
            for (int j = k; j + 1 < mNbVoix; ++j)
            {
                mVoix[j] = mVoix[j + 1];
                mNote[j] = mNote[j + 1];
                mPitch[j] = mPitch[j + 1];
            }
            --mNbVoix;
            if (k < mIndex && mIndex > 0)
                --mIndex;
            if (mNbVoix == 0)
                mNbJoue = 0;
            else if (note > 0 && !NoteJouee(note) && mNbJoue > 0)
                --mNbJoue;
            return;
        }
}

void CClavier::Gestion(stNoteClavier note)
{
    if (note.onOff != 0)
    {
        // Nothing can play a note in a zone without voices.
        if (mNbVoix > 0)
            GestionNoteOn(note.note, note.velocite);
    }
    else
    {
        // Releases are taken even then: a key pressed before the zone lost its voices
        // must not stay held.
        GestionNoteOff(note.note, note.velocite);
    }
}

bool CClavier::Gate(int slot) const
{
    return mZone->GateEnCours(mVoix[slot]) == 1;
}

bool CClavier::NoteJouee(int note) const
{
    for (int k = 0; k < mNbVoix; ++k)
        if (mNote[k] == note)
            return true;
    return false;
}

void CClavier::RenumeroteAges()
{
    // Held keys are renumbered 0, 1, 2 ... in their age order, so the counter stays
    // small and no two held keys share an age (the most recent keeps the largest, and
    // the order among the older ones survives for the resume choice).
    int rang = 0;
    for (int age = 0; age < mAge; ++age)
        for (int n = 0; n < kNbNotes; ++n)
            if (mAgeNote[n] == age)
                mAgeNote[n] = -2 - rang++;
    for (int n = 0; n < kNbNotes; ++n)
        if (mAgeNote[n] <= -2)
            mAgeNote[n] = -2 - mAgeNote[n];
    mAge = rang;
}

void CClavier::GestionNoteOn(int note, int velocite)
{
    if (note < 0 || note >= kNbNotes || mAgeNote[note] >= 0)
        return;
    ++mNbNotes;
    mAgeNote[note] = mAge;
    mVelociteNote[note] = velocite;
    ++mAge;
    if (mAge > 128)
        RenumeroteAges();

    if (!ModeUnisson())
    {
        int pris = -1;
        switch (mModeJeux)
        {
        case kTourneMain:
            for (int i = 1; i <= mNbVoix && pris < 0; ++i)
            {
                const int k = (mIndex + i) % mNbVoix;
                if (!Gate(k))
                    pris = k;
            }
            if (pris >= 0)
                ++mNbJoue;
            else
                pris = (mIndex + 1) % mNbVoix;
            break;
        case kMemeNote:
            for (int k = 0; k < mNbVoix && pris < 0; ++k)
                if (mNote[k] == -note)
                    pris = k;
            for (int k = 0; k < mNbVoix && pris < 0; ++k)
                if (mNote[k] <= 0)
                    pris = k;
            if (pris < 0)
                pris = mNbVoix - 1;
            ++mNbJoue;
            break;
        default: // first free, and any mode outside the table
            for (int k = 0; k < mNbVoix && pris < 0; ++k)
                if (!Gate(k))
                    pris = k;
            if (pris >= 0)
                ++mNbJoue;
            else
                pris = mNbVoix - 1;
            break;
        }
        mIndex = pris;
        mNote[pris] = note;
        const int voie = mVoix[pris];
        mZone->TriggOnOff(voie, 1);
        mZone->MajSuiviClavier(static_cast<float>(note), velocite, voie);
        return;
    }

    const bool nouvellePhrase = mNbJoue == 0;
    bool joue = true;
    if (nouvellePhrase)
        mNbJoue = 1;
    else
    {
        int courante = mNote[0];
        for (int k = 1; k < mNbVoix; ++k)
            if (mNote[k] > courante)
                courante = mNote[k];
        if (mModeJeux == kNoteBasse)
            joue = note < courante;
        else if (mModeJeux == kNoteHaute)
            joue = note > courante;
    }
    if (!joue)
        return;
    for (int k = 0; k < mNbVoix; ++k)
    {
        mNote[k] = note;
        const int voie = mVoix[k];
        if (!mLegato || nouvellePhrase)
            mZone->TriggOnOff(voie, 1);
        mZone->MajSuiviClavier(static_cast<float>(note), velocite, voie);
        if (mPortamentoOnOff == 2 && nouvellePhrase)
            mPitch[k] = static_cast<float>(note);
    }
    if (mModeJeux == kNoteBasse || mModeJeux == kNoteHaute)
        mIndex = 0;
}

int CClavier::NoteAReprendre() const
{
    if (mModeJeux == kNoteHaute)
    {
        for (int n = kNbNotes - 1; n >= 0; --n)
            if (mAgeNote[n] >= 0 && !NoteJouee(n))
                return n;
        return -1;
    }
    if (mModeJeux == kPremiereLibre || mModeJeux == kDerniereNote)
    {
        int choix = -1;
        for (int n = 0; n < kNbNotes; ++n)
            if (mAgeNote[n] >= 0 && !NoteJouee(n) && (choix < 0 || mAgeNote[n] > mAgeNote[choix]))
                choix = n;
        return choix;
    }
    for (int n = 0; n < kNbNotes; ++n)
        if (mAgeNote[n] >= 0 && !NoteJouee(n))
            return n;
    return -1;
}

void CClavier::GestionNoteOff(int note, int)
{
    if (note == -1)
    {
        for (int k = 0; k < mNbVoix; ++k)
        {
            mZone->TriggOnOff(mVoix[k], 0);
            if (mNote[k] > 0)
                mNote[k] = -mNote[k];
        }
        for (int n = 0; n < kNbNotes; ++n)
        {
            mAgeNote[n] = -1;
            mVelociteNote[n] = 0;
        }
        mNbNotes = 0;
        mNbJoue = 0;
        mAge = 0;
        return;
    }
    if (note < 0 || note >= kNbNotes || mAgeNote[note] < 0)
        return;
    mAgeNote[note] = -1;
    const int avant = mNbNotes;
    mNbNotes = mNbNotes > 0 ? mNbNotes - 1 : 0;

    if (avant > mNbJoue)
    {
        // Hand the slots of the released key to a held key that no slot plays. When
        // the counts promise one that does not exist, the slots are released instead
        // of being moved to a key nobody holds.
        const int reprise = NoteAReprendre();
        if (reprise >= 0)
        {
            for (int k = 0; k < mNbVoix; ++k)
                if (mNote[k] == note)
                {
                    mZone->MajSuiviClavier(static_cast<float>(reprise), mVelociteNote[reprise], mVoix[k]);
                    mNote[k] = reprise;
                }
            return;
        }
    }
    mNbJoue = mNbJoue > 0 ? mNbJoue - 1 : 0;
    for (int k = 0; k < mNbVoix; ++k)
        if (mNote[k] == note)
        {
            mZone->TriggOnOff(mVoix[k], 0);
            mNote[k] = -note;
        }
}

void CClavier::GestionPortamento()
{
    const bool glisse = mPortamentoOnOff != 0 && mPortamento != 1.0f;
    for (int k = 0; k < mNbVoix; ++k)
    {
        const int voie = mVoix[k];
        const float note = static_cast<float>(mNote[k]);
        if (!glisse)
        {
            if (mNote[k] > 0 && mPitch[k] != note)
            {
                mPitch[k] = note;
                mZone->MajSuiviClavier(note, -1, voie);
            }
            continue;
        }
        if (mNote[k] > 0)
        {
            if (mPitch[k] < note)
            {
                mPitch[k] += mPortamento;
                if (mPitch[k] > note)
                    mPitch[k] = note;
            }
            else if (mPitch[k] > note)
            {
                mPitch[k] -= mPortamento;
                if (mPitch[k] < note)
                    mPitch[k] = note;
            }
        }
        mZone->MajSuiviClavier(mPitch[k], -1, voie);
    }
}
