// Keyboard zones: routes note events to four zones (each a CClavier that picks the
// voices), and produces the controller outputs the voices use as modulation sources:
// smoothed pitch bend and modulation wheel, per-voice aftertouch, gate, keyboard
// tracking and velocity.
#pragma once

#include "QuenvarLibAudio/Commun/Buffer_Audio.h"
#include "QuenvarLibAudio/Commun/CBufferPool.h"
#include "QuenvarLibAudio/Commun/CClavier.h"

class CVoie;

// Not copyable, because Init hands out addresses of its members: this object to the keyboards and
// the gate handles to the envelopes. Incoming values are held apart from their smoothed copies, so
// setters can be called between blocks without causing steps in the outputs.
class CZoneMulti
{
public:
    static constexpr int kNbZones = 4;
    static constexpr int kNbVoies = 32;
    // As a zone's channel, this value lets notes of any channel through.
    static constexpr int kCanalTous = 16;

    // Output numbers.
    enum
    {
        // The first two outputs exist once for all voices; the others exist per voice.
        kSortieMolette = 0,
        kSortiePitchBend = 1,
        kSortieAfterTouch = 2,
        kSortieGate = 4,
        kSortieSuivi1 = 6, // 6..9: tracking outputs 1 to 4
        kSortieVelocite = 104
    };

    CZoneMulti();
    ~CZoneMulti() {}
    CZoneMulti(const CZoneMulti&) = delete;
    CZoneMulti& operator=(const CZoneMulti&) = delete;

    int Init(CVoie* voies, float freqEch, CBufferPoolAudio* pool);
    void ChgtFreq(float freqEch);
    void Fin() {}

    void SetZone(int zone, int basse, int haute, int canal);
    void AffecteVoie(int zone, int voie);
    void DeAffecteVoie(int zone, int voie);
    void GestionNote(stNoteClavier note);
    void GestionModulation();

    // Stores the target only; the output glides towards it in GestionModulation.
    void SetPitchBend(float valeur) { mPitchBend = valeur; }
    void SetMolette(float valeur) { mMolette = valeur; }
    void SetAfterTouch(float valeur, int voie);

    void TriggOnOff(int voie, int on);
    int GateEnCours(int voie) const;
    // Writes only the outputs in use, and leaves velocity alone when velocite is not positive.
    void MajSuiviClavier(float note, int velocite, int voie);

    // Returns null for an unknown output number or, on per-voice outputs, an invalid voice.
    Buffer_Audio* GetAdrOutput(int sortie, int voie);
    void LibereAdrOutput(int sortie, int voie);

    // Tracking input of a voice (input 3); nothing in the engine connects it.
    void SetAdrBufferInput(int entree, Buffer_Audio* source, int voie);
    void LibereAdrInput(int entree, int voie);

    // Zones and controllers reached by the parameter interface.
    CClavier& Clavier(int zone) { return mClavier[zone]; }
    const CClavier& Clavier(int zone) const { return mClavier[zone]; }

    // Observers.
    int DerniereVoie() const { return mDerniereVoie; }
    float PitchBendLisse() const { return mPitchBendLisse; }
    float MoletteLisse() const { return mMoletteLisse; }
    // The per-voice observers index directly, so voie must lie in 0 to kNbVoies - 1.
    float AfterTouchLisse(int voie) const { return mAfterTouchLisse[voie]; }
    int EtatGate(int voie) const { return mEtatGate[voie]; }
    int ValeurGate(int voie) const { return mGate[voie]; }
    float CoeffLent() const { return mCoeffLent; }
    float CoeffRapide() const { return mCoeffRapide; }
    float CoeffMolette() const { return mCoeffMolette; }
    float CoeffAfterTouch() const { return mCoeffAfterTouch; }
    int NoteHaute(int zone) const { return mNoteHaute[zone]; }
    int NoteBasse(int zone) const { return mNoteBasse[zone]; }
    int Canal(int zone) const { return mCanal[zone]; }

private:
    // One handle with its use count.
    struct SSortie
    {
        Buffer_Audio tampon;
        // Above zero, the handle holds a block that may be written; at zero its data must not be
        // touched.
        int compte = 0;
    };

    static void Remplit(float* bloc, float valeur);
    SSortie* Sortie(int sortie, int voie);

    // Borrowed from the caller of Init; it must outlive the use of the outputs.
    CBufferPoolAudio* mPool = nullptr;
    CClavier mClavier[kNbZones];
    CVoie* mVoies = nullptr;
    float mFreqEch = 44100.0f;
    // Sample rate in kHz, that is, samples per millisecond.
    float mFreqEchKilo = 44.1f;
    float mPitchBend = 0.0f;
    // Value reached at the end of the last block and the start of the next glide. It moves only
    // while the pitch bend output is in use.
    float mPitchBendLisse = 0.0f;
    float mMoletteLisse = 0.0f;
    float mMolette = 0.0f;
    // Semitones added to each tracking output per unit of bend.
    float mFacteurBend[4] = {};
    float mAfterTouch[kNbVoies] = {};
    float mAfterTouchLisse[kNbVoies] = {};
    float mCoeffLent = 0.0f;
    float mCoeffRapide = 0.0f;
    float mCoeffMolette = 0.0f;
    float mCoeffAfterTouch = 0.0f;
    float mGainEntree = 0.0f;
    // Output change per octave for each tracking output.
    float mSuivi[4] = {0.25f, 0.25f, 0.25f, 0.25f};
    // Note at which each tracking output is zero when bend and input add nothing.
    int mNoteCentre[4] = {60, 60, 60, 60};
    // 2 means an event waits to be written, 1 that its block needs flattening, 0 that nothing is
    // pending.
    int mEtatGate[kNbVoies] = {};
    // Last requested gate level, 0 or 1, whether or not it has reached the block.
    int mGate[kNbVoies] = {};
    // Voice of the latest gate-on; gate-offs leave it unchanged.
    int mDerniereVoie = 0;
    Buffer_Audio* mEntree[kNbVoies] = {};
    SSortie mSortieMolette;
    SSortie mSortiePitchBend;
    SSortie mSortieAfterTouch[kNbVoies];
    SSortie mSortieGate[kNbVoies];
    SSortie mSortieSuivi[4][kNbVoies];
    SSortie mSortieVelocite[kNbVoies];
    int mNoteHaute[kNbZones] = {127, 127, 127, 127};
    int mNoteBasse[kNbZones] = {};
    int mCanal[kNbZones] = {kCanalTous, kCanalTous, kCanalTous, kCanalTous};
};
