/*
 * Compares precomputed tables with the mathematical functions they stand for, then compares the
 * lookup functions with the table entries. The order of trust matters: the lookup tests take their
 * expected values from the tables, so a wrong table shows in the first tests and a wrong index or
 * interpolation in the later ones. Inputs at the limits, beyond them and NaN pin down the
 * clamping. Constants at file scope copy a few values before main, to show that the tables can be
 * used that early.
 */
#include "QuenvarLibAudio/Commun/CGlobalValue.h"
#include "QuenvarLibAudio/Commun/TablesAudio.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Read during static initialisation of this file, before main.
const float kSinusAuChargement = mTableSinus[2048];
// Entry 120 stands for zero semitones, so 132 is twelve semitones up.
const float kDemiTonAuChargement = mTablePuissanceRacineDeux[132];
// Copied before any test runs, so a test that changes the global rate cannot affect the check made
// on it later.
const float kFreqEchAuChargement = gFreqEch.getValue();

double Arrondi6(double x) { return std::round(x * 1e6) / 1e6; }

// A float equal to a six-decimal value: within half a unit of the sixth decimal,
// or within float precision where that is coarser.
void ExpectSixDecimales(float lu, double attendu, int i)
{
    // The second term is just above half a float step (2^-24, about 5.96e-8) relative to the
    // value. It takes over for large entries: near 1000 the tolerance is about 6.05e-5, near 1
    // only 5.6e-7.
    const double tolerance = 5e-7 + std::fabs(attendu) * 6e-8;
    // A failed ASSERT leaves only this helper, so the caller's loop goes on and reports the other
    // wrong entries too.
    ASSERT_NEAR(lu, attendu, tolerance) << "entry " << i;
}

struct CasPlage
{
    const char* nom;
    const float* table;
    double (*fonction)(double);
    float min;
    float max;
    int taille;
};

// Wrappers give the table one signature: std::pow takes two arguments, and std::sin and its like
// are overloaded.
double Puissance10(double x) { return std::pow(10.0, x); }
double Puissance512(double x) { return std::pow(512.0, x); }
double Puissance64(double x) { return std::pow(64.0, x); }
double Sinus(double x) { return std::sin(x); }
double Tangente(double x) { return std::tan(x); }
double ArcTangente(double x) { return std::atan(x); }

const CasPlage kCasPlage[] = {
    {"sine", mTableSinus, Sinus, mMinTableSinus, mMaxTableSinus, mTailleTableSinus},
    {"tangent", mTableTan, Tangente, mMinTableTan, mMaxTableTan, mTailleTableTan},
    {"arctangent", mTableArcTan, ArcTangente, mMinTableArcTan, mMaxTableArcTan, mTailleTableArcTan},
    {"10^x", mTablePuissance10, Puissance10, mMinTable10, mMaxTable10, mTailleTable10},
    {"512^x", mTablePuissance512, Puissance512, mMinTable512, mMaxTable512, mTailleTable512},
    {"64^x", mTablePuissance64, Puissance64, mMinTable64, mMaxTable64, mTailleTable64},
};

TEST(TablesAudioTest, RangeTablesEqualTheirRuleToSixDecimals)
{
    for (const CasPlage& c : kCasPlage)
    {
        SCOPED_TRACE(c.nom);
        EXPECT_EQ(c.taille, 8192);
        for (int i = 0; i < c.taille; ++i)
        {
            // Divides by the size, not by size - 1, so max itself is not an entry. For the
            // arctangent the step is 40 / 8192, entry 0 is -20 and entry 4096 is 0. The work is in
            // double to keep float rounding out of the expected value.
            const double x = double(c.min) + i * (double(c.max) - double(c.min)) / c.taille;
            ExpectSixDecimales(c.table[i], Arrondi6(c.fonction(x)), i);
        }
    }
    // One entry past the nominal size: it closes the turn at zero, so that a lookup between 8191
    // and 8192 has a right-hand neighbour.
    EXPECT_EQ(mTableSinus[8192], 0.0f);
    EXPECT_EQ(mTableSinus[0], 0.0f);
    EXPECT_EQ(mTableSinus[2048], 1.0f);
    EXPECT_EQ(mTableSinus[6144], -1.0f);
}

