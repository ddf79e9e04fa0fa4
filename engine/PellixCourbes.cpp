/*
 * Converts stored parameter values into frequencies, times, levels, ratios and counts without
 * keeping any state. Table curves hand their table to Courbe, which interpolates between evenly
 * spaced points; formula curves mostly limit the value with Borne01 and truncate it to whole steps
 * first. Values that serve directly as an index go through Tronque and are then limited to the
 * table. The fine-tune, general tune and bipolar formulas do not limit their input, so values
 * outside 0..1 carry through to their results.
 */
#include "engine/PellixCourbes.h"

#include <cmath>

namespace
{

// Coarse-tune steps: 127 steps of 1/127 over 0..1, centre at 64/127.
constexpr double kCentreCoarse = 0.503937;
// Both constants are cut slightly below 64/127 and 1/127, so that a full step divides to a little
// more than a whole number. At x = 1 the quotient is just over 63 and truncates to 63, the last
// entry.
constexpr double kPasCoarse = 0.00787401;

int IndexCoarse(double steps)
{
    const int index = CPellixCourbes::Tronque(steps);
    return index < 0 ? 0 : (index > 63 ? 63 : index);
}

}  // namespace

const float CPellixCourbes::sTableWidth[11] = {0.99f, 0.897f, 0.8f, 0.74f, 0.616f, 0.5f, 0.364f, 0.248f, 0.12f, 0.071f, 0.0f};
// The last two points are equal, so the curve is flat from x = 0.9 upward.
const float CPellixCourbes::sTableResHalcynFiltre[11] = {0.0f, 0.3f, 0.7f, 1.0f, 2.0f, 2.6f, 3.7f, 3.95f, 4.025f, 4.15f, 4.15f};
const float CPellixCourbes::sTableResVNFiltre[11] = {0.0f, 0.3f, 0.7f, 1.0f, 2.0f, 2.7f, 3.5f, 4.01f, 4.03f, 4.05f, 4.07f};
const float CPellixCourbes::sTableAmntFiltre[11] = {0.3f, 9.0f, 18.01f, 27.0f, 39.0f, 48.0f, 58.0f, 70.0f, 80.0f, 90.0f, 100.0f};
const float CPellixCourbes::sTableKeybFiltre[6] = {0.0f, 3.0f, 7.0f, 12.0f, 24.0f, 48.0f};
const float CPellixCourbes::sTableAttVcaAffiche[11] = {1.5f, 2.0f, 3.0f, 8.0f, 34.0f, 92.0f, 218.0f, 870.0f, 1300.0f, 5014.0f, 7400.0f};
const float CPellixCourbes::sTableDecVcaAffiche[11] = {0.5f, 1.0f, 2.0f, 10.0f, 50.0f, 220.0f, 603.0f, 1700.0f, 4390.0f, 9950.0f, 11000.0f};
const float CPellixCourbes::sTableRelVcaAffiche[11] = {0.5f, 0.7f, 1.5f, 10.0f, 50.0f, 352.0f, 660.0f, 1820.0f, 4390.0f, 8950.0f, 11000.0f};
const float CPellixCourbes::sTableTempsEnv4Pts[21] = {11.0f,   22.0f,   53.0f,   98.0f,   153.0f,  231.0f,   334.0f,
                                                      488.0f,  713.0f,  1038.0f, 1524.0f, 1992.0f, 3129.0f,  3700.0f,
                                                      6017.0f, 7900.0f, 11931.0f, 15200.0f, 21340.0f, 27435.0f, 40000.0f};
const float CPellixCourbes::kTableTimeMixer[10] = {0.0f, 57.0f, 170.0f, 348.0f, 779.0f, 1557.0f, 3720.0f, 11584.0f, 22395.0f, 40525.0f};
const float CPellixCourbes::sTableFreqLfo[11] = {0.00001f, 0.0125f, 0.02f, 0.0833f, 0.384f, 1.0f, 1.8f, 3.84f, 10.0f, 25.0f, 31.5f};
const float CPellixCourbes::sTableFreqChorus[11] = {0.0001f, 0.01f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 1.0f};
const float CPellixCourbes::sTableDepthChorus[11] = {0.0001f, 0.001f, 0.01f, 0.02f, 0.05f, 0.07f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f};
const float CPellixCourbes::sTableTimeDelai[11] = {0.0f, 10.0f, 20.0f, 50.0f, 100.0f, 200.0f, 500.0f, 700.0f, 1000.0f, 2000.0f, 3000.0f};
const float CPellixCourbes::sTablePortamento[6] = {0.0f, 2.0f, 20.0f, 100.0f, 500.0f, 2000.0f};
const float CPellixCourbes::sTableVolGen[5] = {0.0f, 0.25f, 0.5f, 1.0f, 3.0f};
const float CPellixCourbes::sTableFeedDelai[11] = {0.0001f, 0.01f, 0.1f, 0.2f, 0.3f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f};
const float CPellixCourbes::sTableAmntMixer[11] = {0.0f, 0.1f, 0.2f, 0.4f, 0.6f, 0.7f, 0.8f, 0.85f, 0.9f, 0.95f, 1.0f};

