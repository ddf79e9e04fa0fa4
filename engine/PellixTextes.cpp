/*
 * Turns stored parameter values into the texts shown for them. FormatValeur finds the catalogue
 * row for a number, and the display kind in that row selects both the CPellixCourbes conversion
 * and the print pattern. Rates and delay times also depend on a sync switch read from the same
 * program, so their text can change while their own value stays put. ParamToValue runs
 * FormatValeur on the object's own buffer, while the static form touches only the buffer it is
 * given.
 */
#include "engine/PellixTextes.h"

#include "engine/PellixCourbes.h"

#include <cstdio>

namespace
{

using C = CPellixCourbes;

// A display switch is on from 0.5.
bool Actif(float value)
{
    return value >= 0.5f;
}

void Commutateur(char* text, std::size_t size, float value, const char* off, const char* on)
{
    // The chosen word is passed through "%s" rather than used as the format, so a percent sign in
    // a label would print as it stands.
    std::snprintf(text, size, "%s", Actif(value) ? on : off);
}

// Tempo-synchronised LFO rate: the division, "tempo * k" or "tempo / k".
void DivisionLfo(char* text, std::size_t size, float value)
{
    // The sign of k carries the direction: 3 prints "tempo * 03 " and -4 prints "tempo / 04 ". The
    // precision in "%.2d" pads to two digits, and the trailing blank is part of the text.
    const int k = C::ParamToDecompTempoLfo(value);
    if (k > 0)
        std::snprintf(text, size, "tempo * %.2d ", k);
    else
        std::snprintf(text, size, "tempo / %.2d ", -k);
}

void VitesseLfoVn(char* text, std::size_t size, float value, float synchro)
{
    // The level is shown whether or not the rate is synchronised; 0.5 enters Tronque as 49.5.
    const int level = C::Tronque(99.0f * value);
    if (!Actif(synchro))
    {
        std::snprintf(text, size, "%d (%.2f Hz)", level, C::ParamToSpeedLfo(value));
        return;
    }
    // The same stored value that gave a rate in Hz above is read here as a tempo division, again
    // with the sign of k choosing between multiply and divide.
    const int k = C::ParamToDecompTempoLfo(value);
    if (k > 0)
        std::snprintf(text, size, "%d (tempo * %.2d)", level, k);
    else
        std::snprintf(text, size, "%d (tempo / %.2d)", level, -k);
}

void TempsDelai(char* text, std::size_t size, float value, float synchro)
{
    if (!Actif(synchro))
    {
        std::snprintf(text, size, "%.2f ms", C::ParamToTimeDelay(0, value));
        return;
    }
    // With 1 as first argument the result is a signed tempo factor, not milliseconds: -2 prints
    // "Tempo/2.0", exactly 1 prints "Tempo" and 1.5 prints "Tempo*1.5".
    const float t = C::ParamToTimeDelay(1, value);
    if (t < 0.0f)
        std::snprintf(text, size, "Tempo/%.1f", -t);
    else if (t == 1.0f)
        std::snprintf(text, size, "Tempo");
    else
        std::snprintf(text, size, "Tempo*%.1f", t);
}

}  // namespace

CPellixTexte::CPellixTexte()
{
    // Makes the buffer a valid empty string before the first text is written.
    mTexte[0] = 0;
}

char* CPellixTexte::ParamName(int index)
{
    // The name is copied, so the caller gets a writable pointer into this object and not one into
    // the catalogue.
    std::snprintf(mTexte, sizeof mTexte, "%s", CPellixCatalogue::LongName(index));
    return mTexte;
}

char* CPellixTexte::ParamToValue(const CPellixProgram& program, int index)
{
    FormatValeur(program, index, mTexte, sizeof mTexte);
    return mTexte;
}

void CPellixTexte::getParameterLabel(int, char* label)
{
    // Writes two bytes without knowing the buffer size, so the caller must provide at least two.
    label[0] = ' ';
    label[1] = 0;
}