TEST(TablesAudioTest, RangeConstants)
{
    EXPECT_EQ(mMaxTableSinus, static_cast<float>(2.0 * M_PI));
    EXPECT_EQ(mMaxTableTan, static_cast<float>(M_PI / 2.0));
    EXPECT_EQ(mMinTableArcTan, -20.0f);
    EXPECT_EQ(mMaxTableArcTan, 20.0f);
    EXPECT_EQ(mTailleTableSinusMoins1, 8191);
    EXPECT_EQ(mTailleTable512Moins1, 8191);
    EXPECT_EQ(mDemiTailleTable64, 4096);
    // Taken as slope and offset, the A and B constants map a range onto indexes: for the
    // arctangent 204.8 * -20 + 4096 = 0 and 204.8 * 20 + 4096 = 8192.
    EXPECT_FLOAT_EQ(mDeltaATableArcTan, 8192.0f / 40.0f);
    EXPECT_FLOAT_EQ(mDeltaBTableArcTan, 4096.0f);
    EXPECT_FLOAT_EQ(mDeltaATable10, 8192.0f / 6.0f);
    EXPECT_FLOAT_EQ(mDeltaBTable10, 4096.0f);
    EXPECT_FLOAT_EQ(mDeltaTable64, 4096.0f / 6.0f);
    EXPECT_FLOAT_EQ(mDeltaATableSinus, 8192.0f / mMaxTableSinus);
    EXPECT_EQ(mDeltaBTableSinus, 0.0f);
    // One entry per semitone from -120 to 120 with both ends included, hence 241 and not 240.
    EXPECT_EQ(mTailleTableDouzieme, 241);
    EXPECT_EQ(mTailleTableDouziemeMoins1, 240);
    EXPECT_EQ(mDemiTailleTableDouzieme, 120);
    EXPECT_EQ(mMaxTableDouzieme, 120.0f);
    EXPECT_EQ(mMinTableDouzieme, -120.0f);
}

TEST(TablesAudioTest, SemitoneTableIsThePowerOfTheRoundedRoot)
{
    // The array runs past the 241 entries of the nominal range, up to 312 at least. The root is
    // 1.059463, not the exact twelfth root of two, so ten octaves give 1023.989 rather than 1024.
    for (int i = 0; i < kNbEntreesTableDouzieme; ++i)
        ExpectSixDecimales(mTablePuissanceRacineDeux[i], Arrondi6(std::pow(1.059463, i - 120)), i);
    EXPECT_EQ(mTablePuissanceRacineDeux[120], 1.0f);
    EXPECT_NEAR(mTablePuissanceRacineDeux[240], 1023.989, 1e-3);
    EXPECT_NEAR(mTablePuissanceRacineDeux[312], 65534.88, 1e-2);
}

// Tables filled by start-up code in another source file could still be zero when the constants
// above are initialised; these checks would then fail.
TEST(TablesAudioTest, TablesAreReadyDuringStaticInitialisation)
{
    EXPECT_EQ(kSinusAuChargement, 1.0f);
    EXPECT_EQ(kDemiTonAuChargement, mTablePuissanceRacineDeux[132]);
    EXPECT_NEAR(kDemiTonAuChargement, std::pow(1.059463, 12), 1e-6);
    EXPECT_EQ(kFreqEchAuChargement, 44100.0f);
}

