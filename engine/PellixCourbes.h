#pragma once
// Value curves of the Pellix engine: the tables and formulas that turn a stored
// 0..1 parameter value into synthesizer terms (frequencies, times, levels, tempo
// divisions). All are pure functions of the value. Wherever a value becomes an
// integer or a table index it is first limited (a NaN counts as 0), so no input
// can index outside a table or overflow a conversion.

class CPellixCourbes
{
public:
    // 2^(1/12): the semitone ratio of the filter 1 cutoff.
    static constexpr double kDemiTon = 1.0594630943592953;

    static const float sTableWidth[11];
    static const float sTableResHalcynFiltre[11];
    static const float sTableResVNFiltre[11];
    static const float sTableAmntFiltre[11];
    static const float sTableKeybFiltre[6];
    static const float sTableAttVcaAffiche[11];
    static const float sTableDecVcaAffiche[11];
    static const float sTableRelVcaAffiche[11];
    static const float sTableTempsEnv4Pts[21];
    static const float kTableTimeMixer[10];
    static const float sTableFreqLfo[11];
    static const float sTableFreqChorus[11];
    static const float sTableDepthChorus[11];
    static const float sTableTimeDelai[11];
    static const float sTablePortamento[6];
    static const float sTableVolGen[5];
    static const float sTableFeedDelai[11];
    static const float sTableAmntMixer[11];

    // Voice counts by the truncated NBR_VOICES value 0..9.
    static const int kNbrVoiceTab[10];
    // Semitones of a coarse-tune value, above and below the centre.
    static const int CourseTuneUpToSemiTone[64];
    static const int CourseTuneDownToSemiTone[64];

    // Table curve: x >= 1 gives the last point, x < 0 (or NaN) the first, otherwise
    // the straight line between the two neighbouring points, in single precision.
    static float Courbe(const float* table, int count, float x);
    template <int N>
    static float Courbe(const float (&table)[N], float x)
    {
        return Courbe(table, N, x);
    }

    // x limited to [0, 1]; a NaN gives 0.
    static float Borne01(float x);
    // Truncation toward zero, limited to +/-1e9; a NaN gives 0.
    static int Tronque(double x);

    // Table curves.
    static float ParamToWidthOsc(float x);
    static float ParamToResHalcynFilter(float x);
    static float ParamToResVNFilter(float x);
    static float ParamToAmountFilter(float x);  // truncated to an integer
    static float ParamToKeybFilter(float x);
    static float ParamToTempsEnv4pts(float x);
    static float ParamToTimeEnvMixer(float x);
    static float ParamToSpeedLfo(float x);
    static float ParamToDepthChorus(float x);
    static float ParamToRateChorus(float x);
    static float ParamToPortamento(float x);
    static float ParamToVolGen(float x);
    static float ParamToAmountMixer(float x);
    static float ParamToFeedBackDelai(float x);
    // ADSR times: the shown value is the table value; decay and release return it
    // times 0.25.
    static float ParamToAttEnvVca(float x, float* shown);
    static float ParamToDecEnvVca(float x, float* shown);
    static float ParamToRelEnvVca(float x, float* shown);

    // Formula curves.
    // Filter 1 cutoff, 8.3 x r^int(120x) Hz.
    static float ParamToCutOffFilter(float x);
    // Filter 1 cutoff with its fine part f (one semitone over 0..1).
    static float ParamToCutOffFineFilter(float coarse, float fine);
    // Filter 2 cutoff, 15.38 x 1.084^int(100x) Hz.
    static float ParamToVNCutOffFilter(float x);
    // Fine-tune ratio, 1 + 0.059463095x.
    static float ParamToFineTuneOscHalcyn(float x);
    static float ParamToFineTuneOsc(float x);
    // General tune ratio, 0.97 at 0 to 1.032354 at 1.
    static float ParamToFineGlobalTune(float x);
    // Pitch-bend range in semitones, int(11x) + 1: 1..12.
    static int ParamToPitchBendRange(float x);
    // 2x - 1.
    static float ParamToBipolaire(float x);
    // The stored form of a wave-table position: (int(95x) + 0.5) / 95 of x in [0, 1].
    static float QuantifiePositionTable(float x);
    // Voice count of an NBR_VOICES value (the index limited to 0..9).
    static int ParamToNbrVoices(float x);
    // Keyboard play mode of a MODE_JEUX value: 0 -> 1, 1 -> 0, 2 -> 3, 3 -> 4, else 5.
    static int ParamToModeJeux(float x);

    // Signed tempo division of 16 equal bands: -8..-2, then 1..9.
    static int ParamToDecompTempoLfo(float x);
    // synced non-zero: the tempo division; otherwise the delay time in milliseconds.
    static float ParamToTimeDelay(int synced, float x);
    // Semitone count of a coarse-tune value (the table index limited to 0..63).
    static int ParamToOscillCourseTuneAnlog(float x);
};