const int CPellixCourbes::kNbrVoiceTab[10] = {1, 2, 3, 4, 5, 6, 7, 8, 16, 32};

// Entry i of the up table is floor(3(i + 1) / 8); the down table is 24 minus it.
const int CPellixCourbes::CourseTuneUpToSemiTone[64] = {
    0, 0, 1, 1, 1, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 6,
    6, 6, 7, 7, 7, 8, 8, 9, 9, 9, 10, 10, 10, 11, 11, 12,
    12, 12, 13, 13, 13, 14, 14, 15, 15, 15, 16, 16, 16, 17, 17, 18,
    18, 18, 19, 19, 19, 20, 20, 21, 21, 21, 22, 22, 22, 23, 23, 24,
};
const int CPellixCourbes::CourseTuneDownToSemiTone[64] = {
    24, 24, 23, 23, 23, 22, 22, 21, 21, 21, 20, 20, 20, 19, 19, 18,
    18, 18, 17, 17, 17, 16, 16, 15, 15, 15, 14, 14, 14, 13, 13, 12,
    12, 12, 11, 11, 11, 10, 10, 9, 9, 9, 8, 8, 8, 7, 7, 6,
    6, 6, 5, 5, 5, 4, 4, 3, 3, 3, 2, 2, 2, 1, 1, 0,
};

// Points are spread evenly over 0..1. With the 6 points of sTableKeybFiltre and x = 0.5, s is 2.5,
// so the result lies halfway between entries 2 and 3: (7 + 12) / 2 = 9.5.
float CPellixCourbes::Courbe(const float* table, int count, float x)
{
    if (x >= 1.0f)
        return table[count - 1];
    // The comparison is negated so that a NaN, for which it is false, also takes this exit and
    // never reaches the cast below.
    if (!(x >= 0.0f))
        return table[0];
    const float s = x * static_cast<float>(count - 1);
    const int i = static_cast<int>(s);
    if (i >= count - 1)  // x just below 1 can round up to the last point
        return table[count - 1];
    const float f = s - static_cast<float>(i);
    return (1.0f - f) * table[i] + f * table[i + 1];
}

float CPellixCourbes::Borne01(float x)
{
    if (x >= 1.0f)
        return 1.0f;
    if (x > 0.0f)
        return x;
    return 0.0f;  // negative or NaN
}

int CPellixCourbes::Tronque(double x)
{
    // Converting a double outside the range of int is undefined in C++. The limit fits a 32-bit
    // int and also catches both infinities.
    constexpr double kLimite = 1e9;
    if (x >= kLimite)
        return static_cast<int>(kLimite);
    if (x <= -kLimite)
        return -static_cast<int>(kLimite);
    // Only a NaN differs from itself.
    if (x == x)
        return static_cast<int>(x);
    return 0;
}

float CPellixCourbes::ParamToWidthOsc(float x) { return Courbe(sTableWidth, x); }
float CPellixCourbes::ParamToResHalcynFilter(float x) { return Courbe(sTableResHalcynFiltre, x); }
float CPellixCourbes::ParamToResVNFilter(float x) { return Courbe(sTableResVNFiltre, x); }
// At x = 0.25 the line between 18.01 and 27 gives 22.505, which is returned as 22.
float CPellixCourbes::ParamToAmountFilter(float x) { return static_cast<float>(static_cast<int>(Courbe(sTableAmntFiltre, x))); }
float CPellixCourbes::ParamToKeybFilter(float x) { return Courbe(sTableKeybFiltre, x); }
float CPellixCourbes::ParamToTempsEnv4pts(float x) { return Courbe(sTableTempsEnv4Pts, x); }
float CPellixCourbes::ParamToTimeEnvMixer(float x) { return Courbe(kTableTimeMixer, x); }
float CPellixCourbes::ParamToSpeedLfo(float x) { return Courbe(sTableFreqLfo, x); }
float CPellixCourbes::ParamToDepthChorus(float x) { return Courbe(sTableDepthChorus, x); }
float CPellixCourbes::ParamToRateChorus(float x) { return Courbe(sTableFreqChorus, x); }
float CPellixCourbes::ParamToPortamento(float x) { return Courbe(sTablePortamento, x); }
float CPellixCourbes::ParamToVolGen(float x) { return Courbe(sTableVolGen, x); }
float CPellixCourbes::ParamToAmountMixer(float x) { return Courbe(sTableAmntMixer, x); }
float CPellixCourbes::ParamToFeedBackDelai(float x) { return Courbe(sTableFeedDelai, x); }

float CPellixCourbes::ParamToAttEnvVca(float x, float* shown)
{
    *shown = Courbe(sTableAttVcaAffiche, x);
    return *shown;
}

// The two results differ: at x = 0.5 *shown is 220 while 55 is returned. The pointer is written
// without a test and must not be null.
float CPellixCourbes::ParamToDecEnvVca(float x, float* shown)
{
    *shown = Courbe(sTableDecVcaAffiche, x);
    return *shown * 0.25f;
}