TEST(TablesAudioTest, SemitoneLookups)
{
    const float* T = mTablePuissanceRacineDeux;
    struct Cas
    {
        float n;
        float oscillateur;
        float filtre;
    };
    // The index is n + 120 with linear interpolation. For -0.5 the expected 1.5 * 1 - 0.5 *
    // 1.059463 is about 0.97027, where the segment below would give about 0.97194. The oscillator
    // holds T[240] from 120 upwards; the filter goes on interpolating and holds T[311] from 192.
    const Cas cas[] = {
        {0.0f, 1.0f, 1.0f},
        {12.0f, T[132], T[132]},
        {-12.0f, T[108], T[108]},
        {0.5f, 0.5f * (T[120] + T[121]), 0.5f * (T[120] + T[121])},
        {-0.5f, 1.5f * T[120] - 0.5f * T[121], 1.5f * T[120] - 0.5f * T[121]}, // extends the segment above
        {120.0f, T[240], T[240]},
        {120.5f, T[240], 0.5f * (T[240] + T[241])},
        {191.5f, T[240], 0.5f * (T[311] + T[312])},
        {192.0f, T[240], T[311]},
        {500.0f, T[240], T[311]},
        {-120.0f, T[0], T[0]},
        {-120.5f, T[0], T[0]},
        {-1000.0f, T[0], T[0]},
    };
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.n);
        EXPECT_FLOAT_EQ(RapportDemiTonOscillateur(c.n), c.oscillateur);
        EXPECT_FLOAT_EQ(RapportDemiTonFiltre(c.n), c.filtre);
    }
    EXPECT_EQ(RapportDemiTonOscillateur(0.0f), 1.0f);
    EXPECT_NEAR(RapportDemiTonOscillateur(12.0f), 1.99999, 1e-5);
    // NaN must end at the upper limit, as a large input does, and not be turned into an index.
    EXPECT_EQ(RapportDemiTonOscillateur(std::nanf("")), T[240]);
    EXPECT_EQ(RapportDemiTonFiltre(std::nanf("")), T[311]);
}

TEST(TablesAudioTest, RangeLookups)
{
    struct Cas
    {
        const char* nom;
        float (*lecture)(float);
        const float* table;
        float min;
        float max;
    };
    const Cas cas[] = {
        {"arctangent", LectureArcTan, mTableArcTan, mMinTableArcTan, mMaxTableArcTan},
        {"tangent", LectureTan, mTableTan, mMinTableTan, mMaxTableTan},
        {"10^x", LecturePuissance10, mTablePuissance10, mMinTable10, mMaxTable10},
        {"512^x", LecturePuissance512, mTablePuissance512, mMinTable512, mMaxTable512},
    };
    for (const Cas& c : cas)
    {
        SCOPED_TRACE(c.nom);
        // At max and beyond the result is the last entry, 8191, without interpolation; at min and
        // below it is entry 0.
        EXPECT_EQ(c.lecture(c.max), c.table[8191]);
        EXPECT_EQ(c.lecture(c.max + 1.0f), c.table[8191]);
        EXPECT_EQ(c.lecture(c.min), c.table[0]);
        EXPECT_EQ(c.lecture(c.min - 1.0f), c.table[0]);
        const float pas = (c.max - c.min) / 8192.0f;
        // Halfway between entries 100 and 101, so the mean of the two is expected. The margin
        // allows for rounding in the float index.
        const float milieu = c.min + 100.5f * pas;
        EXPECT_NEAR(c.lecture(milieu), 0.5f * (c.table[100] + c.table[101]), 1e-4f * std::fabs(c.table[101]) + 1e-6f);
        // Just below max the lookup stays inside the table.
        const float presque = std::nextafter(c.max, c.min);
        EXPECT_TRUE(std::isfinite(c.lecture(presque)));
    }
    EXPECT_NEAR(LectureArcTan(1.0f), std::atan(1.0f), 1e-4);
    EXPECT_NEAR(LecturePuissance10(0.5f), std::sqrt(10.0f), 1e-3);
}

TEST(TablesAudioTest, SineLookupFallsTowardZeroInTheLastSegment)
{
    // The argument is a position in the table, not an angle: 2048 is a quarter turn.
    EXPECT_EQ(LectureSinus(2048.0f), 1.0f);
    // Half of entry 8191 plus half of entry 8192, which is zero.
    EXPECT_FLOAT_EQ(LectureSinus(8191.5f), 0.5f * mTableSinus[8191]);
    EXPECT_FLOAT_EQ(LectureSinus(100.25f), 0.75f * mTableSinus[100] + 0.25f * mTableSinus[101]);
}

} // namespace
