// One keyboard zone's voice allocator: its list of voices, play mode, held notes,
// portamento and legato. Reached through CZoneMulti.
#pragma once

class CVoie;
class CZoneMulti;

// One note event as the zones take it.
struct stNoteClavier
{
    int note;     // 0..127, or -1 for all notes off
    int onOff;    // 1 note on, 0 note off
    int velocite; // 0..127
    int canal;    // compared with the zones' channels
};

class CClavier
{
public:
    static constexpr int kNbVoixMax = 32;
    static constexpr int kNbNotes = 128;

    // Play modes.
    enum
    {
        kTourneMain = 0,    // round robin
        kPremiereLibre = 1, // first free
        kMemeNote = 2,      // the slot that last played the note
        kNoteBasse = 3,     // all voices, lowest note wins
        kNoteHaute = 4,     // all voices, highest note wins
        kDerniereNote = 5   // all voices, last note wins
    };

    CClavier() {}

    int Init(CVoie* voies, CZoneMulti* zone);
    void ModeJeux(int mode) { mModeJeux = mode; }
    void SetPortamentoOnOff(int mode) { mPortamentoOnOff = mode; }
    void SetLegatoOnOff(int on) { mLegato = on; }
    void SetPortamento(float temps);
    void AffecteVoie(int voie);
    void DeAffecteVoie(int voie);
    void Gestion(stNoteClavier note);
    void GestionPortamento();

    // Observers.
    int NbVoix() const { return mNbVoix; }
    int Index() const { return mIndex; }
    int Voix(int slot) const { return mVoix[slot]; }
    int Note(int slot) const { return mNote[slot]; }
    float Pitch(int slot) const { return mPitch[slot]; }
    int GetModeJeux() const { return mModeJeux; }
    int NbJoue() const { return mNbJoue; }
    int NbNotes() const { return mNbNotes; }
    int Age() const { return mAge; }
    int AgeNote(int note) const { return mAgeNote[note]; }
    int VelociteNote(int note) const { return mVelociteNote[note]; }
    float Portamento() const { return mPortamento; }
    int PortamentoOnOff() const { return mPortamentoOnOff; }
    int Legato() const { return mLegato; }

private:
    void GestionNoteOn(int note, int velocite);
    void GestionNoteOff(int note, int velocite);
    bool Gate(int slot) const;
    bool NoteJouee(int note) const;
    int NoteAReprendre() const;
    void RenumeroteAges();
    bool ModeUnisson() const { return mModeJeux >= kNoteBasse && mModeJeux <= kDerniereNote; }

    int mNbVoix = 0;
    int mIndex = 0;
    int mVoix[kNbVoixMax] = {};
    float mPitch[kNbVoixMax] = {};
    int mNote[kNbVoixMax] = {};
    int mModeJeux = 0;
    int mNbJoue = 0;
    int mAge = 0;
    int mNbNotes = 0;
    int mAgeNote[kNbNotes] = {};
    int mVelociteNote[kNbNotes] = {};
    float mPortamento = 1.0f;
    int mPortamentoOnOff = 0;
    int mLegato = 0;
    CVoie* mVoies = nullptr;
    CZoneMulti* mZone = nullptr;
};