float CPellixCourbes::ParamToRelEnvVca(float x, float* shown)
{
    *shown = Courbe(sTableRelVcaAffiche, x);
    return *shown * 0.25f;
}

float CPellixCourbes::ParamToCutOffFilter(float x)
{
    // Truncation makes the cutoff move in whole semitones. At x = 0.5 there are 60 steps, five
    // octaves, so the result is 8.3 x 32 = 265.6.
    const int steps = static_cast<int>(120.0f * Borne01(x));
    return static_cast<float>(8.3 * std::pow(kDemiTon, steps));
}

float CPellixCourbes::ParamToCutOffFineFilter(float coarse, float fine)
{
    const int steps = static_cast<int>(120.0f * Borne01(coarse));
    // Only the coarse part is limited. The fine part is a linear factor that is not truncated, so
    // it fills the space between two coarse steps.
    return static_cast<float>(8.3 * std::pow(kDemiTon, steps) * (1.0f + 0.059463095f * fine));
}

float CPellixCourbes::ParamToVNCutOffFilter(float x)
{
    const int steps = static_cast<int>(100.0f * Borne01(x));
    return static_cast<float>(15.38 * std::pow(1.084, steps));
}

float CPellixCourbes::ParamToFineTuneOscHalcyn(float x) { return 1.0f + 0.059463095f * x; }
float CPellixCourbes::ParamToFineTuneOsc(float x) { return 1.0f + 0.059463095f * x; }

float CPellixCourbes::ParamToFineGlobalTune(float x)
{
    // Five straight pieces over 0..63, steep at both ends and flattest in the middle, where equal
    // movements change the pitch least. At x = 0.5, t is 31.5 and the ratio about 0.9993.
    const float t = 63.0f * x;
    if (t < 2.0f)
        return 0.002958f * t + 0.97f;
    if (t < 21.0f)
        return 0.001127f * t + 0.974f;
    if (t < 42.0f)
        return 0.0002958f * t + 0.99f;
    if (t < 61.0f)
        return 0.001158f * t + 0.954f;
    return 0.002958f * t + 0.846f;
}

int CPellixCourbes::ParamToPitchBendRange(float x)
{
    // x = 0.5 gives int(5.5) + 1 = 6; only x = 1 and above reach 12.
    return static_cast<int>(11.0f * Borne01(x)) + 1;
}

float CPellixCourbes::ParamToBipolaire(float x) { return 2.0f * x - 1.0f; }

float CPellixCourbes::QuantifiePositionTable(float x)
{
    // The half step puts the result in the middle of its step, so quantising a stored value again
    // yields the same step. x = 0.5 gives 47.5 / 95 = 0.5, and x = 1 gives 95.5 / 95, slightly
    // above 1.
    return (static_cast<float>(static_cast<int>(95.0f * Borne01(x))) + 0.5f) / 95.0f;
}

int CPellixCourbes::ParamToNbrVoices(float x)
{
    // The value is the index itself, not a fraction of the table: 8 selects 16 voices.
    const int index = Tronque(x);
    return kNbrVoiceTab[index < 0 ? 0 : (index > 9 ? 9 : index)];
}

int CPellixCourbes::ParamToModeJeux(float x)
{
    // Comparisons are exact, so a value between two modes, such as 0.5, falls through to 5, as
    // does a NaN.
    if (x == 0.0f)
        return 1;
    if (x == 1.0f)
        return 0;
    if (x == 2.0f)
        return 3;
    if (x == 3.0f)
        return 4;
    return 5;
}

int CPellixCourbes::ParamToDecompTempoLfo(float x)
{
    // Bands of 1/16: the first seven give -8..-2, the others 1..9.
    static const int kDivisions[16] = {-8, -7, -6, -5, -4, -3, -2, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    // There is no division 0, and -1 is missing as well. x = 0.45 lies between 7/16 and 8/16 and
    // gives 1. Values below 0 land in the first band, a NaN in the last.
    for (int band = 0; band < 15; ++band)
        if (x < static_cast<float>(band + 1) / 16.0f)
            return kDivisions[band];
    return kDivisions[15];
}

float CPellixCourbes::ParamToTimeDelay(int synced, float x)
{
    // The unit of the result depends on synced, so a caller has to know which of the two it asked
    // for.
    if (synced != 0)
        return static_cast<float>(ParamToDecompTempoLfo(x));
    return Courbe(sTableTimeDelai, x);
}

int CPellixCourbes::ParamToOscillCourseTuneAnlog(float x)
{
    const double value = x;
    // x = 0.5 is still below the centre: 63.5 steps truncate to 63, which is 0 semitones. x = 0
    // gives 24 from the lower table, and so does a NaN, because it fails this comparison.
    if (value >= kCentreCoarse)
        return CourseTuneUpToSemiTone[IndexCoarse((value - kCentreCoarse) / kPasCoarse)];
    return CourseTuneDownToSemiTone[IndexCoarse(value / kPasCoarse)];
}
