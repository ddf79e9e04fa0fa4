// Shared read-only lookup tables of the synthesis library.
//
// Range tables hold 8192 entries of a function f: entry i = f(min + i (max - min) / 8192),
// rounded to six decimals. The semitone table holds 1.059463^(i - 120), rounded to six
// decimals, for i = 0 .. 312. The entries are generated at build time into constant data
// and every constant below is constexpr, so any code, static initialisers included, may
// read them at any time.
#pragma once

// --- range-table constants --------------------------------------------------------

inline constexpr float mMaxTableSinus = 6.28318530717958647692f; // 2 pi as a float
inline constexpr float mMinTableSinus = 0.0f;
inline constexpr int mTailleTableSinus = 8192;

inline constexpr float mMaxTableTan = 1.57079632679489661923f; // pi / 2 as a float
inline constexpr float mMinTableTan = 0.0f;
inline constexpr int mTailleTableTan = 8192;

inline constexpr float mMaxTableArcTan = 20.0f;
inline constexpr float mMinTableArcTan = -20.0f;
inline constexpr int mTailleTableArcTan = 8192;

inline constexpr float mMaxTable10 = 3.0f;
inline constexpr float mMinTable10 = -3.0f;
inline constexpr int mTailleTable10 = 8192;

inline constexpr float mMaxTable512 = 3.0f;
inline constexpr float mMinTable512 = -3.0f;
inline constexpr int mTailleTable512 = 8192;

inline constexpr float mMaxTable64 = 3.0f;
inline constexpr float mMinTable64 = -3.0f;
inline constexpr int mTailleTable64 = 8192;
inline constexpr int mDemiTailleTable64 = 4096;

// --- derived index constants: index = x * DeltaA + DeltaB = (x - min) * size / (max - min)

inline constexpr int mTailleTableSinusMoins1 = mTailleTableSinus - 1;
inline constexpr float mDeltaATableSinus = float(mTailleTableSinus) / (mMaxTableSinus - mMinTableSinus);
inline constexpr float mDeltaBTableSinus = -float(mTailleTableSinus) * mMinTableSinus / (mMaxTableSinus - mMinTableSinus);

inline constexpr int mTailleTableTanMoins1 = mTailleTableTan - 1;
inline constexpr float mDeltaATableTan = float(mTailleTableTan) / (mMaxTableTan - mMinTableTan);
inline constexpr float mDeltaBTableTan = -float(mTailleTableTan) * mMinTableTan / (mMaxTableTan - mMinTableTan);

inline constexpr int mTailleTableArcTanMoins1 = mTailleTableArcTan - 1;
inline constexpr float mDeltaATableArcTan = float(mTailleTableArcTan) / (mMaxTableArcTan - mMinTableArcTan);
inline constexpr float mDeltaBTableArcTan = -float(mTailleTableArcTan) * mMinTableArcTan / (mMaxTableArcTan - mMinTableArcTan);

inline constexpr int mTailleTable10Moins1 = mTailleTable10 - 1;
inline constexpr float mDeltaATable10 = float(mTailleTable10) / (mMaxTable10 - mMinTable10);
inline constexpr float mDeltaBTable10 = -float(mTailleTable10) * mMinTable10 / (mMaxTable10 - mMinTable10);

inline constexpr int mTailleTable512Moins1 = mTailleTable512 - 1;
inline constexpr float mDeltaATable512 = float(mTailleTable512) / (mMaxTable512 - mMinTable512);
inline constexpr float mDeltaBTable512 = -float(mTailleTable512) * mMinTable512 / (mMaxTable512 - mMinTable512);

inline constexpr int mTailleTable64Moins1 = mTailleTable64 - 1;
inline constexpr float mDeltaATable64 = float(mTailleTable64) / (mMaxTable64 - mMinTable64);
inline constexpr float mDeltaBTable64 = -float(mTailleTable64) * mMinTable64 / (mMaxTable64 - mMinTable64);
inline constexpr float mDeltaTable64 = 0.5f * float(mTailleTable64) / (mMaxTable64 - mMinTable64);

// --- semitone table constants ------------------------------------------------------

