// Parameter facade of the synthesizer: addresses one voice (0..31) or all voices (any
// negative voice argument, in order 0..31), one zone (0..3) or all zones, the
// synthesizer-level LFOs and the voices' modules, and forwards each setting.
#pragma once

// Each setting passes through one borrowed CSynthetiseur pointer, the only state kept here.
// InitInterfaceSynthetiseur stores it and may be called again to point the facade at another
// synthesizer. The public setters take plain integers for voices, zones and modules, and the two
// private templates take the action to run for the chosen voices or zones.
class CSynthetiseur;

class CInterfaceSynthetiseur
{
public:
    CInterfaceSynthetiseur() {}
    ~CInterfaceSynthetiseur() {}

    // Stores the pointer without taking ownership: the destructor is empty, so the synthesizer
    // must outlive its use through this facade.
    void InitInterfaceSynthetiseur(CSynthetiseur* s) { mSynthetiseur = s; }

    void NoteOnOff(int kind, int note, int velocite);

    // Zones and controllers.
    void SetModeJeux(int z, int mode);
    void PortamentoValeur(int z, float temps);
    void PortamentoOnOff(int z, int mode);
    void LegatoOnOff(int z, int on);
    void SetModulationWheel(float valeur);
    void SetPitchBend(float valeur);
    void SetAfterTouch(int v, float valeur);
    void SustainPedal(int on);

    // Voices.
    void TuneGeneral(int v, float tune);
    void KeybHold(int v, int on);
    void ReleaseOn(int v, int on);
    void VoiceDetune(int v, float amount);
    // The voice comes third here, after osc and kind. All of these are int, so swapped arguments
    // compile without a warning.
    void SetOscillateurRange(int osc, int kind, int v, int range);
    void SetOscillateurFineTune(int osc, int kind, int v, float f);
    void SetOscillateurCoarseTune(int osc, int kind, int v, float x);
    void SetOscillateurWidth(int osc, int kind, int v, float w);
    void SetOscillateurWave(int osc, int v, int a, int b, int c, int d);
    void SetPanoramic(int v, int pan, float p);
    void AdsrTempsAttaque(int adsr, int v, float valeur);
    void AdsrTempsDecay(int adsr, int v, float valeur);
    void AdsrTempsRelease(int adsr, int v, float valeur);
    void AdsrNiveauSustain(int adsr, int v, float valeur);
    void Env4PtsLoop(int env, int v, float valeur);
    void Env4PtsRepeat(int env, int v, float valeur);
    void Env4PtsTempsPoint(int env, int v, int point, float valeur);
    void Env4PtsNiveauPoint(int env, int v, int point, float valeur);
    void FiltreCutoff(int filtre, int v, float valeur);
    void FiltreResonnance(int filtre, int v, float valeur);
    void FilterSetMode(int filtre, int v, int mode);

    // Synthesizer-level LFOs (0..2) and voice LFOs.
    void SpeedLfoMono(int lfo, float a, float b);
    void SetWaveLfoMono(int lfo, int a, int b, int c, int d, int e, int f);
    void SetOffsetLfoMono(int lfo, int offset);
    void SetSynchroLfoMono(int lfo, int a, float b);
    void SetAmountLfoMono(int lfo, float amount);
    // The voice comes first here, before the LFO number, unlike the oscillator, envelope and
    // filter setters, where the module number leads.
    void SetWaveLfoPoly(int v, int lfo, int a, int b, int c, int d, int e, int f);
    void SetOffsetLfoPoly(int v, int lfo, int offset);

    // Vector mixer of the voice(s); m is 0.
    void SetVnMixerPosition(int v, int m, float x, float y);
    void SetVnMixerInputAmount(int v, int m, int input, float amount);
    void SetVnMixerEnvelopePoint(int v, int m, int point, float x, float y);
    void SetVnMixerEnvelopeTime(int v, int m, int point, float temps);
    void SetVnmixerEnvelopeOn(int v, int m, bool on);
    void SetVnmixerEnvelopeLoop(int v, int m, float valeur);
    void SetVnmixerEnvelopeRepeat(int v, int m, float valeur);

protected:
    // Null until InitInterfaceSynthetiseur is called; not owned.
    CSynthetiseur* mSynthetiseur = nullptr;

private:
    // Declared but not defined in this header, so it can be instantiated only where its definition
    // is visible.
    template <typename F>
    void PourVoies(int v, F f);
    template <typename F>
    void PourZones(int z, F f);
};
