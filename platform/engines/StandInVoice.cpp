/*
 * Renders one note at a time, one block per call, and mixes it into the caller's stereo buffers.
 * Construit wires the modules once into a chain from sources through filter and amplifier to pan,
 * choosing sources and envelopes from the character. NoteOn, NoteOff and Coupe mostly change state
 * that the next Bloc acts on, and Bloc pushes the current control values into the modules before
 * running them in signal order. The gate buffer links the note calls to the envelopes, which read
 * it as their trigger. Construit must come first, since the other calls work on the character and
 * connections it sets.
 */
#include "platform/engines/StandInVoice.h"

#include <algorithm>
#include <iterator>
#include <cmath>

namespace standin {

namespace {

// The width that selects wave-table wave `wave`.
float widthForWave(int wave)
{
    // The added half aims at the middle of a slot 1/95 wide, so a small rounding error cannot
    // select a neighbour. Wave 10 gives 10.5 / 95, about 0.1105.
    return (static_cast<float>(wave) + 0.5f) / 95.0f;
}

// The wave of `range` at position `x` (0..1).
float widthInRange(const int (&range)[2], float x)
{
    x = std::clamp(x, 0.0f, 1.0f);
    // Adding 0.5 before the truncating cast rounds to the nearest wave: range 10 to 20 at x = 0.26
    // gives 10 + int(3.1), wave 13. This works only with the lowest wave first, because the cast
    // truncates a negative span towards zero and would miss the far end.
    const int wave = range[0] + static_cast<int>(x * static_cast<float>(range[1] - range[0]) + 0.5f);
    return widthForWave(wave);
}

// The wave of the list at position `x` (0..1).
float widthInList(const int* list, int count, float x)
{
    // Rounds to the nearest entry, so both ends of the knob reach the ends of the list: 4 entries
    // at x = 0.5 give int(1.5 + 0.5), entry 2. The count must be at least 1, which the caller
    // checks.
    const int i = static_cast<int>(std::clamp(x, 0.0f, 1.0f) * static_cast<float>(count - 1) + 0.5f);
    return widthForWave(list[i]);
}

// Turns an interval into a frequency factor: 12 gives 2, 0 gives 1 and -12 gives 0.5.
float semitones(float s)
{
    return std::exp2(s / 12.0f);
}

// Pulse width 0..1 as the analog oscillator takes it: 0 a square, 1 a narrow pulse.
float pulseWidth(float x)
{
    // The result stays within 0.5 to 0.95, so even a full knob stops short of a pulse of width 1,
    // which would have no edges left.
    return 0.5f + 0.45f * std::clamp(x, 0.0f, 1.0f);
}

} // namespace

// The character is kept by pointer and read in every block, so it must outlive the voice. The LFO
// and vibrato buffers are connected here and nowhere else, so they too must stay in place while
// the voice is used.
void CStandInVoice::Construit(const SCharacter& character, CBufferPoolAudio* pool, int index, float rate,
                              Buffer_Audio* lfo, Buffer_Audio* vibrato)
{
    mCharacter = &character;
    mActive = mGate = mRetrigger = mDebute = mArretDiffere = mDemarrer = false;
    mAge = 0;
    // With -1 as the remembered value, any first setting of zero or more counts as changed and
    // reaches its envelope, even when it is 0.
    std::fill(std::begin(mDernier), std::end(mDernier), -1.0f);
    mDerniereBoucle = -1;

    mGateSortie.Vide();
    mGateSortie.data = mGateBloc;
    // The gate is a full block of samples because a retrigger lowers only its first sample.
    mGateSortie.utilisation = COMPLETE;
    std::fill(std::begin(mGateBloc), std::end(mGateBloc), 0.0f);
    mControle.Vide();
    mControle.data = mControleBloc;
    // The control value needs just one entry, as Bloc writes only element 0.
    mControle.utilisation = MINIMALE;
    std::fill(std::begin(mControleBloc), std::end(mControleBloc), 0.0f);

    mFiltre.Init(rate, pool);
    mFiltre.set_Type(character.filterType);
    mFiltre.SetFilterMode(character.filterMode);

    auto branche = [&](Buffer_Audio* source, int code) {
        mFiltre.SetAdrBufferInput(CFiltrage::kEntreeAudio, source, code);
    };
    auto frequenceModulee = [&](auto& osc) {
        osc.SetAdrBufferInputModulationFM(lfo, kCodeLfo);
        osc.SetAdrBufferInputModulationFM(vibrato, kCodeVibrato);
    };

    switch (character.source)
    {
    case ESource::kAnalog:
        mOscA.Init(index, 1, pool);
        mOscB.Init(index, 2, pool);
        if (character.oscModel == 15)
        {
            mOscA.ChangementMateriel(15);
            mOscB.ChangementMateriel(15);
        }
        mOscA.SetWave(character.wavesA[0], character.wavesA[1], character.wavesA[2], 0);
        mOscB.SetWave(character.wavesB[0], character.wavesB[1], character.wavesB[2], 0);
        frequenceModulee(mOscA);
        frequenceModulee(mOscB);
        mOscA.SetAdrBufferInputModulationPWM(lfo, kCodeLfo);
        mOscB.SetAdrBufferInputModulationPWM(lfo, kCodeLfo);
        branche(mOscA.GetAdrOutput(COscillateurDSP::kSortieMix), kCodeA);
        branche(mOscB.GetAdrOutput(COscillateurDSP::kSortieMix), kCodeB);
        break;
    case ESource::kTable:
        for (int i = 0; i < 2; ++i)
        {
            mTable[i].Init(i + 1, pool);
            frequenceModulee(mTable[i]);
            branche(mTable[i].GetAdrOutput(), i == 0 ? kCodeA : kCodeB);
        }
        break;
    case ESource::kOrgan:
        mTable[0].Init(1, pool);
        frequenceModulee(mTable[0]);
        branche(mTable[0].GetAdrOutput(), kCodeA);
        mOscB.Init(index, 2, pool);
        if (character.oscModel == 15)
            mOscB.ChangementMateriel(15);
        mOscB.SetWave(character.wavesB[0], character.wavesB[1], character.wavesB[2], 0);
        frequenceModulee(mOscB);
        branche(mOscB.GetAdrOutput(COscillateurDSP::kSortieMix), kCodeB);
        break;
    case ESource::kVector:
        mVecteur.Init(pool);
        for (int i = 0; i < 4; ++i)
        {
            mTable[i].Init(i + 1, pool);
            // The vector waves are fixed by the character, so they are set once here. The other
            // wave-table sources get their width in each block.
            mTable[i].SetWidth(widthForWave(character.vectorWaves[i]));
            frequenceModulee(mTable[i]);
            mVecteur.SetAdrBufferInput(i, mTable[i].GetAdrOutput());
        }
        mVecteur.SetAdrBufferTrigg(&mGateSortie);
        mVecteur.SetEnvOn(true);
        mVecteur.SetAdrBufferModAC(lfo, kCodeLfo);
        mVecteur.SetAdrBufferModBD(lfo, kCodeLfo);
        branche(mVecteur.GetAdrOutput(), kCodeA);
        break;
    }

    // Every instrument with a noise role, and a breath noise, gets a noise source.
    mBruitBranche = true;
    mBruit.Init(pool);
    branche(mBruit.GetAdrOutput(CNoise::kSortieBruit), kCodeBruit);

    // Cutoff modulation: the envelope (audio rate), the LFO and the voice's own
    // control value (both held for the block).
    mFiltre.SetAdrBufferInput(CFiltrage::kEntreeFrequence, &mControle, kCodeControle);
    // The control value is already a sum in semitones, so it enters at unit amount. The LFO and
    // envelope amounts change with the controls and are set in Bloc.
    mFiltre.SetAmount(kCodeControle, 1.0f, CFiltrage::kEntreeFrequence);
    mFiltre.SetAdrBufferInput(CFiltrage::kEntreeFrequence, lfo, kCodeLfo);
    // Each envelope is a four-point one or an ADSR, as the character chooses,
    // triggered by the voice's gate.
    auto enveloppe = [&](bool fourPoint, CEnv4Points& quatre, CAdsr& adsr) {
        if (fourPoint)
        {
            quatre.Init(pool);
            quatre.SetAdrBufferTrigg(&mGateSortie);
            return quatre.GetAdrOutput();
        }
        adsr.Init(pool);
        adsr.set_Type(character.adsrType);
        adsr.SetAdrBufferTrigg(&mGateSortie);
        return adsr.GetAdrOutput();
    };
    if (character.filterEnvelope)
        mFiltre.SetAdrBufferInput(CFiltrage::kEntreeFrequence,
                                  enveloppe(character.filterFourPoint, mFiltre4, mFiltreAdsr), kCodeEnveloppe);

    Buffer_Audio* amp = enveloppe(character.ampFourPoint, mAmp4, mAmpAdsr);

    mVca.Init(pool);
    mVca.setType(4); // modulation sources multiply
    mVca.SetAdrBufferInput(static_cast<int>(CVca::kEntree1), mFiltre.GetAdrOutput());
    mVca.SetAdrModulation(amp, kCodeAmp);
    mVca.set_AmountAm(kCodeAmp, 1.0f, 0);

    mPan.Init(pool);
    mPan.SetAdrBufferInput(mVca.GetAdrOutput(CVca::kSortie1));
    mGauche = mPan.GetAdrOutputLeft();
    mDroite = mPan.GetAdrOutputRight();
}

// Switches on only the modules that the character's source uses, matching the connections made in
// Construit. Bloc calls it after the settings are in place, not NoteOn.
void CStandInVoice::Demarre()
{
    switch (mCharacter->source)
    {
    case ESource::kAnalog:
        mOscA.Restart();
        mOscA.Actif(kEtatMarche);
        mOscB.Restart();
        mOscB.Actif(kEtatMarche);
        break;
    case ESource::kTable:
        mTable[0].Actif(kEtatMarche);
        mTable[1].Actif(kEtatMarche);
        break;
    case ESource::kOrgan:
        mTable[0].Actif(kEtatMarche);
        mOscB.Restart();
        mOscB.Actif(kEtatMarche);
        break;
    case ESource::kVector:
        for (COscillateurTable& t : mTable)
            t.Actif(kEtatMarche);
        break;
    }
    mFiltre.set_etat(kEtatMarche);
    mVca.SetActif(kEtatMarche);
}

// Switches off the oscillators of every source type, so it needs no look at the character. The
// remembered envelope settings stay, and the next note sends only what differs from them.
void CStandInVoice::Arrete()
{
    mOscA.Actif(kEtatArret);
    mOscB.Actif(kEtatArret);
    for (COscillateurTable& t : mTable)
        t.Actif(kEtatArret);
    mFiltre.set_etat(kEtatArret);
    mVca.SetActif(kEtatArret);
    mActive = false;
    mGate = false;
    mArretDiffere = false;
    mDemarrer = false;
}

// On an idle voice this starts a fresh note. On a sounding voice it takes over the new note, with
// the envelopes restarting unless legato is set; legato also leaves the age alone, so the voice
// does not count as newly started. Either way a pending release is cancelled, since it belonged to
// the previous note.
void CStandInVoice::NoteOn(int note, float velocity, float gain, float pan, float detuneSemis, bool legato)
{
    const bool wasActive = mActive;
    mNote = note;
    mCible = static_cast<float>(note);
    mVelocite = velocity;
    mGain = gain;
    mPanPosition = pan;
    mDetune = detuneSemis;
    mPression = 0.0f;
    mArretDiffere = false;
    if (!wasActive)
    {
        // An idle voice starts directly on its pitch. A sounding one keeps mHauteur, and Bloc
        // moves it towards mCible by glideCoef per block: from 60 to 64 with 0.25 it reaches 61,
        // then 61.75.
        mHauteur = mCible;
        mDebute = false;
        mAge = 0;
        mActive = true;
        mGate = true;
        mRetrigger = false;
        mDemarrer = true; // once the block has given the modules this note's settings
        return;
    }
    if (!legato)
    {
        // The gate falls for one sample and rises again: the envelopes restart
        // from where they are.
        mRetrigger = true;
        mDebute = false;
        mAge = 0;
    }
    mGate = true;
}

// The age counts blocks since the start or the last retrigger. A release arriving at age 1 is only
// noted, the blocks at ages 1 and 2 still run with the gate up, and Bloc lowers it when the age is
// 3.
void CStandInVoice::NoteOff()
{
    if (!mActive)
        return;
    // The envelopes must have seen the gate rise before it falls.
    if (mAge < 3)
        mArretDiffere = true;
    else
        mGate = false;
}

void CStandInVoice::Coupe()
{
    if (!mActive)
        return;
    Arrete();
    // A cut can come while the gate is up, and Bloc returns early for an idle voice, so nothing
    // else would clear the ones left in the buffer. A voice that ends by itself has already filled
    // it with zeros.
    std::fill(std::begin(mGateBloc), std::end(mGateBloc), 0.0f);
}

void CStandInVoice::Enveloppes(const SVoiceControl& c)
{
    // Only settings that changed go to the modules: each one recomputes coefficients.
    auto change = [this](int slot, float value) {
        // The comparison is exact, and a new value is recorded at once, so a true result must be
        // followed by sending it. Each setting needs its own slot; a shared one would make two
        // settings overwrite each other's memory.
        if (mDernier[slot] == value)
            return false;
        mDernier[slot] = value;
        return true;
    };

    if (mCharacter->ampFourPoint)
    {
        // Percussion lifts the peak above the level the envelope then falls to: sustain 0.5 with
        // percussion 0.4 gives 0.5 * 1.4 + 0.1 = 0.8. The separate quarter keeps a percussive hit
        // audible at sustain 0, and without percussion the peak equals the sustain, so there is no
        // fall.
        const float peak = std::min(1.0f, c.sustain * (1.0f + c.percussionLevel) + 0.25f * c.percussionLevel);
        if (change(0, c.attackMs))
            mAmp4.set_temps_point(1, c.attackMs);
        if (change(1, peak))
            mAmp4.set_niveau_point(1, peak);
        if (change(2, c.sustain))
        {
            // Points 2 and 3 share one level, so the envelope stays flat between them.
            mAmp4.set_niveau_point(2, c.sustain);
            mAmp4.set_niveau_point(3, c.sustain);
        }
        if (change(3, c.percussionMs))
            mAmp4.set_temps_point(2, c.percussionMs);
        if (change(4, c.releaseMs))
        {
            mAmp4.set_temps_point(4, c.releaseMs);
            mAmp4.set_temps_point(5, c.releaseMs);
        }
    }
    else
    {
        if (change(0, c.attackMs))
            mAmpAdsr.set_temps_attaque(c.attackMs);
        if (change(1, c.decayMs))
            mAmpAdsr.set_temps_decay(c.decayMs);
        if (change(2, c.sustain))
            mAmpAdsr.set_niveau_sustain(c.sustain);
        if (change(4, c.releaseMs))
            mAmpAdsr.set_temps_release(c.releaseMs);
    }

    if (!mCharacter->filterEnvelope)
        return;
    if (mCharacter->filterFourPoint)
    {
        if (change(6, c.filterAttackMs))
            mFiltre4.set_temps_point(1, c.filterAttackMs);
        if (change(7, c.filterDecayMs))
        {
            mFiltre4.set_temps_point(2, c.filterDecayMs);
            mFiltre4.set_temps_point(3, c.filterDecayMs);
        }
        if (change(8, c.filterSustain))
        {
            mFiltre4.set_niveau_point(2, c.filterSustain);
            mFiltre4.set_niveau_point(3, c.filterSustain);
        }
        if (change(9, c.filterReleaseMs))
        {
            mFiltre4.set_temps_point(4, c.filterReleaseMs);
            mFiltre4.set_temps_point(5, c.filterReleaseMs);
        }
        // The loop mode is an integer with its own memory, beside the float slots, and starts at
        // -1 for the same reason.
        if (mDerniereBoucle != c.envLoop)
        {
            mDerniereBoucle = c.envLoop;
            mFiltre4.set_loop(static_cast<float>(c.envLoop));
            mFiltre4.set_repeat(0.0f);
        }
    }
    else
    {
        if (change(6, c.filterAttackMs))
            mFiltreAdsr.set_temps_attaque(c.filterAttackMs);
        if (change(7, c.filterDecayMs))
            mFiltreAdsr.set_temps_decay(c.filterDecayMs);
        if (change(8, c.filterSustain))
            mFiltreAdsr.set_niveau_sustain(c.filterSustain);
        if (change(9, c.filterReleaseMs))
            mFiltreAdsr.set_temps_release(c.filterReleaseMs);
    }
}

// Adds to left and right instead of overwriting them, so voices can share the buffers and the
// caller must clear them beforehand. An idle voice leaves them untouched. The filter and then the
// amplifier use work as scratch space.
void CStandInVoice::Bloc(const SVoiceControl& c, float* work, float* left, float* right)
{
    if (!mActive)
        return;
    const SCharacter& ch = *mCharacter;

    if (mArretDiffere && mAge >= 3)
    {
        mArretDiffere = false;
        mGate = false;
    }
    std::fill(std::begin(mGateBloc), std::end(mGateBloc), mGate ? 1.0f : 0.0f);
    if (mRetrigger)
    {
        mGateBloc[0] = 0.0f;
        mRetrigger = false;
    }

    // Pitch.
    mHauteur += (mCible - mHauteur) * c.glideCoef;
    // Counted from note 69, which plays 440 Hz; note 81 gives 12 semitones and so 880 Hz.
    const float semis = mHauteur - 69.0f + c.tuneSemis + mDetune;
    // The detune spreads the sources around the note, so that their mean stays on it.
    const float f = std::clamp(440.0f * semitones(semis) * c.linearBend, 4.0f, 20000.0f);
    const float fA = f * semitones(-0.5f * c.detuneSemis);
    // The octave offset comes on top of half the detune: octaveB 1 with a detune of 0.2 puts this
    // source 12.1 semitones up, while fA lies 0.1 below the note.
    const float fB = f * semitones(0.5f * c.detuneSemis + 12.0f * ch.octaveB);

    auto modulations = [&](auto& osc) {
        osc.SetAmountFM(kCodeLfo, c.lfoPitchSemis);
        osc.SetAmountFM(kCodeVibrato, c.vibratoSemis);
    };
    auto modulationsDSP = [&](COscillateurDSP& osc) {
        osc.SetAmountFM(kCodeLfo, c.lfoPitchSemis, 0, 0);
        osc.SetAmountFM(kCodeVibrato, c.vibratoSemis, 0, 0);
        osc.SetAmountPWM(kCodeLfo, c.lfoWidth);
    };

    const float mixA = 1.0f - c.oscMix;
    const float mixB = c.oscMix;
    switch (ch.source)
    {
    case ESource::kAnalog:
        mOscA.SetFreq(fA, 0);
        mOscB.SetFreq(fB, 0);
        mOscA.SetWidth(pulseWidth(c.widthA));
        mOscB.SetWidth(pulseWidth(c.widthB));
        modulationsDSP(mOscA);
        modulationsDSP(mOscB);
        mFiltre.SetAmount(kCodeA, mixA, CFiltrage::kEntreeAudio);
        mFiltre.SetAmount(kCodeB, mixB, CFiltrage::kEntreeAudio);
        break;
    case ESource::kTable:
        mTable[0].SetFreq(fA, 0);
        mTable[1].SetFreq(fB, 0);
        // The wave-table sources have no width modulation input connected, so the LFO's value for
        // the block is added to the position here. The opposite signs move the two sources in
        // contrary directions, and widthInRange clamps what goes past the ends.
        mTable[0].SetWidth(widthInRange(ch.waveRangeA, c.widthA + c.lfoWidth * c.lfoValue));
        mTable[1].SetWidth(widthInRange(ch.waveRangeB, c.widthB - c.lfoWidth * c.lfoValue));
        modulations(mTable[0]);
        modulations(mTable[1]);
        mFiltre.SetAmount(kCodeA, 0.5f * mixA, CFiltrage::kEntreeAudio);
        mFiltre.SetAmount(kCodeB, 0.5f * mixB, CFiltrage::kEntreeAudio);
        break;
    case ESource::kOrgan:
        // The registration plays the undetuned pitch at a fixed level. The detune and oscMix act
        // on the drawbar alone, so turning the mix up adds it without thinning the organ.
        mTable[0].SetFreq(f, 0);
        mTable[0].SetWidth(ch.waveCountA > 0 ? widthInList(ch.waveListA, ch.waveCountA, c.widthA)
                                             : widthInRange(ch.waveRangeA, c.widthA));
        modulations(mTable[0]);
        mOscB.SetFreq(fB, 0);
        modulationsDSP(mOscB);
        mFiltre.SetAmount(kCodeA, 0.45f, CFiltrage::kEntreeAudio);
        mFiltre.SetAmount(kCodeB, 0.5f * mixB, CFiltrage::kEntreeAudio);
        break;
    case ESource::kVector:
    {
        // The factors sum to zero, which keeps the average pitch on the note: a detune of 0.4
        // gives -0.1, 0.1, -0.3 and 0.3 semitones.
        static constexpr float kSpread[4] = {-0.25f, 0.25f, -0.75f, 0.75f};
        for (int i = 0; i < 4; ++i)
        {
            mTable[i].SetFreq(f * semitones(c.detuneSemis * kSpread[i]), 0);
            modulations(mTable[i]);
        }
        // From the chosen position across to its mirror images and back, where the
        // note sustains; moving the position during a note moves the whole path.
        const float x = std::clamp(c.vectorX, 0.0f, 1.0f);
        const float y = std::clamp(c.vectorY, 0.0f, 1.0f);
        mVecteur.SetPosition(x, y);
        // From (0.2, 0.7) the path runs to (0.8, 0.7), then (0.8, 0.3) and back to (0.2, 0.7). At
        // the centre (0.5, 0.5) all points coincide and the envelope moves nothing.
        mVecteur.SetEnvPosition(0, x, y);
        mVecteur.SetEnvPosition(1, 1.0f - x, y);
        mVecteur.SetEnvPosition(2, 1.0f - x, 1.0f - y);
        mVecteur.SetEnvPosition(3, x, y);
        mVecteur.SetEnvPosition(4, x, y);
        // The first three segments take the vector time. The last two take the amplifier's release
        // time, so the mixer's end phase keeps pace with the fading note.
        for (int t = 0; t < 3; ++t)
            mVecteur.SetEnvTime(t, c.vectorTimeMs);
        mVecteur.SetEnvTime(3, c.releaseMs);
        mVecteur.SetEnvTime(4, c.releaseMs);
        mVecteur.SetModACAmount(kCodeLfo, c.lfoVector);
        mVecteur.SetModBDAmount(kCodeLfo, -0.5f * c.lfoVector);
        mFiltre.SetAmount(kCodeA, 0.5f, CFiltrage::kEntreeAudio);
        break;
    }
    }
    mFiltre.SetAmount(kCodeBruit, c.noise, CFiltrage::kEntreeAudio);

    // Filter.
    mFiltre.set_cutoff(c.cutoffHz);
    mFiltre.set_resonnance(c.resonance);
    mFiltre.SetAmount(kCodeEnveloppe, c.filterEnvSemis, CFiltrage::kEntreeFrequence);
    mFiltre.SetAmount(kCodeLfo, c.lfoCutoffSemis, CFiltrage::kEntreeFrequence);
    // Key tracking pivots on note 60: note 72 at 0.5 adds 6 semitones, and note 48 takes 6 away.
    // It uses the played note, not the gliding pitch, so the cutoff does not follow a glide.
    mControleBloc[0] = c.keyTrack * static_cast<float>(mNote - 60) + mVelocite * c.velocityCutoffSemis
                     + mPression * c.pressureSemis + c.seqSemis;

    Enveloppes(c);
    mVca.SetNiveauGeneral(mGain);
    mPan.SetPan(mPanPosition);
    if (mDemarrer)
    {
        // Starting now, the filter's cutoff glide and the wave-table oscillators'
        // pitch begin at this note's values instead of gliding from earlier ones.
        mDemarrer = false;
        Demarre();
    }

    // One block, producers before consumers.
    const int etat = ch.ampFourPoint ? mAmp4.Gestion() : mAmpAdsr.GestionAdsr();
    if (ch.filterEnvelope)
    {
        if (ch.filterFourPoint)
            mFiltre4.Gestion();
        else
            mFiltreAdsr.GestionAdsr();
    }
    switch (ch.source)
    {
    case ESource::kAnalog:
        mOscA.Synthese();
        mOscB.Synthese();
        break;
    case ESource::kTable:
        mTable[0].Synthese();
        mTable[1].Synthese();
        break;
    case ESource::kOrgan:
        mTable[0].Synthese();
        mOscB.Synthese();
        break;
    case ESource::kVector:
        for (COscillateurTable& t : mTable)
            t.Synthese();
        mVecteur.Mixage();
        break;
    }
    if (mBruitBranche)
        mBruit.GestionNoise(-1);
    mFiltre.Filtrage(work);
    mVca.GestionVca(work);
    mPan.Mixage();

    const float* l = mGauche->data;
    const float* r = mDroite->data;
    for (int i = 0; i < kTailleBloc; ++i)
    {
        left[i] += l[i];
        right[i] += r[i];
    }

    ++mAge;
    // A finished or idle state alone does not end the voice, since an envelope may also report it
    // before it has started. mDebute records that it was once seen running, and the gate must be
    // down as well, so a held note stays allocated even after its envelope has run out.
    const bool fini = ch.ampFourPoint ? (etat == CEnv4Points::kFini || etat == CEnv4Points::kEteint)
                                      : (etat == CAdsr::kFini || etat == CAdsr::kEteint);
    if (!fini)
        mDebute = true;
    // A voice whose envelope never started (a gate too short to be seen) ends too.
    if (fini && !mGate && (mDebute || mAge > 8))
        Arrete();
}

} // namespace standin