void CPellixTexte::getParameterDisplay(int, char* text)
{
    text[0] = 0;
}

void CPellixTexte::FormatValeur(const CPellixProgram& program, int index, char* text, std::size_t size)
{
    // This test must precede the next write, because a buffer of size 0 has no room even for the
    // terminator.
    if (size == 0)
        return;
    // Every path that prints nothing relies on this terminator: a number without a row, kNone, and
    // a display kind that matches no case, since the switch has no default.
    text[0] = 0;
    const SPellixParam* row = CPellixCatalogue::Row(index);
    if (row == nullptr)
        return;
    const float v = program.GetParameter(index);

    switch (row->mDisplay)
    {
    case EPellixDisplay::kNone:
        break;
    case EPellixDisplay::kWidth:
        // The curve is entered mirrored: a stored 0.25 is looked up as 0.75.
        std::snprintf(text, size, "%.2f", C::ParamToWidthOsc(1.0f - v));
        break;
    case EPellixDisplay::kCoarseAnalog:
    {
        const int s = C::ParamToOscillCourseTuneAnlog(v);
        // The sign comes from the side of the centre, not from the curve: a result of 7 shows as
        // +7 at v = 0.8 and as -7 at v = 0.2. Exactly 0.5 takes the negated branch.
        std::snprintf(text, size, "%+d semi-tone", v > 0.5f ? s : -s);
        break;
    }
    case EPellixDisplay::kFinePercent:
        std::snprintf(text, size, "%+d %%", C::Tronque(100.0f * v));
        break;
    case EPellixDisplay::kWaveNumber:
        // Numbering starts at 32, the text for v = 0; the top value adds 95 and reaches 127.
        std::snprintf(text, size, "%d", C::Tronque(95.0f * v) + 32);
        break;
    case EPellixDisplay::kSemitones48:
        // Centres the 48 steps on zero: 0 gives -24, 0.5 gives +0 and 1 gives +24.
        std::snprintf(text, size, "%+d semi-tone", C::Tronque(48.0f * v) - 24);
        break;
    case EPellixDisplay::kCutoff:
        std::snprintf(text, size, "%.2f Hz", C::ParamToCutOffFilter(v));
        break;
    case EPellixDisplay::kBipolarPercent:
        // Spreads 0..1 over -100..100, so 0.25 shows as -50 %.
        std::snprintf(text, size, "%+d %%", C::Tronque((2.0f * v - 1.0f) * 100.0f));
        break;
    case EPellixDisplay::kResonance:
        std::snprintf(text, size, "%.2f", 10.0f * v);
        break;
    case EPellixDisplay::kFilterAmount:
        std::snprintf(text, size, "%.2f semi-tone", C::ParamToAmountFilter(v));
        break;
    case EPellixDisplay::kFilterKeyb:
    {
        // The factor is about 1/48, so a curve result of 48 shows as 1.00.
        const float k = C::ParamToKeybFilter(v) * 0.0208333f;
        const double kd = k;
        // A window around 1 is used because equality would fail: 48 * 0.0208333 is 0.9999984.
        if (kd > 0.99 && kd < 1.01)
            std::snprintf(text, size, "%.2f (Tuned)", k);
        else
            std::snprintf(text, size, "%.2f", k);
        break;
    }
    case EPellixDisplay::kLevel99:
        std::snprintf(text, size, "%d", C::Tronque(99.0f * v));
        break;
    case EPellixDisplay::kAttack:
        std::snprintf(text, size, "%.2f ms", C::Courbe(C::sTableAttVcaAffiche, v));
        break;
    case EPellixDisplay::kDecay:
        std::snprintf(text, size, "%.2f ms", C::Courbe(C::sTableDecVcaAffiche, v));
        break;
    case EPellixDisplay::kRelease:
        std::snprintf(text, size, "%.2f ms", C::Courbe(C::sTableRelVcaAffiche, v));
        break;
    case EPellixDisplay::kValue:
        std::snprintf(text, size, "%.2f", v);
        break;
    case EPellixDisplay::kBipolar:
        std::snprintf(text, size, "%.2f", C::ParamToBipolaire(v));
        break;
    case EPellixDisplay::kEnv4Time:
        std::snprintf(text, size, "%.0f ms", C::ParamToTempsEnv4pts(v));
        break;
    case EPellixDisplay::kLfoRate:
        if (!Actif(program.GetParameter(PellixParam::SYNCHRO_LFO)))
            std::snprintf(text, size, "%.2f Hz", C::ParamToSpeedLfo(v));
        else
            DivisionLfo(text, size, v);
        break;
    case EPellixDisplay::kVnLfo1Rate:
        // Both of these LFOs share one formatter; what differs is the sync switch passed in, so
        // each must keep its own.
        VitesseLfoVn(text, size, v, program.GetParameter(PellixParam::VN_LFO1_SYNC));
        break;
    case EPellixDisplay::kVnLfo2Rate:
        VitesseLfoVn(text, size, v, program.GetParameter(PellixParam::VN_LFO2_SYNC));
        break;
    case EPellixDisplay::kLfoNoise:
    {
        const double value = v;
        // Both shares come from one value, 0.25 giving 75 and 25; the width of three keeps the
        // text from shifting as digits change.
        std::snprintf(text, size, "%3d %% Lfo  %3d %% Noise", C::Tronque((1.0 - value) * 100.0),
                      C::Tronque(value * 100.0));
        break;
    }
    case EPellixDisplay::kPolyPercent:
        std::snprintf(text, size, "%3d %%", C::Tronque(100.0f * v));
        break;
    case EPellixDisplay::kChorusRate:
        std::snprintf(text, size, "%.2f", C::ParamToRateChorus(v));
        break;
    case EPellixDisplay::kPercent:
        std::snprintf(text, size, "%.2f %%", 100.0f * v);
        break;
    case EPellixDisplay::kGlide:
        std::snprintf(text, size, "%.2f ms", C::ParamToPortamento(v));
        break;
    case EPellixDisplay::kGeneralVolume:
        std::snprintf(text, size, "%.2f", C::ParamToVolGen(v));
        break;
    case EPellixDisplay::kSquare:
        Commutateur(text, size, v, "square Off", "square On");
        break;
    case EPellixDisplay::kSaw:
        Commutateur(text, size, v, "saw Off", "saw On");
        break;
    case EPellixDisplay::kSynchro:
        Commutateur(text, size, v, "synchro Off", "synchro On");
        break;
    case EPellixDisplay::kTriangle:
        Commutateur(text, size, v, "triangle Off", "triangle On");
        break;
    case EPellixDisplay::kLowFreq:
        Commutateur(text, size, v, "lowfreq Off", "lowfreq On");
        break;
    case EPellixDisplay::kKeyb:
        Commutateur(text, size, v, "keyb Off", "keyb On");
        break;
    case EPellixDisplay::kOnOff:
        Commutateur(text, size, v, "Off", "On");
        break;
    case EPellixDisplay::kChorusType:
        // Divides the range into thirds with strict comparisons, so a value equal to a limit
        // belongs to the upper type; 0.5 is "Type 2".
        std::snprintf(text, size, "%s", v < 0.33333334f ? "Type 1" : (v < 0.6666667f ? "Type 2" : "Type 3"));
        break;
    case EPellixDisplay::kDelayTime:
        TempsDelai(text, size, v, program.GetParameter(PellixParam::SYNCHRO_DELAY));
        break;
    case EPellixDisplay::kBendRange:
        std::snprintf(text, size, "+/- %d semi-tone", C::ParamToPitchBendRange(v));
        break;
    case EPellixDisplay::kValueMs:
        // Prints the stored number itself as milliseconds, with no curve applied.
        std::snprintf(text, size, "%.2f ms", v);
        break;
    case EPellixDisplay::kMixerTime:
        std::snprintf(text, size, "%d (%.0f ms)", C::Tronque(99.0f * v), C::ParamToTimeEnvMixer(v));
        break;
    }
}