inline constexpr float mMaxTableDouzieme = 120.0f;
inline constexpr float mMinTableDouzieme = -120.0f;
inline constexpr int mTailleTableDouzieme = 241; // nominal range +-120; the array runs to +192
inline constexpr int mTailleTableDouziemeMoins1 = mTailleTableDouzieme - 1; // 240
inline constexpr int mDemiTailleTableDouzieme = mTailleTableDouzieme / 2;   // 120, the index of 0 semitones
inline constexpr int kNbEntreesTableDouzieme = 313;                         // n = -120 .. +192

// --- the tables --------------------------------------------------------------------

extern const float mTableSinus[mTailleTableSinus + 1]; // one period, then sin(2 pi) = 0
extern const float mTableTan[mTailleTableTan];
extern const float mTableArcTan[mTailleTableArcTan];
extern const float mTablePuissance10[mTailleTable10];
extern const float mTablePuissance512[mTailleTable512];
extern const float mTablePuissance64[mTailleTable64];
extern const float mTablePuissanceRacineDeux[kNbEntreesTableDouzieme];

// --- lookups -----------------------------------------------------------------------

// Range-table lookup: the last entry at or above max, entry 0 at or below min,
// otherwise linear interpolation between the two neighbouring entries.
inline float LectureTablePlage(const float* table, float x, float min, float max, float deltaA, float deltaB, int taille)
{
    if (!(x < max)) // also NaN
        return table[taille - 1];
    if (x <= min)
        return table[0];
    const float u = x * deltaA + deltaB;
    int i = static_cast<int>(u);
    if (i > taille - 2) // the last segment has no upper neighbour: extend the one before
        i = taille - 2;
    const float f = u - static_cast<float>(i);
    return (1.0f - f) * table[i] + f * table[i + 1];
}

inline float LectureArcTan(float x)
{
    return LectureTablePlage(mTableArcTan, x, mMinTableArcTan, mMaxTableArcTan, mDeltaATableArcTan, mDeltaBTableArcTan, mTailleTableArcTan);
}

inline float LectureTan(float x)
{
    return LectureTablePlage(mTableTan, x, mMinTableTan, mMaxTableTan, mDeltaATableTan, mDeltaBTableTan, mTailleTableTan);
}

inline float LecturePuissance10(float x)
{
    return LectureTablePlage(mTablePuissance10, x, mMinTable10, mMaxTable10, mDeltaATable10, mDeltaBTable10, mTailleTable10);
}

inline float LecturePuissance512(float x)
{
    return LectureTablePlage(mTablePuissance512, x, mMinTable512, mMaxTable512, mDeltaATable512, mDeltaBTable512, mTailleTable512);
}

// Ratio of n semitones as the oscillators take it: clamped to entry 240 above +120 and
// entry 0 below -120; an exact integer n reads one entry. For a negative non-integer n
// the fraction is negative, which extends the segment above.
inline float RapportDemiTonOscillateur(float n)
{
    if (!(n <= 120.0f)) // also NaN
        return mTablePuissanceRacineDeux[240];
    if (n < -120.0f)
        return mTablePuissanceRacineDeux[0];
    const int i = mDemiTailleTableDouzieme + static_cast<int>(n);
    const float f = (static_cast<float>(mDemiTailleTableDouzieme) + n) - static_cast<float>(i);
    if (f == 0.0f)
        return mTablePuissanceRacineDeux[i];
    return (1.0f - f) * mTablePuissanceRacineDeux[i] + f * mTablePuissanceRacineDeux[i + 1];
}

// Ratio of n semitones as the filters take it: entry 311 from +192, entry 0 below -120.
inline float RapportDemiTonFiltre(float n)
{
    if (!(n < 192.0f)) // also NaN
        return mTablePuissanceRacineDeux[311];
    if (n < -120.0f)
        return mTablePuissanceRacineDeux[0];
    const int i = mDemiTailleTableDouzieme + static_cast<int>(n);
    const float f = (static_cast<float>(mDemiTailleTableDouzieme) + n) - static_cast<float>(i);
    return (1.0f - f) * mTablePuissanceRacineDeux[i] + f * mTablePuissanceRacineDeux[i + 1];
}

// Sine lookup with the phase in index units, [0, 8192).
inline float LectureSinus(float phase)
{
    const int i = static_cast<int>(phase);
    const float f = phase - static_cast<float>(i);
    return (1.0f - f) * mTableSinus[i] + f * mTableSinus[i + 1];
}
