/*
 * Forwards each control change to the part of the synthesiser that holds it: the voices, the
 * zones' keyboards or the shared LFOs. Two templates turn a voice or zone number into the objects
 * to call, and most setters are a small lambda handed to one of them. The lambdas run before the
 * call returns, so nothing is queued. Numbers of oscillators, filters, envelopes and LFOs are
 * passed on as given, so the caller must keep them in range.
 */
#include "QuenvarLibAudio/Commun/CInterfaceSynthetiseur.h"

#include "QuenvarLibAudio/Commun/CSynthetiseur.h"

// A negative number means all voices, and one at or above kNbVoies reaches none, so the call is
// silently dropped. f receives the voice by reference and changes it in place.
template <typename F>
void CInterfaceSynthetiseur::PourVoies(int v, F f)
{
    if (v < 0)
    {
        for (CVoie& voie : mSynthetiseur->mVoie)
            f(voie);
    }
    else if (v < CSynthetiseur::kNbVoies)
        f(mSynthetiseur->mVoie[v]);
}

// Unlike PourVoies, a number too high also means all: any z outside 0 to kNbZones - 1 reaches
// every zone's keyboard.
template <typename F>
void CInterfaceSynthetiseur::PourZones(int z, F f)
{
    if (z < 0 || z >= CZoneMulti::kNbZones)
    {
        for (int k = 0; k < CZoneMulti::kNbZones; ++k)
            f(mSynthetiseur->mZoneMulti.Clavier(k));
    }
    else
        f(mSynthetiseur->mZoneMulti.Clavier(z));
}

void CInterfaceSynthetiseur::NoteOnOff(int kind, int note, int velocite)
{
    mSynthetiseur->NoteOnOff(kind, note, velocite);
}

void CInterfaceSynthetiseur::SetModeJeux(int z, int mode)
{
    PourZones(z, [=](CClavier& c) { c.ModeJeux(mode); });
}

void CInterfaceSynthetiseur::PortamentoValeur(int z, float temps)
{
    PourZones(z, [=](CClavier& c) { c.SetPortamento(temps); });
}

void CInterfaceSynthetiseur::PortamentoOnOff(int z, int mode)
{
    PourZones(z, [=](CClavier& c) { c.SetPortamentoOnOff(mode); });
}

void CInterfaceSynthetiseur::LegatoOnOff(int z, int on)
{
    PourZones(z, [=](CClavier& c) { c.SetLegatoOnOff(on); });
}

// The wheel and the pitch bend carry no zone number: one call on mZoneMulti serves the whole
// instrument.
void CInterfaceSynthetiseur::SetModulationWheel(float valeur)
{
    mSynthetiseur->mZoneMulti.SetMolette(valeur);
}

void CInterfaceSynthetiseur::SetPitchBend(float valeur)
{
    mSynthetiseur->mZoneMulti.SetPitchBend(valeur);
}

// Does not use PourVoies because the value is given to mZoneMulti with the voice number, not to
// the voice itself. A negative number is spread over all voices one by one; any other is passed on
// as it is.
void CInterfaceSynthetiseur::SetAfterTouch(int v, float valeur)
{
    if (v < 0)
    {
        for (int k = 0; k < CSynthetiseur::kNbVoies; ++k)
            mSynthetiseur->mZoneMulti.SetAfterTouch(valeur, k);
    }
    else
        mSynthetiseur->mZoneMulti.SetAfterTouch(valeur, v);
}

// The pedal has no voice number, so -1 selects all voices.
void CInterfaceSynthetiseur::SustainPedal(int on)
{
    PourVoies(-1, [=](CVoie& v) { v.SustainPedal(on); });
}

void CInterfaceSynthetiseur::TuneGeneral(int v, float tune)
{
    PourVoies(v, [=](CVoie& voie) { voie.TuneGeneral(tune); });
}

void CInterfaceSynthetiseur::KeybHold(int v, int on)
{
    PourVoies(v, [=](CVoie& voie) { voie.KeybHold(on); });
}

void CInterfaceSynthetiseur::ReleaseOn(int v, int on)
{
    PourVoies(v, [=](CVoie& voie) { voie.ReleaseOn(on); });
}

