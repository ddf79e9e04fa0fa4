/*
 * Turns numbered parameter values into calls on the synthesizer, and hands note events and audio
 * blocks on to it. AppliqueParametre cleans the value it is given, tries the numbered row ranges
 * first, each of which returns, and leaves the remaining numbers to a switch. Many synthesizer
 * calls take a whole group of settings at once, so a change to one member is sent together with
 * its neighbours, read from the program record. Several of those groups read the changed member
 * from the record too, so the new value must be stored there before the call.
 */
#include "engine/PellixSonHalcyn.h"

#include "engine/PellixCourbes.h"

#include <cmath>

namespace
{

using C = CPellixCourbes;
namespace P = PellixParam;

// Parameters whose values are normalised to 0..1. The others carry codes, wave
// numbers, loop modes and counts, voice-count indexes or masks.
bool Normalise(int index)
{
    // An index outside these ranges, negative ones included, gives false, and Valeur then passes
    // its value through unlimited. A new parameter with a 0..1 value has to fall inside one of the
    // ranges to be limited.
    return (index >= 0 && index <= P::MATRIX_AMOUNT11) ||
           (index >= P::PAD_MIXE_FILTRE_VN && index <= P::FILTRE_VN_FILTRE_HALCYN) ||
           (index >= P::MIXER_ENV_PX0 && index <= P::MIXER_ENV_ON) || index == P::FOOT_WHEEL_CONTROL;
}

// The value a parameter is applied with: a NaN counts as 0, and a normalised
// value from outside 0..1 (a host, a file or a peer may send any float) is held
// at the nearest end, so that no setting drives a voice into a state that no
// later program clears.
float Valeur(int index, float value)
{
    // NaN is sorted out first because it compares false with both ends of a range, so a range test
    // alone cannot be relied on to catch it.
    if (std::isnan(value))
        return 0.0f;
    return Normalise(index) ? C::Borne01(value) : value;
}

// A stored value, as it is applied.
float Lu(const CPellixProgram& record, int index)
{
    // Stored values go through the same cleaning as incoming ones, so a grouped call gets the same
    // number whether a member arrives as the argument or from the record.
    return Valeur(index, record.GetParameter(index));
}

bool Oui(float x) { return x >= 0.5f; }
// Differs from Oui at exactly 0.5 alone: Oui(0.5) is true and OuiStrict(0.5) is false. Swapping
// the two changes what a switch stored as 0.5 does.
bool OuiStrict(float x) { return x > 0.5f; }
int Interrupteur(float x) { return Oui(x) ? 1 : 0; }

// An integer code limited to [low, high].
int Code(float x, int low, int high)
{
    // The limits apply after the conversion to an integer: with limits 0 and 3, a code of 7
    // becomes 3 and a code of -2 becomes 0.
    const int code = C::Tronque(x);
    return code < low ? low : (code > high ? high : code);
}

// Range of oscillator B: low frequency, else x1 with keyboard tracking, x0.25 without.
int RangeOscB(const CPellixProgram& record)
{
    // The low-frequency switch wins over keyboard tracking. Both switches feed this one result, so
    // the cases for LOFREQ_OSC2 and KEYB_OSC2 each send the range again.
    if (Oui(Lu(record, P::LOFREQ_OSC2)))
        return 0;
    return Oui(Lu(record, P::KEYB_OSC2)) ? 3 : 1;
}

// The amount a matrix line passes to the matrix: 1 for the LFO lines (their
// amount is the LFO's own level), the stored amount for lines 6..8, 2a - 1 else.
float AmountLigne(const CPellixProgram& record, int line)
{
    // Lines count from 0 here, so 0 and 1 belong to MATRIX_AMOUNT1 and MATRIX_AMOUNT2, and 6..8 to
    // MATRIX_AMOUNT7..MATRIX_AMOUNT9.
    if (line <= 1)
        return 1.0f;
    const float a = C::Borne01(Lu(record, P::MATRIX_AMOUNT1 + line));
    if (line >= 6 && line <= 8)
        return a;
    return C::ParamToBipolaire(a);
}

// Hybrid source codes of the four mixer inputs, compared exactly.
int SourceHybride(int input, float x)
{
    // A value of 0 picks from the first table and 1 from the second; anything else selects no
    // source. Input 0 therefore gets source 2 for 0.0, source 0 for 1.0 and none for 0.5, while
    // inputs 2 and 3 have no source for 1.0.
    static const int kTable[4] = {2, 3, 4, 5};
    static const int kOscillateur[4] = {0, 1, CInterfaceHalcyn::kSourceAucune, CInterfaceHalcyn::kSourceAucune};
    if (x == 0.0f)
        return kTable[input];
    if (x == 1.0f)
        return kOscillateur[input];
    return CInterfaceHalcyn::kSourceAucune;
}

}  // namespace