void CInterfaceSynthetiseur::VoiceDetune(int v, float amount)
{
    // One voice gets the same treatment as each voice of the all-voices form.
    PourVoies(v, [=](CVoie& voie) {
        // The voice gets the amount with a fixed first argument of 1, then every one of its
        // filters gets the same amount.
        voie.DetuneVoie(1.0f, amount);
        for (int f = 0; f < CVoie::kNbFiltre; ++f)
            voie.FiltreDetune(f, amount);
    });
}

// The voice number comes third here, after the oscillator and kind. These are all int, so swapped
// arguments still compile.
void CInterfaceSynthetiseur::SetOscillateurRange(int osc, int kind, int v, int range)
{
    PourVoies(v, [=](CVoie& voie) { voie.OscillateurRange(osc, kind, range); });
}

void CInterfaceSynthetiseur::SetOscillateurFineTune(int osc, int kind, int v, float f)
{
    PourVoies(v, [=](CVoie& voie) { voie.OscillateurFineTune(osc, kind, f); });
}

void CInterfaceSynthetiseur::SetOscillateurCoarseTune(int osc, int kind, int v, float x)
{
    PourVoies(v, [=](CVoie& voie) { voie.OscillateurCoarseTune(osc, kind, x); });
}

void CInterfaceSynthetiseur::SetOscillateurWidth(int osc, int kind, int v, float w)
{
    PourVoies(v, [=](CVoie& voie) { voie.OscillateurWidth(osc, kind, w); });
}

// There is no kind here, so the voice number moves up to second place, unlike in the other
// oscillator setters.
void CInterfaceSynthetiseur::SetOscillateurWave(int osc, int v, int a, int b, int c, int d)
{
    PourVoies(v, [=](CVoie& voie) { voie.OscillateurWave(osc, a, b, c, d); });
}

// The voice number comes first and the panoramic's own number second, the reverse of the envelope
// setters below.
void CInterfaceSynthetiseur::SetPanoramic(int v, int pan, float p)
{
    PourVoies(v, [=](CVoie& voie) { voie.PanoramicPan(pan, p); });
}

void CInterfaceSynthetiseur::AdsrTempsAttaque(int adsr, int v, float valeur)
{
    PourVoies(v, [=](CVoie& voie) { voie.AdsrTempsAttaque(adsr, valeur); });
}

void CInterfaceSynthetiseur::AdsrTempsDecay(int adsr, int v, float valeur)
{
    PourVoies(v, [=](CVoie& voie) { voie.AdsrTempsDecay(adsr, valeur); });
}

void CInterfaceSynthetiseur::AdsrTempsRelease(int adsr, int v, float valeur)
{
    PourVoies(v, [=](CVoie& voie) { voie.AdsrTempsRelease(adsr, valeur); });
}

void CInterfaceSynthetiseur::AdsrNiveauSustain(int adsr, int v, float valeur)
{
    PourVoies(v, [=](CVoie& voie) { voie.AdsrNiveauSustain(adsr, valeur); });
}

void CInterfaceSynthetiseur::Env4PtsLoop(int env, int v, float valeur)
{
    PourVoies(v, [=](CVoie& voie) { voie.Env4PtsLoop(env, valeur); });
}

void CInterfaceSynthetiseur::Env4PtsRepeat(int env, int v, float valeur)
{
    PourVoies(v, [=](CVoie& voie) { voie.Env4PtsRepeat(env, valeur); });
}

// The point number follows the voice in this signature, but the voice's own method takes it right
// after the envelope.
void CInterfaceSynthetiseur::Env4PtsTempsPoint(int env, int v, int point, float valeur)
{
    PourVoies(v, [=](CVoie& voie) { voie.Env4PtsTempsPoint(env, point, valeur); });
}

void CInterfaceSynthetiseur::Env4PtsNiveauPoint(int env, int v, int point, float valeur)
{
    PourVoies(v, [=](CVoie& voie) { voie.Env4PtsNiveauPoint(env, point, valeur); });
}

void CInterfaceSynthetiseur::FiltreCutoff(int filtre, int v, float valeur)
{
    PourVoies(v, [=](CVoie& voie) { voie.FiltreCutoff(filtre, valeur); });
}

void CInterfaceSynthetiseur::FiltreResonnance(int filtre, int v, float valeur)
{
    PourVoies(v, [=](CVoie& voie) { voie.FiltreResonnance(filtre, valeur); });
}

// Reaches into the voice's filter array directly, where the cutoff and resonance go through a
// method of the voice, so filtre must be a valid index.
void CInterfaceSynthetiseur::FilterSetMode(int filtre, int v, int mode)
{
    PourVoies(v, [=](CVoie& voie) { voie.mFiltre[filtre].SetFilterMode(mode); });
}

// These LFOs belong to the synthesiser and are shared, so there is no voice number and one call is
// enough. The lfo number indexes the array directly and must be valid.
void CInterfaceSynthetiseur::SpeedLfoMono(int lfo, float a, float b)
{
    mSynthetiseur->mLfo[lfo].set_freq(a, b);
}

void CInterfaceSynthetiseur::SetWaveLfoMono(int lfo, int a, int b, int c, int d, int e, int f)
{
    mSynthetiseur->mLfo[lfo].set_wave(a, b, c, d, e, f);
}

void CInterfaceSynthetiseur::SetOffsetLfoMono(int lfo, int offset)
{
    mSynthetiseur->mLfo[lfo].set_offset(offset);
}

void CInterfaceSynthetiseur::SetSynchroLfoMono(int lfo, int a, float b)
{
    mSynthetiseur->mLfo[lfo].set_freq_synchro(a, b);
}

void CInterfaceSynthetiseur::SetAmountLfoMono(int lfo, float amount)
{
    mSynthetiseur->mLfo[lfo].SetAmount(amount);
}

// Each voice has its own set of these LFOs, so the setting is repeated in every voice selected.
// The voice number comes before the LFO number.
void CInterfaceSynthetiseur::SetWaveLfoPoly(int v, int lfo, int a, int b, int c, int d, int e, int f)
{
    PourVoies(v, [=](CVoie& voie) { voie.mLfo[lfo].set_wave(a, b, c, d, e, f); });
}

void CInterfaceSynthetiseur::SetOffsetLfoPoly(int v, int lfo, int offset)
{
    PourVoies(v, [=](CVoie& voie) { voie.mLfo[lfo].set_offset(offset); });
}

// The unnamed second number is ignored because a voice has a single mixer; the same holds for the
// mixer calls below.
void CInterfaceSynthetiseur::SetVnMixerPosition(int v, int, float x, float y)
{
    PourVoies(v, [=](CVoie& voie) { voie.mMixer.SetPosition(x, y); });
}

void CInterfaceSynthetiseur::SetVnMixerInputAmount(int v, int, int input, float amount)
{
    PourVoies(v, [=](CVoie& voie) { voie.mMixer.SetInputAmount(input, amount); });
}

void CInterfaceSynthetiseur::SetVnMixerEnvelopePoint(int v, int, int point, float x, float y)
{
    PourVoies(v, [=](CVoie& voie) { voie.mMixer.SetEnvPosition(point, x, y); });
}

// Times are set apart from positions, so a point's x and y stay as they are when only its time
// changes.
void CInterfaceSynthetiseur::SetVnMixerEnvelopeTime(int v, int, int point, float temps)
{
    PourVoies(v, [=](CVoie& voie) { voie.mMixer.SetEnvTime(point, temps); });
}

void CInterfaceSynthetiseur::SetVnmixerEnvelopeOn(int v, int, bool on)
{
    PourVoies(v, [=](CVoie& voie) { voie.mMixer.SetEnvOn(on); });
}

void CInterfaceSynthetiseur::SetVnmixerEnvelopeLoop(int v, int, float valeur)
{
    PourVoies(v, [=](CVoie& voie) { voie.mMixer.SetLoopMode(valeur); });
}

// The repeat setting stays a float all the way to the mixer, with no rounding or range check here.
void CInterfaceSynthetiseur::SetVnmixerEnvelopeRepeat(int v, int, float valeur)
{
    PourVoies(v, [=](CVoie& voie) { voie.mMixer.SetLoopRepeat(valeur); });
}