void CPellixSonHalcyn::Init()
{
    mHalcyn.Init();
}

void CPellixSonHalcyn::Fin()
{
    mHalcyn.Fin();
}

bool CPellixSonHalcyn::NoteOnOff(int kind, int note, int velocity)
{
    // The room is checked before the event is handed over, so a refused event leaves nothing half
    // queued. The caller sees false and has to offer the event again later if it must not be lost.
    if (mHalcyn.Synthetiseur().NbEvenementsEnAttente() >= kEvenementsParBloc)
        return false;
    mHalcyn.GetInterfaceHalcyn()->NoteOnOff(kind, note, velocity);
    return true;
}

void CPellixSonHalcyn::SortieEchantillons(float* left, float* right, long* count, long* more, bool add)
{
    if (add)
        mHalcyn.SortieEchantillonsAdd(left, right, count, more);
    else
        mHalcyn.SortieEchantillons(left, right, count, more);
}

void CPellixSonHalcyn::AppliqueParametre(int index, float value, const CPellixProgram& record, float tempo)
{
    CInterfaceHalcyn& f = *mHalcyn.GetInterfaceHalcyn();
    const float x = Valeur(index, value);
    // Written as a negated comparison so that NaN fails it as well as tempos below 1; the second
    // test catches positive infinity. Either way 120 is used, and the tempo then reaches the LFO
    // sync and delay time calls.
    if (!(tempo >= 1.0f) || !std::isfinite(tempo))
        tempo = 120.0f;

    // Groups of numbered rows first.
    if (index >= P::VN_VCA_PAN1 && index <= P::VN_VCA_PAN32)
    {
        f.SetPanoramic(index - P::VN_VCA_PAN1, 0, x);
        return;
    }
    // This range spans both four-point envelopes, whose rows follow one another in the numbering.
    // Levels and times alternate within each, beginning with level 0.
    if (index >= P::NIVEAU_POINT0_ENV1 && index <= P::TEMPS_POINT4A_ENV2)
    {
        const int envelope = index <= P::TEMPS_POINT4A_ENV1 ? 0 : 1;
        const int first = envelope == 0 ? P::NIVEAU_POINT0_ENV1 : P::NIVEAU_POINT0_ENV2;
        const float v = C::Borne01(x);
        // Envelope 1 has levels 0..4; envelope 2 levels 0..3 and then two times.
        const int k = index - first;
        // An odd offset is a time, with one exception: offset 8 is level 4 in envelope 1, but in
        // envelope 2, which has no level 4, it is the last time.
        const bool time = envelope == 0 ? (k % 2 == 1) : (k % 2 == 1 || index == P::TEMPS_POINT4A_ENV2);
        if (!time)
            f.Env4PtsNiveauPoint(envelope, -1, k / 2, v);
        else
        {
            // Times 1..4 get their own number as segment, so offset 5 gives 5 / 2 + 1 = 3. The 4A
            // times use segment 5.
            const int segment = (index == P::TEMPS_POINT4A_ENV1 || index == P::TEMPS_POINT4A_ENV2) ? 5 : k / 2 + 1;
            f.Env4PtsTempsPoint(envelope, -1, segment, C::ParamToTempsEnv4pts(v));
        }
        return;
    }
    if (index >= P::MIXER_ENV_PX0 && index <= P::MIXER_ENV_PY4)
    {
        // The coordinates are numbered in X, Y pairs. An offset of 5 gives point 2, whose X row is
        // at offset 4, so the changed value is that point's Y.
        const int point = (index - P::MIXER_ENV_PX0) / 2;
        const int px = P::MIXER_ENV_PX0 + 2 * point;
        // The call needs both coordinates: the changed one comes from the argument and its partner
        // from the record.
        const float px0 = index == px ? x : Lu(record, px);
        const float py0 = index == px + 1 ? x : Lu(record, px + 1);
        f.SetVnMixerEnvelopePoint(-1, 0, point, px0, py0);
        return;
    }
    if (index >= P::MIXER_ENV_T1 && index <= P::MIXER_ENV_T4A)
    {
        f.SetVnMixerEnvelopeTime(-1, 0, index - P::MIXER_ENV_T1, C::ParamToTimeEnvMixer(x));
        return;
    }
    if (index >= P::WIDTH_OSC_TABLE1 && index <= P::COARSE_TUNE_OSC_TABLE4)
    {
        // Each oscillator owns three consecutive rows: width, fine tune, coarse tune. Offset 7 is
        // oscillator 2 with remainder 1, its fine tune.
        const int oscillator = (index - P::WIDTH_OSC_TABLE1) / 3;
        switch ((index - P::WIDTH_OSC_TABLE1) % 3)
        {
        case 0:
            f.SetOscillateurWidth(oscillator, 1, -1, C::Borne01(x));
            break;
        case 1:
            f.SetOscillateurFineTune(oscillator, 1, -1, C::ParamToFineTuneOsc(C::Borne01(x)));
            break;
        default:
            f.SetOscillateurCoarseTune(oscillator, 1, -1, x);
            break;
        }
        return;
    }
    // Starts at the third amount because the first two set LFO levels and are handled in the
    // switch below.
    if (index >= P::MATRIX_AMOUNT3 && index <= P::MATRIX_AMOUNT11)
    {
        const int line = index - P::MATRIX_AMOUNT1;
        // Mask and amount travel together, and both are read from the record; the incoming value
        // is not used here.
        f.SelectMatrixDestination(-1, line, record.GetIntParameter(P::MATRIX_LINE_1 + line), AmountLigne(record, line),
                                  true);
        return;
    }
    if (index >= P::MATRIX_LINE_1 && index <= P::MATRIX_LINE_11)
    {
        const int line = index - P::MATRIX_LINE_1;
        // The mask is taken from the record as an integer, with the line's amount alongside, so
        // the record must already hold the new mask.
        f.SelectMatrixDestination(-1, line, record.GetIntParameter(index), AmountLigne(record, line), true);
        return;
    }

    switch (index)
    {
    // --- Oscillators ---
    case P::WIDTH_OSC1:
        f.SetOscillateurWidth(0, 0, -1, C::ParamToWidthOsc(x));
        break;
    case P::WIDTH_OSC2:
        f.SetOscillateurWidth(1, 0, -1, C::ParamToWidthOsc(x));
        break;
    case P::COARSE_TUNE_OSC1:
        f.SetOscillateurCoarseTune(0, 0, -1, x);
        break;
    case P::COARSE_TUNE_OSC2:
        f.SetOscillateurCoarseTune(1, 0, -1, x);
        break;
    case P::FINE_TUNE_OSC2:
        f.SetOscillateurFineTune(1, 0, -1, C::ParamToFineTuneOscHalcyn(C::Borne01(x)));
        break;
    case P::SQUARE_OSC1:
    case P::SAW_OSC1:
        // The wave call replaces the oscillator's whole set of switches, so either switch sends
        // both. The saw argument comes before the square one.
        f.SetOscillateurWave(0, -1, Interrupteur(Lu(record, P::SAW_OSC1)), Interrupteur(Lu(record, P::SQUARE_OSC1)), 0,
                             0);
        break;
    case P::SYNCHRO_OSC1:
        f.SetOscillateur1Sync(-1, Interrupteur(x));
        break;
    case P::SQUARE_OSC2:
    case P::SAW_OSC2:
    case P::TRIANGLE_OSC2:
        f.SetOscillateurWave(1, -1, Interrupteur(Lu(record, P::SAW_OSC2)), Interrupteur(Lu(record, P::SQUARE_OSC2)),
                             Interrupteur(Lu(record, P::TRIANGLE_OSC2)), 0);
        break;
    case P::LOFREQ_OSC2:
        f.SetOscillateurRange(1, 0, -1, RangeOscB(record));
        break;
    case P::KEYB_OSC2:
        f.SetOscillateur2Keyb(-1, Interrupteur(x));
        // The range depends on the keyboard switch as well, so it is sent after the flag. With the
        // low-frequency switch on it stays 0 whatever the keyboard switch says.
        f.SetOscillateurRange(1, 0, -1, RangeOscB(record));
        break;

    // --- Filters ---
    case P::CUTOFF_FILTER:
        f.FiltreCutoff(0, -1, C::ParamToCutOffFilter(x));
        break;
    case P::CUTOFF_FINE_FILTER:
        // The fine setting is worked out on top of the stored coarse cutoff and goes to the same
        // filter call as the coarse one, so it needs the coarse value in the record to be current.
        f.FiltreCutoff(0, -1, C::ParamToCutOffFineFilter(Lu(record, P::CUTOFF_FILTER), C::Borne01(x)));
        break;
    case P::RESONANCE_FILTER:
        f.FiltreResonnance(0, -1, C::ParamToResHalcynFilter(x));
        break;
    case P::AMOUNT_ENVELOPPE_FILTER:
        f.AmountEnveloppeFilter(-1, C::ParamToAmountFilter(x));
        break;
    case P::KEYB_FILTER:
        f.SetFilterKeyb(-1, C::ParamToKeybFilter(x));
        break;
    case P::VN_FILTER_CUT:
        f.FiltreCutoff(1, -1, C::ParamToVNCutOffFilter(x));
        break;
    case P::VN_FILTER_REZ:
        f.FiltreResonnance(1, -1, C::ParamToResVNFilter(x));
        break;
    case P::VN_FILTER_TYPE:
        f.FilterSetMode(1, -1, Code(x, 0, 3));
        break;
    case P::VN_FILTER_AMOUNT:
        f.SetEnvFilterVnAmount(-1, x, true);
        break;

    // --- ADSRs: 1 the filter envelope, 0 the amplifier envelope ---
    case P::ATTACK_ENV_FILTER:
    case P::ATTACK_ENV_VCA:
    {
        // The curve also writes a value through its second argument; `shown` only receives it.
        // Both envelopes share the amplifier's curves and differ just in the envelope number
        // passed.
        float shown = 0.0f;
        f.AdsrTempsAttaque(index == P::ATTACK_ENV_FILTER ? 1 : 0, -1, C::ParamToAttEnvVca(x, &shown));
        break;
    }
    case P::DECAY_ENV_FILTER:
    case P::DECAY_ENV_VCA:
    {
        float shown = 0.0f;
        f.AdsrTempsDecay(index == P::DECAY_ENV_FILTER ? 1 : 0, -1, C::ParamToDecEnvVca(x, &shown));
        break;
    }
    case P::SUSTAIN_ENV_FILTER:
    case P::SUSTAIN_ENV_VCA:
        f.AdsrNiveauSustain(index == P::SUSTAIN_ENV_FILTER ? 1 : 0, -1, x);
        break;
    case P::RELEASE_ENV_FILTER:
    case P::RELEASE_ENV_VCA:
    {
        float shown = 0.0f;
        f.AdsrTempsRelease(index == P::RELEASE_ENV_FILTER ? 1 : 0, -1, C::ParamToRelEnvVca(x, &shown));
        break;
    }
    case P::VN_ENV1_LOOP_MODE:
    case P::VN_ENV2_LOOP_MODE:
        f.Env4PtsLoop(index == P::VN_ENV1_LOOP_MODE ? 0 : 1, -1, x);
        break;
    case P::VN_ENV1_LOOP_REPEAT:
    case P::VN_ENV2_LOOP_REPEAT:
        f.Env4PtsRepeat(index == P::VN_ENV1_LOOP_REPEAT ? 0 : 1, -1, x);
        break;

    // --- Vector mixer and vector amplifier ---
    case P::PAD_X:
    case P::PAD_Y:
        // The position is set as a pair, so the axis that did not move is taken from the record.
        f.SetVnMixerPosition(-1, 0, index == P::PAD_X ? x : Lu(record, P::PAD_X),
                             index == P::PAD_Y ? x : Lu(record, P::PAD_Y));
        break;
    case P::MIXER_ENV_ON:
        f.SetVnmixerEnvelopeOn(-1, 0, OuiStrict(x));
        break;
    case P::MIXER_ENV_LOOP_MODE:
        f.SetVnmixerEnvelopeLoop(-1, 0, x);
        break;
    case P::MIXER_ENV_LOOP_REPEAT:
        f.SetVnmixerEnvelopeRepeat(-1, 0, x);
        break;
    case P::MIXER_OSCA:
        f.SetOscAVolume(x, -1);
        break;
    case P::MIXER_OSCB:
        f.SetOscBVolume(x, -1);
        break;
    case P::MIXER_NOISE:
        f.SetNoiseVolume(x, -1);
        break;
    case P::VN_VCA_VOL:
        f.SetEnvVCAVnAmount(-1, x);
        break;

    // --- LFOs ---
    case P::SPEED_LFO:
    case P::VN_LFO1_RATE:
    case P::VN_LFO2_RATE:
        // The subtraction gives LFO numbers 0, 1 and 2 and relies on the three rate parameters
        // having consecutive numbers. Two conversions of the same value are passed together.
        f.SpeedLfoMono(index - P::SPEED_LFO, C::ParamToSpeedLfo(x), static_cast<float>(C::ParamToDecompTempoLfo(x)));
        break;
    case P::SYNCHRO_LFO:
        f.SynchroLfoMono(0, Interrupteur(x), tempo);
        break;
    case P::VN_LFO1_SYNC:
    case P::VN_LFO2_SYNC:
        f.SetSynchroLfoMono(index == P::VN_LFO1_SYNC ? 1 : 2, Interrupteur(x), tempo);
        break;
    case P::SAW_LFO:
    case P::SQUARE_LFO:
    case P::TRIANGLE_LFO:
        // LFO 0 is described by three separate switches, sent as a set, while LFOs 1 and 2 take
        // one wave code each.
        f.SetWaveLfoMono(0, Interrupteur(Lu(record, P::SAW_LFO)), Interrupteur(Lu(record, P::SQUARE_LFO)),
                         Interrupteur(Lu(record, P::TRIANGLE_LFO)));
        break;
    case P::VN_LFO1_WAVE:
    case P::VN_LFO2_WAVE:
        f.SetWaveLfoMono(index == P::VN_LFO1_WAVE ? 1 : 2, x);
        break;

    // --- Performance controls and modulation ---
    case P::PITCH_WHEEL_CONTROL:
        // The wheel's middle position, 0.5, becomes 0, so a centred wheel bends nothing.
        f.SetPitchBend(C::ParamToBipolaire(C::Borne01(x)));
        break;
    case P::PITCH_BEND_RANGE:
        f.SetPitchWheelRange(-1, static_cast<float>(C::ParamToPitchBendRange(x)));
        break;
    case P::COARSE_BENDER_OSC:
        break;
    case P::MODULATION_WHEEL_CONTROL:
        // The wheel position scales the LFO and noise mix, so both are sent when either changes.
        // The case below does the same with the two roles exchanged.
        f.SetWheelAmount(-1, Lu(record, P::WHEEL_LFO_NOISE), x);
        f.SetModulationWheel(x);
        break;
    case P::WHEEL_LFO_NOISE:
        f.SetWheelAmount(-1, x, Lu(record, P::MODULATION_WHEEL_CONTROL));
        break;
    case P::WHEEL_FREQ_A:
    case P::WHEEL_FREQ_B:
    case P::WHEEL_PW_A:
    case P::WHEEL_PW_B:
    case P::WHEEL_FILTRE:
        // The five destination switches and the two amounts form one call. All seven are read from
        // the record, including the switch that has just changed.
        f.SetWheelMod(-1, Interrupteur(Lu(record, P::WHEEL_FREQ_A)), Interrupteur(Lu(record, P::WHEEL_FREQ_B)),
                      Interrupteur(Lu(record, P::WHEEL_PW_A)), Interrupteur(Lu(record, P::WHEEL_PW_B)),
                      Interrupteur(Lu(record, P::WHEEL_FILTRE)), Lu(record, P::WHEEL_LFO_NOISE),
                      Lu(record, P::MODULATION_WHEEL_CONTROL));
        break;
    case P::AFTERTOUCH_CONTROL:
        f.SetAfterTouch(-1, x);
        break;
    case P::FOOT_WHEEL_CONTROL:
        f.SustainPedal(OuiStrict(x) ? 1 : 0);
        break;
    case P::POLY_ENV_FILTER:
    case P::POLY_OSC_B:
    case P::POLY_FREQ_A:
    case P::POLY_PW_A:
    case P::POLY_FILTRE:
        // As with the wheel, three destinations and two source amounts are sent as a set from the
        // record.
        f.SetPolyMod(-1, Interrupteur(Lu(record, P::POLY_FREQ_A)), Interrupteur(Lu(record, P::POLY_PW_A)),
                     Interrupteur(Lu(record, P::POLY_FILTRE)), Lu(record, P::POLY_ENV_FILTER),
                     Lu(record, P::POLY_OSC_B));
        break;
    case P::MATRIX_AMOUNT1:
    case P::MATRIX_AMOUNT2:
        // The first two amounts act on the level of LFOs 1 and 2. AmountLigne gives 1 for their
        // matrix lines, so the amount is applied once and not twice.
        f.SetAmountLfoMono(index == P::MATRIX_AMOUNT1 ? 1 : 2, C::Borne01(x));
        break;

    // --- Effects ---
    case P::RATE_CHORUS:
    case P::DEPTH_CHORUS:
    case P::DRY_WET_CHORUS:
    case P::CHORUS_TYPE:
        f.ChorusParametres(Lu(record, P::CHORUS_TYPE), Lu(record, P::DRY_WET_CHORUS),
                           C::ParamToDepthChorus(Lu(record, P::DEPTH_CHORUS)),
                           C::ParamToRateChorus(Lu(record, P::RATE_CHORUS)));
        break;
    case P::ON_CHORUS:
        f.ChorusOn(Interrupteur(x));
        break;
    case P::FEEDBACK_LEFT_DELAY:
    case P::FEEDBACK_RIGHT_DELAY:
        f.FeedBackDelay(index == P::FEEDBACK_RIGHT_DELAY ? 1 : 0, x);
        break;
    case P::DRY_WET_DELAY:
        f.DryWetDelay(x);
        break;
    case P::TIME_LEFT_DELAY:
    case P::TIME_RIGHT_DELAY:
    case P::SYNCHRO_DELAY:
    {
        // The sync switch changes how a stored time is converted, so changing it sends both sides
        // again. A change to one time skips the other side.
        const int sync = Interrupteur(Lu(record, P::SYNCHRO_DELAY));
        for (int right = 0; right < 2; ++right)
        {
            const int time = right == 0 ? P::TIME_LEFT_DELAY : P::TIME_RIGHT_DELAY;
            if (index != P::SYNCHRO_DELAY && index != time)
                continue;
            f.TimeDelay(right, sync, C::ParamToTimeDelay(sync, Lu(record, time)), tempo);
        }
        break;
    }
    case P::ON_DELAY:
        f.DelayOn(Interrupteur(x));
        break;

    // --- Voices and keyboard ---
    case P::VOICE_DETUNE:
        f.VoiceDetune(-1, x);
        break;
    case P::KEYBOARD_HOLD:
        f.KeybHold(-1, Interrupteur(x));
        break;
    case P::RELEASE_ON:
        f.ReleaseOn(-1, Interrupteur(x));
        break;
    case P::PORTAMENTO:
        f.PortamentoValeur(0, C::ParamToPortamento(x));
        break;
    case P::PORTAMENTO_ON:
        // The range is split into thirds: 0.2 gives 0, 0.5 gives 1 and 0.9 gives 2. The vector
        // import stores 0.5 to get the middle mode.
        f.PortamentoOnOff(0, x < 1.0f / 3.0f ? 0 : (x < 2.0f / 3.0f ? 1 : 2));
        break;
    case P::LEGATO_ON:
        f.LegatoOnOff(0, Interrupteur(x));
        break;
    case P::UNISSON:
        mHalcyn.SetUnisson(Interrupteur(x));
        break;
    case P::MODE_JEUX:
        mHalcyn.SetModeJeux(C::ParamToModeJeux(x));
        break;
    case P::NBR_VOICES:
        mHalcyn.SetNbrVoice(C::ParamToNbrVoices(x));
        break;

    // --- Master ---
    case P::VOLUME_GENERAL:
        mHalcyn.GeneralVolume(C::ParamToVolGen(x));
        break;
    case P::TUNE_GENERAL:
        f.TuneGeneral(-1, C::ParamToFineGlobalTune(C::Borne01(x)));
        break;
    case P::SELECT_A440:
        mHalcyn.A440On(Interrupteur(x));
        break;

    // --- Synthesis mode and hybrid routing ---
    case P::SYNTH_MODE:
    {
        // Only the three modes are built; any other code leaves the wiring alone.
        const int mode = C::Tronque(x);
        if (mode >= 0 && mode <= 2)
            f.SetSynthesizerMode(mode, -1);
        break;
    }
    case P::SOURCE_AUDIO1:
    case P::SOURCE_AUDIO2:
    case P::SOURCE_AUDIO3:
    case P::SOURCE_AUDIO4:
    case P::PAD_MIXE_FILTRE_VN:
    case P::PAD_MIXE_FILTRE_HALCYN:
        // Four sources and two pad switches form one routing call, so a change to any of the six
        // rebuilds all of it. The last two arguments are the Halcyn filter switch, then the VN
        // one.
        f.SelectSourceAudio(-1, SourceHybride(0, Lu(record, P::SOURCE_AUDIO1)),
                            SourceHybride(1, Lu(record, P::SOURCE_AUDIO2)),
                            SourceHybride(2, Lu(record, P::SOURCE_AUDIO3)),
                            SourceHybride(3, Lu(record, P::SOURCE_AUDIO4)),
                            Interrupteur(Lu(record, P::PAD_MIXE_FILTRE_HALCYN)),
                            Interrupteur(Lu(record, P::PAD_MIXE_FILTRE_VN)));
        break;
    case P::NOISE_ON_FILTER_VN:
    case P::NOISE_ON_FILTER_HALCYN:
        // These switches use the strict test, so a stored 0.5 leaves the noise disconnected.
        f.ConnectNoiseOnFilter(OuiStrict(Lu(record, P::NOISE_ON_FILTER_HALCYN)) ? 1 : 0,
                               OuiStrict(Lu(record, P::NOISE_ON_FILTER_VN)) ? 1 : 0, -1, true);
        break;
    case P::FILTRE_VN_FILTRE_HALCYN:
        f.ConnectFiltreVnHalcyn(-1, Interrupteur(x));
        break;

    default:
        // MIDI_CHANNEL, the preset selectors and the numbers without effect.
        break;
    }
}
