#include "tools/factory/FactoryPrograms.h"

#include "engine/PellixCatalogue.h"
#include "engine/PellixCourbes.h"
#include "engine/pellixLib.h"
#include "platform/engines/StandInStore.h"
#include "platform/engines/StandInTables.h"
#include "QuenvarLibAudio/Commun/CVoie.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>

namespace factory {

namespace P = PellixParam;

// The position in this list is the macro's number, as used in kAssociations and in a program's
// knobs: Cutoff is 1, Param1 is 5, Attack is 11. A key inserted in the middle would shift every
// number after it.
const char* const kMacroKeys[kNumMacros] = {
    "Level", "Cutoff", "Resonance", "LfoRate", "LfoAmnt", "Param1", "Param2", "Param3", "Param4",
    "Chorus", "Delay", "Attack", "Decay", "Sustain", "Release", "ModWheel", "PitchWheel",
};

namespace {

constexpr int kVantor = 4;
constexpr int kPellix = 5;

// Engine parameters that a macro's association may name: the player shows 0..155
// of the built-in engine.
constexpr int kBuiltInVisible = pellixLib::kNumParameters;

// Empty parts are kept: "a,,b" gives three parts and an empty text gives one empty part. Callers
// that expect a fixed count therefore notice a missing value instead of reading the next one in
// its place.
std::vector<std::string> splitList(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t at = 0;
    for (;;)
    {
        const std::size_t end = text.find(separator, at);
        parts.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos)
            return parts;
        at = end + 1;
    }
}

// Accepts a text only if the whole of it is one finite number; "1.5x", "inf" and an empty text are
// refused.
bool number(const std::string& text, double& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    // strtod sets errno when a value is out of range but does not clear it, so an old error would
    // otherwise refuse a good number.
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    return end != text.c_str() && *end == '\0' && errno == 0 && std::isfinite(value);
}

// The x of [0, 1] whose curve value is nearest `target` (in ratio for positive
// curves); the middle of the best run of equal values.
float nearestInput(const std::function<double(float)>& curve, double target, bool ratio)
{
    // Tries 8193 evenly spaced inputs, so the curve needs no inverse and may have steps. Comparing
    // logarithms makes errors count in proportion: 100 ms for 200 is as far off as 2 s for 4.
    constexpr int kSteps = 8192;
    double best = 1e300;
    int first = 0, last = 0;
    for (int i = 0; i <= kSteps; ++i)
    {
        const float x = static_cast<float>(i) / kSteps;
        const double y = curve(x);
        // The floor of 1e-9 keeps the logarithm finite when the curve or the target is zero.
        const double distance = ratio ? std::fabs(std::log(std::max(y, 1e-9) / std::max(target, 1e-9)))
                                      : std::fabs(y - target);
        // A value that is clearly nearer starts a new run; differences within 1e-12 count as
        // equal.
        if (distance < best - 1e-12)
        {
            best = distance;
            first = last = i;
        }
        else if (distance <= best + 1e-12 && last == i - 1)
        {
            // The run grows only while it is unbroken; an equal value that turns up again further
            // along is left out, so the middle stays inside one step of the curve.
            last = i;
        }
    }
    // A run from 100 to 200 gives 300 / 16384, about 0.0183, the input of step 150. In the middle
    // of a step, small rounding does not tip the value into the next one.
    return static_cast<float>(first + last) / (2.0f * kSteps);
}

// The value whose tempo division (ParamToDecompTempoLfo) is `text`: "n" for n
// cycles (or beats) per beat, 1..9, "1/n" for one per n beats, 2..8; -1 otherwise.
float divisionValue(const std::string& text)
{
    const bool inverse = text.compare(0, 2, "1/") == 0;
    const std::string digits = inverse ? text.substr(2) : text;
    // One digit from 1 to 9 has to be left, so "10", "1/12" and an empty text give -1.
    if (digits.size() != 1 || digits[0] < '1' || digits[0] > '9')
        return -1.0f;
    const int n = digits[0] - '0';
    if (inverse ? n < 2 || n > 8 : n > 9)
        return -1.0f;
    // The sixteen bands run from slow to fast: "1/8" to "1/2" are 0 to 6, "1" to "9" are 7 to 15.
    // "1/1" is refused, as "1" already says it.
    const int band = inverse ? 8 - n : n + 6;
    // The middle of the band, clear of both its edges: "4" is band 10 and gives 0.65625, "1/4" is
    // band 4 and gives 0.28125.
    return (static_cast<float>(band) + 0.5f) / 16.0f;
}

// The coarse tune as a frequency ratio, read from two tables of 64 entries, one for each half of
// the range. At x = 0.6 the upper table is read at (0.6 - 0.503937) / 0.00787401 = 12.2, entry 12.
// The clamp keeps both ends inside the tables.
float coarseAnalog(float x)
{
    if (x >= 0.503937f)
        return CVoie::_HalcynCourseTuneUp[std::clamp(static_cast<int>((x - 0.503937f) / 0.00787401f), 0, 63)];
    return CVoie::_HalcynCourseTuneDown[std::clamp(static_cast<int>(x / 0.00787401f), 0, 63)];
}

// ---------------------------------------------------------------------------
// The built-in engine

class CBuiltIn
{
public:
    // The record is held by reference and has to outlive this object. One object serves one
    // design: the mode, the envelope shapes and the explicit-envelope flags gather during apply
    // and are not reset.
    CBuiltIn(int instrument, CPellixProgram& record) : mInstrument(instrument), mRecord(record) {}

    bool apply(const std::map<std::string, std::string>& settings, std::string& error);

private:
    using Handler = std::function<bool(const std::string&)>;

    // Writes a parameter by number; the catalogue row tells where it lies in the record and
    // whether it is an integer. Numbers without a row are passed over. Integers are cut, not
    // rounded, so callers pass whole values; the matrix masks stay below 2^24 and therefore pass
    // through a float exactly.
    void set(int number, float value)
    {
        const SPellixParam* row = CPellixCatalogue::Row(number);
        if (row == nullptr)
            return;
        if (row->mKind == PellixKind::kInt)
            mRecord.SetInt(row->mOffset, static_cast<std::int32_t>(value));
        else
            mRecord.SetFloat(row->mOffset, value);
    }
    float get(int number) const { return mRecord.GetParameter(number); }

    // Keeps the reason for apply, which puts the setting in front of it. It returns false so that
    // a handler can end with `return fail(...)`.
    bool fail(const std::string& reason)
    {
        mReason = reason;
        return false;
    }

    // Parses a number and checks it against a range whose ends are included. A caller with a
    // better wording calls fail again, which replaces the reason given here.
    bool unit(const std::string& v, double low, double high, double& x)
    {
        if (!number(v, x) || x < low || x > high)
            return fail("a number from " + std::to_string(low) + " to " + std::to_string(high));
        return true;
    }
    Handler raw(int parameter, double low = 0.0, double high = 1.0)
    {
        // The handler holds `this`, so it may not outlive the object; apply keeps the handlers in
        // a local map.
        return [this, parameter, low, high](const std::string& v) {
            double x = 0;
            if (!unit(v, low, high, x))
                return false;
            set(parameter, static_cast<float>(x));
            return true;
        };
    }
    Handler onOff(int parameter)
    {
        return [this, parameter](const std::string& v) {
            if (v != "on" && v != "off")
                return fail("on or off");
            set(parameter, v == "on" ? 1.0f : 0.0f);
            return true;
        };
    }
    // One of a few named values; `hint` lists them for the error.
    Handler choice(int parameter, std::map<std::string, float> values, std::string hint)
    {
        // The whole text has to match one of the names. The map and the hint are moved into the
        // handler, which needs them long after this call has returned.
        return [this, parameter, values = std::move(values), hint = std::move(hint)](const std::string& v) {
            const auto m = values.find(v);
            if (m == values.end())
                return fail(hint);
            set(parameter, m->second);
            return true;
        };
    }
    // A value whose curve gives `target` (seconds given, curve in milliseconds).
    Handler curve(int parameter, std::function<double(float)> f, double scale, double low, double high)
    {
        // A positive setting is matched by ratio, so that small values are hit as closely as large
        // ones; zero has no ratio and would be matched by difference.
        return [this, parameter, f, scale, low, high](const std::string& v) {
            double x = 0;
            if (!unit(v, low, high, x))
                return false;
            set(parameter, nearestInput(f, x * scale, x > 0));
            return true;
        };
    }
    // Reads wave names joined by "+" and sets a switch for every wave it knows, so those not named
    // are turned off: for oscillator b, "saw+tri" gives saw on, square off and triangle on.
    Handler waves(std::initializer_list<std::pair<const char*, int>> names)
    {
        // Copied into a vector because the array behind an initializer list does not last until
        // the handler runs.
        std::vector<std::pair<std::string, int>> list;
        for (const auto& n : names)
            list.emplace_back(n.first, n.second);
        return [this, list](const std::string& v) {
            std::set<std::string> wanted;
            for (const std::string& part : splitList(v, '+'))
                wanted.insert(part);
            for (const auto& [name, parameter] : list)
            {
                // erase returns how many entries it removed, so it tells whether the wave was
                // named and also strikes it off. What is left at the end is unknown.
                const bool on = wanted.erase(name) != 0;
                set(parameter, on ? 1.0f : 0.0f);
            }
            // "none" is a word of its own and not a wave: alone it leaves all switches off, and
            // beside a wave it has no effect.
            wanted.erase("none");
            if (!wanted.empty())
                return fail("unknown wave " + *wanted.begin());
            return true;
        };
    }
    // A tempo-synchronised rate: the switch on and the division's value.
    Handler division(int rate, int sync)
    {
        // The free rate and the synchronised rate share one parameter. Settings are applied in key
        // order, so if a design gives both lforate and lfosync, the division is written last and
        // stays.
        return [this, rate, sync](const std::string& v) {
            const float x = divisionValue(v);
            if (x < 0.0f)
                return fail("a division n (1..9 per beat) or 1/n (one per 2..8 beats)");
            set(sync, 1.0f);
            set(rate, x);
            return true;
        };
    }
    Handler semitonesAnalog(int parameter)
    {
        return [this, parameter](const std::string& v) {
            // Twelve semitones are a ratio of 2 and minus twelve a ratio of 0.5; the search then
            // finds the table entry nearest to that ratio.
            double s = 0;
            if (!unit(v, -24, 24, s) || s != std::floor(s))
                return fail("whole semitones from -24 to 24");
            set(parameter, nearestInput([](float x) { return coarseAnalog(x); }, std::exp2(s / 12.0), true));
            return true;
        };
    }
    // Wave-table coarse tune: entry k of the 49-entry table sounds k - 36
    // semitones, so 0 (k = 36) plays the note; the engine's own default (0.5,
    // k = 24) plays an octave lower.
    Handler semitonesTable(int parameter)
    {
        // The half added to the entry number puts the value in the middle of its step: 0 semitones
        // give 36.5 / 48, about 0.760, and -12 give 24.5 / 48, about 0.510.
        return [this, parameter](const std::string& v) {
            double s = 0;
            if (!unit(v, -36, 12, s) || s != std::floor(s))
                return fail("whole semitones from -36 to 12");
            set(parameter, static_cast<float>((36.0 + s + 0.5) / 48.0));
            return true;
        };
    }
    Handler cents(int parameter)
    {
        // The parameter is linear in frequency and not in cents: the divisor is 2^(1/12) - 1, so
        // 100 cents give 1.0 but 50 cents give about 0.493.
        return [this, parameter](const std::string& v) {
            double c = 0;
            if (!unit(v, 0, 100, c))
                return false;
            set(parameter, static_cast<float>((std::exp2(c / 1200.0) - 1.0) / 0.059463095));
            return true;
        };
    }
    Handler wave(int parameter)
    {
        // Takes a wave's name or its number, as waveNumber reads them; the engine's own function
        // then settles the position in the table.
        return [this, parameter](const std::string& v) {
            const int w = waveNumber(v);
            if (w < 0)
                return fail("unknown wave " + v);
            set(parameter, CPellixCourbes::QuantifiePositionTable((static_cast<float>(w) + 0.5f) / 95.0f));
            return true;
        };
    }
    // Four-point envelope: levels and times (seconds).
    bool envelope4(int firstParameter, const std::string& v, bool withLevel4)
    {
        // Levels and times alternate, levels at the even places. Values are written as they are
        // read, so a bad one leaves those before it in the record; apply then fails as a whole.
        const std::vector<std::string> parts = splitList(v, ',');
        const std::size_t count = withLevel4 ? 9 : 8;
        if (parts.size() != count)
            return fail("an envelope of " + std::to_string(count) + " values: l0,t1,l1,t2,l2,t3,l3,t4" +
                        (withLevel4 ? ",l4" : ""));
        // Parameter order: L0 T1 L1 T2 L2 T3 L3 T4, then envelope 1's L4 and T4A,
        // envelope 2's T4A.
        for (std::size_t i = 0; i < 8; ++i)
        {
            double x = 0;
            if (!number(parts[i], x) || x < 0)
                return fail("bad envelope value " + parts[i]);
            // Levels above 1 are cut to 1 here, while the ninth value below is refused if it
            // exceeds 1.
            if (i % 2 == 1)
                set(firstParameter + static_cast<int>(i), timeEnv4(x));
            else
                set(firstParameter + static_cast<int>(i), static_cast<float>(std::min(x, 1.0)));
        }
        // This text has already passed the number check in the loop, so atof cannot meet anything
        // unreadable.
        const double t4 = std::atof(parts[7].c_str());
        // The fourth time is stored a second time, in a parameter outside the run of eight. Those
        // parameters are fixed by `withLevel4`, so true has to go with envelope 1 and false with
        // envelope 2.
        if (withLevel4)
        {
            double l4 = 0;
            if (!number(parts[8], l4) || l4 < 0 || l4 > 1)
                return fail("bad envelope value " + parts[8]);
            set(P::NIVEAU_POINT4_ENV1, static_cast<float>(l4));
            set(P::TEMPS_POINT4A_ENV1, timeEnv4(t4));
        }
        else
        {
            set(P::TEMPS_POINT4A_ENV2, timeEnv4(t4));
        }
        return true;
    }
    static float timeEnv4(double seconds)
    {
        // The curve is in milliseconds. Times under 11 ms, zero included, ask for 11 ms, which
        // also keeps the ratio search away from a target of zero.
        return nearestInput([](float x) { return CPellixCourbes::ParamToTempsEnv4pts(x); }, std::max(seconds, 0.011) * 1000.0,
                            true);
    }
    // An ADSR shape on four-point envelope `which` (0 filter, 1 amplifier).
    void adsrOn4(int which)
    {
        // Rebuilds attack, decay, sustain and release from four points: up to 1, down to the
        // sustain level, on to a third point at that same level after the shortest time, then the
        // release. A sustain of 0.6 gives the levels 0, 1, 0.6 and 0.6.
        const Shape& s = which == 0 ? mFilterShape : mAmpShape;
        const int first = which == 0 ? P::NIVEAU_POINT0_ENV1 : P::NIVEAU_POINT0_ENV2;
        set(first + 0, 0.0f);
        set(first + 1, timeEnv4(s.attack));
        set(first + 2, 1.0f);
        set(first + 3, timeEnv4(s.decay));
        set(first + 4, static_cast<float>(s.sustain));
        set(first + 5, timeEnv4(0.011));
        set(first + 6, static_cast<float>(s.sustain));
        set(first + 7, timeEnv4(s.release));
        // The release time goes into the second copy of the fourth time too, as in envelope4;
        // envelope 1 also has a final level, which is set to zero.
        if (which == 0)
        {
            set(P::NIVEAU_POINT4_ENV1, 0.0f);
            set(P::TEMPS_POINT4A_ENV1, timeEnv4(s.release));
        }
        else
        {
            set(P::TEMPS_POINT4A_ENV2, timeEnv4(s.release));
        }
    }
    // An ADSR shape on ADSR `which` (0 amplifier 28..31, 1 filter 24..27).
    void adsrOnAdsr(int which)
    {
        const Shape& s = which == 1 ? mFilterShape : mAmpShape;
        // Attack, decay, sustain and release follow one another from this parameter on, so the
        // offsets 1 to 3 below depend on that numbering.
        const int first = which == 1 ? P::ATTACK_ENV_FILTER : P::ATTACK_ENV_VCA;
        // The curve functions want a place to write a second result, which is not needed here.
        // Decay and release are compared at four times the curve's value: for a decay of 400 ms
        // the search looks for 100.
        float shown = 0;
        set(first, nearestInput([&](float x) { return CPellixCourbes::ParamToAttEnvVca(x, &shown); },
                                std::max(s.attack * 1000.0, 1.5), true));
        set(first + 1, nearestInput([&](float x) { return CPellixCourbes::ParamToDecEnvVca(x, &shown) * 4.0f; },
                                    std::max(s.decay * 1000.0, 0.5), true));
        set(first + 2, static_cast<float>(s.sustain));
        set(first + 3, nearestInput([&](float x) { return CPellixCourbes::ParamToRelEnvVca(x, &shown) * 4.0f; },
                                    std::max(s.release * 1000.0, 0.5), true));
    }
    bool matrixLine(int line, const std::string& v, bool bipolar);
    int destinationMask(const std::string& list);

    // Times in seconds and the sustain as a level of 0..1. The values given here hold for each
    // part that a design does not name, for the amplifier and the filter alike.
    struct Shape
    {
        double attack = 0.005, decay = 0.3, sustain = 1.0, release = 0.3;
        bool given = false;
    };
    // Collects one part of an envelope without writing to the record. The parts come as separate
    // settings, so apply writes the envelopes when all of them have been read.
    bool shape(Shape& s, char which, const std::string& v)
    {
        double x = 0;
        if (which == 's')
        {
            if (!unit(v, 0, 1, x))
                return false;
            s.sustain = x;
        }
        else
        {
            if (!unit(v, 0, 40, x))
                return false;
            (which == 'a' ? s.attack : which == 'd' ? s.decay : s.release) = x;
        }
        s.given = true;
        return true;
    }

    int mInstrument;
    CPellixProgram& mRecord;
    std::string mReason;
    // 0 is subtractive, 1 vector, 2 hybrid. It decides which settings exist and which matrix
    // destinations may be named.
    int mMode = 0;
    Shape mAmpShape, mFilterShape;
    // Set by the settings aenv and fenv4, so that the simple shapes do not overwrite a four-point
    // envelope that the design spells out.
    bool mExplicitAmp4 = false, mExplicitFilter4 = false;
};

// Joins comma-separated destination names into a bit mask: "pitch,cut" is 15 + 64 = 79. An error
// gives -1, which no valid mask can be, with the reason left in mReason. The mode has to be known
// before the call.
int CBuiltIn::destinationMask(const std::string& list)
{
    static const std::map<std::string, int> kBits = {
        {"pitch1", 1 << 0}, {"pitch2", 1 << 1}, {"pitch3", 1 << 2}, {"pitch4", 1 << 3}, {"pitch", 15},
        {"x", 1 << 4}, {"y", 1 << 5}, {"cut", 1 << 6}, {"fenv", 1 << 7}, {"lfo2rate", 1 << 8},
        {"lfo2amt", 1 << 9}, {"lfo3rate", 1 << 10}, {"lfo3amt", 1 << 11}, {"amp", 1 << 12}, {"aenv", 1 << 13},
        {"pan", 1 << 14}, {"pitcha", 1 << 15}, {"pitchb", 1 << 16}, {"ampa", 1 << 17}, {"ampb", 1 << 18},
        {"pwa", 1 << 19}, {"pwb", 1 << 20}, {"noise", 1 << 21}, {"cut1", 1 << 22}, {"vca1", 1 << 23},
    };
    int mask = 0;
    for (const std::string& name : splitList(list, ','))
    {
        const auto bit = kBits.find(name);
        if (bit == kBits.end())
        {
            fail("unknown destination " + name);
            return -1;
        }
        // Destinations beyond bit 14 exist in the hybrid mode only.
        if (bit->second >= (1 << 15) && mMode != 2)
        {
            fail("destination " + name + " needs mode=hybrid");
            return -1;
        }
        // Joined with "or", so a name given twice, or "pitch1" beside "pitch", does no harm.
        mask |= bit->second;
    }
    return mask;
}

bool CBuiltIn::matrixLine(int line, const std::string& v, bool bipolar)
{
    const std::size_t at = v.find('@');
    if (at == std::string::npos)
        return fail("a matrix line reads destinations@amount");
    const int mask = destinationMask(v.substr(0, at));
    if (mask < 0)
        return false;
    double m = 0;
    if (!unit(v.substr(at + 1), bipolar ? -1.0 : 0.0, 1.0, m))
        return false;
    set(P::MATRIX_LINE_1 + line, static_cast<float>(mask));
    set(P::MATRIX_AMOUNT1 + line, static_cast<float>(bipolar ? (m + 1.0) / 2.0 : m));
    return true;
}

// Lays down basic values, runs the handler of each setting, and writes the envelope shapes last.
// It stops at the first bad setting and leaves what was written before in the record, so a failed
// program is not to be used.
bool CBuiltIn::apply(const std::map<std::string, std::string>& settings, std::string& error)
{
    // The mode first: the other settings depend on it.
    mMode = mInstrument == kPellix ? 0 : 1;
    if (const auto m = settings.find("mode"); m != settings.end())
    {
        // The instrument limits the modes: kPellix takes "subtractive" alone, the other one
        // "vector" or "hybrid".
        if (mInstrument == kPellix ? m->second != "subtractive"
                                   : m->second != "vector" && m->second != "hybrid")
        {
            error = "mode=" + m->second + " is not a mode of this instrument";
            return false;
        }
        mMode = m->second == "hybrid" ? 2 : m->second == "vector" ? 1 : 0;
    }
    set(P::SYNTH_MODE, static_cast<float>(mMode));
    set(P::MIDI_CHANNEL, 0.0f);
    set(P::MODE_JEUX, 1.0f);
    set(P::NBR_VOICES, 7.0f);
    set(P::PITCH_BEND_RANGE, 1.25f / 11.0f);
    set(P::PORTAMENTO_ON, 0.0f);
    set(P::RELEASE_ON, 1.0f);
    if (mMode != 0)
    {
        // The hybrid sources start from nothing; the vector mode wires its own.
        for (int p = P::SOURCE_AUDIO1; p <= P::SOURCE_AUDIO4; ++p)
            set(p, 2.0f);
        set(P::PAD_MIXE_FILTRE_VN, mMode == 2 ? 0.0f : 1.0f);
        set(P::PAD_MIXE_FILTRE_HALCYN, 0.0f);
        // The wave-table oscillators at the note's pitch unless s1..s4 say otherwise.
        for (const int p : {P::COARSE_TUNE_OSC_TABLE1, P::COARSE_TUNE_OSC_TABLE2, P::COARSE_TUNE_OSC_TABLE3,
                            P::COARSE_TUNE_OSC_TABLE4})
            set(p, 36.5f / 48.0f);
    }

    // The hybrid mode takes part in both groups, so it knows the analogue and the wave-table
    // settings and adds its own further down.
    const bool first = mMode == 0 || mMode == 2;
    const bool vector = mMode >= 1;
    // Holds just the settings of the current mode, so one that belongs to another mode is reported
    // as unknown. "mode" itself was dealt with above and has a handler only because the loop below
    // meets it again.
    std::map<std::string, Handler> handlers = {
        {"mode", [](const std::string&) { return true; }},
        {"voices", [this](const std::string& v) {
             // The parameter stores the position in the list of voice counts, not the count.
             // Turning the number back into text refuses "08" and "8x", which atoi would read as
             // 8.
             const int n = std::atoi(v.c_str());
             const int* end = pellixLib::kVoiceCounts + 10;
             const int* at = std::find(pellixLib::kVoiceCounts, end, n);
             if (at == end || std::to_string(n) != v)
                 return fail("1 to 8, 16 or 32 voices");
             set(P::NBR_VOICES, static_cast<float>(at - pellixLib::kVoiceCounts));
             return true;
         }},
        {"unison", onOff(P::UNISSON)},
        {"vdetune", raw(P::VOICE_DETUNE)},
        {"mono", choice(P::MODE_JEUX, {{"off", 1.0f}, {"low", 2.0f}, {"high", 3.0f}, {"on", 4.0f}}, "on, low, high or off")},
        {"legato", onOff(P::LEGATO_ON)},
        {"glide", [this](const std::string& v) {
             // Zero turns the glide off and leaves its time alone; a time above zero turns it on
             // and is looked up in milliseconds.
             double s = 0;
             if (!unit(v, 0, 2, s))
                 return false;
             set(P::PORTAMENTO_ON, s > 0 ? 0.5f : 0.0f);
             if (s > 0)
                 set(P::PORTAMENTO, nearestInput([](float x) { return CPellixCourbes::ParamToPortamento(x); }, s * 1000.0, true));
             return true;
         }},
        {"bend", [this](const std::string& v) {
             // The value lies a quarter into its step: 2 semitones give 1.25 / 11, the same as the
             // basic value set above.
             const int n = std::atoi(v.c_str());
             if (n < 1 || n > 12 || std::to_string(n) != v)
                 return fail("a bend range of 1 to 12 semitones");
             set(P::PITCH_BEND_RANGE, (static_cast<float>(n - 1) + 0.25f) / 11.0f);
             return true;
         }},
        {"chorus", [this](const std::string& v) {
             // One number sets both the mix and the switch, so a mix of zero turns the effect off
             // altogether; delay works alike.
             double x = 0;
             if (!unit(v, 0, 1, x))
                 return false;
             set(P::DRY_WET_CHORUS, static_cast<float>(x));
             set(P::ON_CHORUS, x > 0 ? 1.0f : 0.0f);
             return true;
         }},
        {"chorusrate", raw(P::RATE_CHORUS)},
        {"chorusdepth", raw(P::DEPTH_CHORUS)},
        {"chorustype", [this](const std::string& v) {
             // The three types lie at 0, 0.5 and 1 on the parameter's range.
             if (v != "0" && v != "1" && v != "2")
                 return fail("chorus type 0, 1 or 2");
             set(P::CHORUS_TYPE, static_cast<float>(std::atoi(v.c_str())) / 2.0f);
             return true;
         }},
        {"delay", [this](const std::string& v) {
             double x = 0;
             if (!unit(v, 0, 1, x))
                 return false;
             set(P::DRY_WET_DELAY, static_cast<float>(x));
             set(P::ON_DELAY, x > 0 ? 1.0f : 0.0f);
             return true;
         }},
        {"delayl", curve(P::TIME_LEFT_DELAY, [](float x) { return CPellixCourbes::ParamToTimeDelay(0, x); }, 1.0, 10, 3000)},
        {"delayr", curve(P::TIME_RIGHT_DELAY, [](float x) { return CPellixCourbes::ParamToTimeDelay(0, x); }, 1.0, 10, 3000)},
        {"fb", [this](const std::string& v) {
             // Sets both sides. In key order fb comes before fbl and fbr, so a side that is given
             // on its own still overrides it.
             double x = 0;
             if (!unit(v, 0, 0.9, x))
                 return false;
             set(P::FEEDBACK_LEFT_DELAY, static_cast<float>(x));
             set(P::FEEDBACK_RIGHT_DELAY, static_cast<float>(x));
             return true;
         }},
        {"delaysync", [this](const std::string& v) {
             const std::size_t comma = v.find(',');
             const float left = divisionValue(v.substr(0, comma));
             // Without a comma the one division serves both sides: "1/2" sets left and right
             // alike, "1,1/2" sets them apart.
             const float right = divisionValue(comma == std::string::npos ? v : v.substr(comma + 1));
             if (left < 0.0f || right < 0.0f)
                 return fail("delay times in beats: n or 1/n, one or two of them (left,right)");
             set(P::SYNCHRO_DELAY, 1.0f);
             set(P::TIME_LEFT_DELAY, left);
             set(P::TIME_RIGHT_DELAY, right);
             return true;
         }},
        {"fbl", raw(P::FEEDBACK_LEFT_DELAY, 0, 0.9)},
        {"fbr", raw(P::FEEDBACK_RIGHT_DELAY, 0, 0.9)},
        {"att", [this](const std::string& v) { return shape(mAmpShape, 'a', v); }},
        {"dec", [this](const std::string& v) { return shape(mAmpShape, 'd', v); }},
        {"sus", [this](const std::string& v) { return shape(mAmpShape, 's', v); }},
        {"rel", [this](const std::string& v) { return shape(mAmpShape, 'r', v); }},
        {"fatt", [this](const std::string& v) { return shape(mFilterShape, 'a', v); }},
        {"fdec", [this](const std::string& v) { return shape(mFilterShape, 'd', v); }},
        {"fsus", [this](const std::string& v) { return shape(mFilterShape, 's', v); }},
        {"frel", [this](const std::string& v) { return shape(mFilterShape, 'r', v); }},
    };
    if (first)
    {
        std::map<std::string, Handler> more = {
            {"a", waves({{"saw", P::SAW_OSC1}, {"square", P::SQUARE_OSC1}})},
            {"pwa", raw(P::WIDTH_OSC1)},
            {"asemi", semitonesAnalog(P::COARSE_TUNE_OSC1)},
            {"sync", onOff(P::SYNCHRO_OSC1)},
            {"b", waves({{"saw", P::SAW_OSC2}, {"square", P::SQUARE_OSC2}, {"tri", P::TRIANGLE_OSC2}})},
            {"pwb", raw(P::WIDTH_OSC2)},
            {"bsemi", semitonesAnalog(P::COARSE_TUNE_OSC2)},
            {"bfine", cents(P::FINE_TUNE_OSC2)},
            {"blow", onOff(P::LOFREQ_OSC2)},
            {"bkeyb", onOff(P::KEYB_OSC2)},
            {"mixa", raw(P::MIXER_OSCA)},
            {"mixb", raw(P::MIXER_OSCB)},
            {"noise", raw(P::MIXER_NOISE)},
            {"cut", [this](const std::string& v) {
                 double hz = 0;
                 if (!unit(v, 8.3, 8400, hz))
                     return false;
                 // The cutoff moves in semitones above 8.3 Hz: 1000 Hz lies 82.95 of them up,
                 // rounds to 83 and is stored as 83.5 / 120, about 0.696.
                 const double steps = std::round(12.0 * std::log2(hz / 8.3));
                 set(P::CUTOFF_FILTER, static_cast<float>((steps + 0.5) / 120.0));
                 return true;
             }},
            {"reso", raw(P::RESONANCE_FILTER)},
            {"fenv", raw(P::AMOUNT_ENVELOPPE_FILTER)},
            {"fkey", raw(P::KEYB_FILTER)},
            {"lfo", waves({{"saw", P::SAW_LFO}, {"square", P::SQUARE_LFO}, {"tri", P::TRIANGLE_LFO}})},
            {"lforate", curve(P::SPEED_LFO, [](float x) { return CPellixCourbes::ParamToSpeedLfo(x); }, 1.0, 0.01, 30)},
            {"lfosync", division(P::SPEED_LFO, P::SYNCHRO_LFO)},
            {"wheel", [this](const std::string& v) {
                 static const std::map<std::string, std::vector<int>> kRoutes = {
                     {"pitch", {P::WHEEL_FREQ_A, P::WHEEL_FREQ_B}}, {"pitcha", {P::WHEEL_FREQ_A}},
                     {"pitchb", {P::WHEEL_FREQ_B}}, {"pw", {P::WHEEL_PW_A, P::WHEEL_PW_B}},
                     {"pwa", {P::WHEEL_PW_A}}, {"pwb", {P::WHEEL_PW_B}}, {"filter", {P::WHEEL_FILTRE}}};
                 // All routes are cleared first, so the list names exactly those that are on. The
                 // loop relies on the wheel parameters being numbered without a gap from the first
                 // to the last.
                 for (int p = P::WHEEL_FREQ_A; p <= P::WHEEL_FILTRE; ++p)
                     set(p, 0.0f);
                 for (const std::string& route : splitList(v, ','))
                 {
                     const auto r = kRoutes.find(route);
                     if (r == kRoutes.end())
                         return fail("unknown wheel route " + route);
                     for (const int p : r->second)
                         set(p, 1.0f);
                 }
                 return true;
             }},
            {"wheelnoise", raw(P::WHEEL_LFO_NOISE)},
            {"wheelpos", raw(P::MODULATION_WHEEL_CONTROL)},
            {"polyenv", raw(P::POLY_ENV_FILTER)},
            {"polyosc", raw(P::POLY_OSC_B)},
            {"polyto", [this](const std::string& v) {
                 static const std::map<std::string, int> kRoutes = {
                     {"freq", P::POLY_FREQ_A}, {"pw", P::POLY_PW_A}, {"filter", P::POLY_FILTRE}};
                 // Cleared first for the same reason as the wheel routes; here the parameters come
                 // from the table and need not be neighbours.
                 for (const auto& r : kRoutes)
                     set(r.second, 0.0f);
                 for (const std::string& route : splitList(v, ','))
                 {
                     const auto r = kRoutes.find(route);
                     if (r == kRoutes.end())
                         return fail("unknown poly-mod route " + route);
                     set(r->second, 1.0f);
                 }
                 return true;
             }},
        };
        // insert does not replace a name that is already there, so a setting added to one group
        // needs a name that no other group of the same mode uses.
        handlers.insert(more.begin(), more.end());
    }
    if (vector)
    {
        std::map<std::string, Handler> more = {
            {"w1", wave(P::WIDTH_OSC_TABLE1)}, {"w2", wave(P::WIDTH_OSC_TABLE2)},
            {"w3", wave(P::WIDTH_OSC_TABLE3)}, {"w4", wave(P::WIDTH_OSC_TABLE4)},
            {"s1", semitonesTable(P::COARSE_TUNE_OSC_TABLE1)}, {"s2", semitonesTable(P::COARSE_TUNE_OSC_TABLE2)},
            {"s3", semitonesTable(P::COARSE_TUNE_OSC_TABLE3)}, {"s4", semitonesTable(P::COARSE_TUNE_OSC_TABLE4)},
            {"d1", cents(P::FINE_TUNE_OSC_TABLE1)}, {"d2", cents(P::FINE_TUNE_OSC_TABLE2)},
            {"d3", cents(P::FINE_TUNE_OSC_TABLE3)}, {"d4", cents(P::FINE_TUNE_OSC_TABLE4)},
            {"x", raw(P::PAD_X)},
            {"y", raw(P::PAD_Y)},
            {"path", [this](const std::string& v) {
                 const std::vector<std::string> points = splitList(v, ',');
                 if (points.size() != 5)
                     return fail("a path of five points x:y");
                 // The x and y of a point are neighbours in the parameter numbering, hence the
                 // step of two. Points that were read before a bad one stay written, but apply
                 // fails then.
                 for (int i = 0; i < 5; ++i)
                 {
                     const std::vector<std::string> xy = splitList(points[static_cast<std::size_t>(i)], ':');
                     double x = 0, y = 0;
                     if (xy.size() != 2 || !number(xy[0], x) || !number(xy[1], y) || x < 0 || x > 1 || y < 0 || y > 1)
                         return fail("bad path point " + points[static_cast<std::size_t>(i)]);
                     set(P::MIXER_ENV_PX0 + 2 * i, static_cast<float>(x));
                     set(P::MIXER_ENV_PY0 + 2 * i, static_cast<float>(y));
                 }
                 set(P::MIXER_ENV_ON, 1.0f);
                 return true;
             }},
            {"ptime", [this](const std::string& v) {
                 const std::vector<std::string> times = splitList(v, ',');
                 // Five points leave four stretches between them, so one time fewer than in path.
                 if (times.size() != 4)
                     return fail("four path times t1,t2,t3,t4 in seconds");
                 for (int i = 0; i < 4; ++i)
                 {
                     double s = 0;
                     if (!number(times[static_cast<std::size_t>(i)], s) || s < 0 || s > 40)
                         return fail("bad path time " + times[static_cast<std::size_t>(i)]);
                     // Looked up in milliseconds, with 1 ms as the shortest target, so that a time
                     // of zero still has a ratio to compare.
                     const float x = nearestInput([](float t) { return CPellixCourbes::ParamToTimeEnvMixer(t); },
                                                  std::max(s * 1000.0, 1.0), true);
                     set(P::MIXER_ENV_T1 + i, x);
                     // The last time is kept in two parameters, which have to agree.
                     if (i == 3)
                         set(P::MIXER_ENV_T4A, x);
                 }
                 return true;
             }},
            {"ploop", raw(P::MIXER_ENV_LOOP_MODE, 0, 6)},
            {"prepeat", raw(P::MIXER_ENV_LOOP_REPEAT, 0, 7)},
            {"vcut", [this](const std::string& v) {
                 double hz = 0;
                 if (!unit(v, 15.38, 20000, hz))
                     return false;
                 // Each step raises the frequency by a factor of 1.084 from 15.38 Hz: 1000 Hz is
                 // 51.76 steps up, rounds to 52 and is stored as 0.525.
                 const double steps = std::round(std::log(hz / 15.38) / std::log(1.084));
                 set(P::VN_FILTER_CUT, static_cast<float>((steps + 0.5) / 100.0));
                 return true;
             }},
            {"vreso", raw(P::VN_FILTER_REZ)},
            {"vmode", choice(P::VN_FILTER_TYPE, {{"lp", 0}, {"hp", 1}, {"bp", 2}, {"notch", 3}}, "lp, hp, bp or notch")},
            {"venv", raw(P::VN_FILTER_AMOUNT)},
            {"vca", raw(P::VN_VCA_VOL)},
            {"spread", [this](const std::string& v) {
                 double x = 0;
                 if (!unit(v, 0, 1, x))
                     return false;
                 // Voices alternate left and right of the centre, widening by voice.
                 for (int voice = 0; voice < 32; ++voice)
                 {
                     const double side = voice % 2 == 0 ? 1.0 : -1.0;
                     // Pairs of voices reach further out, then start over after eight voices. At
                     // full spread voices 0 and 1 sit at 0.75 and 0.25, voices 6 and 7 at 1 and 0;
                     // at zero spread all sit at 0.5.
                     const double reach = 0.5 * x * (0.5 + 0.5 * ((voice / 2) % 4) / 3.0);
                     set(P::VN_VCA_PAN1 + voice, static_cast<float>(0.5 + side * reach));
                 }
                 return true;
             }},
            {"aenv", [this](const std::string& v) {
                 // Noted before the text is read, which is harmless: if the envelope is bad, apply
                 // fails before it looks at the flag.
                 mExplicitAmp4 = true;
                 return envelope4(P::NIVEAU_POINT0_ENV2, v, false);
             }},
            {"fenv4", [this](const std::string& v) {
                 mExplicitFilter4 = true;
                 return envelope4(P::NIVEAU_POINT0_ENV1, v, true);
             }},
            {"aloop", raw(P::VN_ENV2_LOOP_MODE, 0, 6)},
            {"arepeat", raw(P::VN_ENV2_LOOP_REPEAT, 0, 7)},
            {"floop", raw(P::VN_ENV1_LOOP_MODE, 0, 6)},
            {"frepeat", raw(P::VN_ENV1_LOOP_REPEAT, 0, 7)},
            {"at", [this](const std::string& v) { return matrixLine(2, v, true); }},
            {"vel", [this](const std::string& v) { return matrixLine(3, v, true); }},
            {"key", [this](const std::string& v) { return matrixLine(4, v, true); }},
            {"env1", [this](const std::string& v) { return matrixLine(5, v, true); }},
            {"env2", [this](const std::string& v) { return matrixLine(6, v, false); }},
            {"mw", [this](const std::string& v) { return matrixLine(7, v, false); }},
        };
        for (int lfo = 0; lfo < 2; ++lfo)
        {
            // The setting names are one ahead of the engine's parameters: lfo2 drives VN_LFO1 and
            // lfo3 drives VN_LFO2.
            const std::string name = lfo == 0 ? "lfo2" : "lfo3";
            const int rate = lfo == 0 ? P::VN_LFO1_RATE : P::VN_LFO2_RATE;
            const int wave = lfo == 0 ? P::VN_LFO1_WAVE : P::VN_LFO2_WAVE;
            const int sync = lfo == 0 ? P::VN_LFO1_SYNC : P::VN_LFO2_SYNC;
            more[name] = choice(wave, {{"tri", 0}, {"square", 1}, {"saw", 2}, {"rsaw", 3}, {"random", 4}},
                                "tri, square, saw, rsaw or random");
            more[name + "rate"] = curve(rate, [](float x) { return CPellixCourbes::ParamToSpeedLfo(x); }, 1.0, 0.01, 30);
            more[name + "amt"] = raw(P::MATRIX_AMOUNT1 + lfo);
            more[name + "sync"] = division(rate, sync);
            // Unlike the other matrix lines, the amount has a setting of its own, so the text here
            // is a bare list of destinations.
            more[name + "to"] = [this, lfo](const std::string& v) {
                const int mask = destinationMask(v);
                if (mask < 0)
                    return false;
                set(P::MATRIX_LINE_1 + lfo, static_cast<float>(mask));
                return true;
            };
        }
        handlers.insert(more.begin(), more.end());
    }
    if (mMode == 2)
    {
        // Makes the handler for one sound source, stored as 2 for none, 1 for the oscillator and 0
        // for the wave table. The last two sources have no oscillator and pass a null name. The
        // names are held as bare pointers, so they have to be literals.
        auto source = [this](int parameter, const char* own, const char* table) {
            return [this, parameter, own, table](const std::string& v) {
                if (v == "none")
                    set(parameter, 2.0f);
                else if (own != nullptr && v == own)
                    set(parameter, 1.0f);
                else if (v == table)
                    set(parameter, 0.0f);
                else
                    return fail(std::string("a source ") + (own != nullptr ? own : "") + " " + table + " or none");
                return true;
            };
        };
        std::map<std::string, Handler> more = {
            {"srca", source(P::SOURCE_AUDIO1, "osca", "wt1")},
            {"srcb", source(P::SOURCE_AUDIO2, "oscb", "wt2")},
            {"srcc", source(P::SOURCE_AUDIO3, nullptr, "wt3")},
            {"srcd", source(P::SOURCE_AUDIO4, nullptr, "wt4")},
            {"mixf1", onOff(P::PAD_MIXE_FILTRE_HALCYN)},
            {"mixf2", onOff(P::PAD_MIXE_FILTRE_VN)},
            {"noisef1", onOff(P::NOISE_ON_FILTER_HALCYN)},
            {"noisef2", onOff(P::NOISE_ON_FILTER_VN)},
            {"f2f1", onOff(P::FILTRE_VN_FILTRE_HALCYN)},
            {"lfo1", [this](const std::string& v) { return matrixLine(8, v, false); }},
            {"fenv2", [this](const std::string& v) { return matrixLine(9, v, true); }},
            {"aenv1", [this](const std::string& v) { return matrixLine(10, v, true); }},
        };
        handlers.insert(more.begin(), more.end());
    }

    for (const auto& [key, value] : settings)
    {
        // Knobs and associations are read by makeProgram after this has succeeded, and the level
        // reaches makeProgram as an argument.
        if (key.compare(0, 5, "knob.") == 0 || key.compare(0, 6, "assoc.") == 0 || key == "level")
            continue;
        const auto handler = handlers.find(key);
        if (handler == handlers.end())
        {
            error = "unknown setting " + key + " for this instrument and mode";
            return false;
        }
        if (!handler->second(value))
        {
            // The handler has left its reason, so the message reads, for instance, "legato=yes: on
            // or off".
            error = key + "=" + value + ": " + mReason;
            return false;
        }
    }
    // The shapes are written even if the design names none of their parts, so the envelopes always
    // have defined values. The hybrid mode gets them in both forms, as it runs both kinds of
    // envelope.
    if (mMode == 0 || mMode == 2)
    {
        adsrOnAdsr(0);
        adsrOnAdsr(1);
    }
    if (mMode >= 1)
    {
        if (!mExplicitAmp4)
            adsrOn4(1);
        if (!mExplicitFilter4)
            adsrOn4(0);
    }
    return true;
}

// ---------------------------------------------------------------------------

const standin::SInstrumentTable& standInTable(int instrument)
{
    // The number has to be one that has a table; callers ask isBuiltIn first and do not come here
    // for the built-in instruments.
    return *standin::instrumentTable(instrument);
}

// The position plus one is the performance type 1..5, the same numbering as in
// SFactoryPreset::perf.
const char* kPerfKeys[5] = {"bend", "mode", "voices", "step", "sync"};

// What every stand-in preset sets when the design does not say: the whole
// performance state, so that a selection leaves nothing of the one before.
const char* kPerfDefaults[5] = {"2", "poly", "8", "T/4", "0"};

// Checks each setting against the instrument's table and writes the accepted ones as text, first
// the parameters in name order, then the performance values in type order. The same design thus
// gives the same list each time.
bool standInProgram(const SDesign& design, float level, SProgram& program, std::string& error)
{
    const standin::SInstrumentTable& table = standInTable(design.instrument);
    std::map<std::string, std::string> values;
    std::string perf[5];
    // A type with no capability gets no default and is left out of the list in the end.
    for (int type = 1; type <= 5; ++type)
        if (table.performance.capability[type - 1] != 0)
            perf[type - 1] = kPerfDefaults[type - 1];
    if (design.instrument == 1)
        perf[0] = "2"; // the digital instrument offers linear bend too; a range plays as the others
    for (const auto& setting : design.settings)
    {
        const std::string& key = setting.first;
        const std::string& value = setting.second;
        if (key.compare(0, 5, "knob.") == 0 || key.compare(0, 6, "assoc.") == 0)
            continue;
        const char* const* perfKey = std::find_if(std::begin(kPerfKeys), std::end(kPerfKeys),
                                                  [&](const char* k) { return key == k; });
        if (perfKey != std::end(kPerfKeys))
        {
            const int type = static_cast<int>(perfKey - kPerfKeys) + 1;
            const std::uint32_t capability = table.performance.capability[type - 1];
            // The last type is a plain switch, so 0 and 1 are checked here; for the others a
            // negative position means that the instrument does not offer the value.
            const bool offered = type == 5 ? capability != 0 && (value == "0" || value == "1")
                                           : standin::performancePosition(type, capability, value) >= 0;
            if (!offered)
            {
                error = key + "=" + value + ": not offered by " + table.name;
                return false;
            }
            perf[type - 1] = value;
            continue;
        }
        if (key == "uid")
        {
            error = "uids are given by the generator";
            return false;
        }
        const bool known = std::any_of(table.params, table.params + table.numParams,
                                       [&](const standin::SParamInfo& p) { return key == p.name; });
        double x = 0;
        if (!known)
        {
            error = "unknown setting " + key + " for " + table.name;
            return false;
        }
        if (!number(value, x))
        {
            error = key + "=" + value + ": not a number";
            return false;
        }
        // The number was parsed only to check it; the text is kept as the design has it, so no
        // digits change on the way.
        values[key] = value;
    }
    const int levelIndex = levelParameter(design.instrument);
    // A level of zero or more replaces what the design sets for that parameter; a negative one
    // means none was given. Four decimals are kept, so 0.63217 is written as 0.6322, and
    // levelValue reads that text back.
    for (int p = 0; p < table.numParams; ++p)
        if (table.params[p].index == levelIndex && level >= 0.0f)
        {
            char text[32];
            std::snprintf(text, sizeof text, "%.4f", static_cast<double>(level));
            values[table.params[p].name] = text;
        }
    program.standInSettings.clear();
    for (const auto& [key, value] : values)
        program.standInSettings.push_back(key + "=" + value);
    for (int type = 1; type <= 5; ++type)
        if (!perf[type - 1].empty())
            program.standInSettings.push_back(std::string(kPerfKeys[type - 1]) + "=" + perf[type - 1]);
    return true;
}

// Associations that give the macros of each instrument a meaning (the player's
// default mapping leaves some on nothing, or on the level).
const std::map<int, std::map<int, int>> kAssociations = {
    {0, {{5, 20}, {6, 21}, {7, 22}, {8, 28}}},                     // osc mix, detune, pulse width, filter env
    {1, {{6, 48}, {7, 50}, {8, 507}}},                             // wave 2, wave mix, filter env
    {2, {{5, 10}, {6, 11}, {7, 12}, {8, 42}}},                     // pulse/saw mix, ensemble, width, filter env
    {3, {{4, 83}, {5, 10}, {6, 11}, {7, 12}, {8, 110}}},           // rotor depth, registration, octave, percussion, vibrato
    // The vector instrument's envelope knobs move its amplifier envelope's times
    // and sustain level.
    {4, {{4, P::MATRIX_AMOUNT1}, {5, P::PAD_X}, {6, P::PAD_Y}, {7, P::VN_FILTER_AMOUNT}, {8, P::VOICE_DETUNE},
         {11, P::TEMPS_POINT1_ENV2}, {12, P::TEMPS_POINT2_ENV2}, {13, P::NIVEAU_POINT2_ENV2}, {14, P::TEMPS_POINT4_ENV2}}},
    {5, {{5, P::AMOUNT_ENVELOPPE_FILTER}, {6, P::FINE_TUNE_OSC2}, {7, P::WIDTH_OSC1}, {8, P::PORTAMENTO}}},
    {6, {}},
};

// The key has to match exactly, capitals included: "Cutoff" gives 1, "cutoff" gives -1.
int macroOf(const std::string& key)
{
    for (int m = 0; m < kNumMacros; ++m)
        if (key == kMacroKeys[m])
            return m;
    return -1;
}

} // namespace

// Tells which of the two forms a program has, and so which way each function below takes.
bool isBuiltIn(int instrument)
{
    return instrument == kVantor || instrument == kPellix;
}

// The number 0..95 of a wave given by name or as a plain number, or -1 for anything else.
int waveNumber(const std::string& name)
{
    static const std::map<std::string, int> kWaves = [] {
        // Together the names cover 0 to 95 without a gap, each group starting where the one before
        // ends. A longer group would run into the numbers of the next.
        std::map<std::string, int> w = {{"cos", 0}, {"saw", 1}, {"square", 2}, {"silence", 94}, {"noise", 95}};
        // The figure in a name comes from the list, its number from the position there: "saw24" is
        // the eighth and gets 3 + 7 = 10.
        const int saws[] = {2, 3, 4, 6, 8, 12, 16, 24};
        for (int i = 0; i < 8; ++i)
            w["saw" + std::to_string(saws[i])] = 3 + i;
        const int squares[] = {3, 5, 7, 9, 13, 17, 25, 33};
        for (int i = 0; i < 8; ++i)
            w["sq" + std::to_string(squares[i])] = 11 + i;
        const int triangles[] = {3, 7, 15, 31};
        for (int i = 0; i < 4; ++i)
            w["tri" + std::to_string(triangles[i])] = 19 + i;
        for (int i = 0; i < 4; ++i)
            w["mellow" + std::to_string(i + 1)] = 23 + i;
        for (int i = 0; i < 8; ++i)
            w["organ" + std::to_string(i + 1)] = 27 + i;
        const char* vowels[] = {"a", "e", "i", "o", "u"};
        for (int i = 0; i < 5; ++i)
        {
            // The low vowels take 35 to 39 and the high ones 40 to 44, so "vowel-i-high" is 42.
            w[std::string("vowel-") + vowels[i] + "-low"] = 35 + i;
            w[std::string("vowel-") + vowels[i] + "-high"] = 40 + i;
        }
        w["vowel-ae"] = 45;
        w["vowel-er"] = 46;
        const int pulses[] = {40, 33, 25, 20, 16, 12, 10, 8, 6, 3};
        for (int i = 0; i < 10; ++i)
            w["pulse" + std::to_string(pulses[i])] = 47 + i;
        for (int i = 0; i < 10; ++i)
            w["pm" + std::to_string(i + 1)] = 57 + i;
        for (int i = 0; i < 8; ++i)
            w["sync" + std::to_string(i + 1)] = 67 + i;
        for (int i = 0; i < 6; ++i)
            w["sweep" + std::to_string(i + 1)] = 75 + i;
        for (int i = 0; i < 6; ++i)
            w["fold" + std::to_string(i + 1)] = 81 + i;
        const int steps[] = {3, 5, 8, 16};
        for (int i = 0; i < 4; ++i)
            w["step" + std::to_string(steps[i])] = 87 + i;
        for (int i = 0; i < 3; ++i)
            w["rand" + std::to_string(i + 1)] = 91 + i;
        return w;
    }();
    if (const auto w = kWaves.find(name); w != kWaves.end())
        return w->second;
    double n = 0;
    // Whole numbers within the table count as themselves: "17" is wave 17, while "17.5" and "96"
    // are refused.
    if (number(name, n) && n >= 0 && n <= 95 && n == std::floor(n))
        return static_cast<int>(n);
    return -1;
}

int levelParameter(int instrument)
{
    if (isBuiltIn(instrument))
        return P::VOLUME_GENERAL;
    const standin::SInstrumentTable& table = standInTable(instrument);
    for (int p = 0; p < table.numParams; ++p)
        if (table.params[p].role == standin::ERole::kLevel)
            return table.params[p].index;
    return -1;
}

float levelValue(const SProgram& program)
{
    if (program.builtIn)
        return program.record.GetParameter(P::VOLUME_GENERAL);
    const standin::SInstrumentTable& table = standInTable(program.instrument);
    const int index = levelParameter(program.instrument);
    const char* name = "";
    float fallback = 0.7f;
    for (int p = 0; p < table.numParams; ++p)
        if (table.params[p].index == index)
        {
            name = table.params[p].name;
            fallback = table.params[p].defaultValue;
        }
    // The equals sign belongs to the prefix, so a parameter whose name merely begins with this one
    // is not taken for it.
    const std::string prefix = std::string(name) + "=";
    for (const std::string& setting : program.standInSettings)
        if (setting.compare(0, prefix.size(), prefix) == 0)
            return static_cast<float>(std::atof(setting.c_str() + prefix.size()));
    return fallback;
}

double gainOfLevel(int instrument, float level)
{
    if (isBuiltIn(instrument))
        return CPellixCourbes::ParamToVolGen(level);
    const float x = std::clamp(level, 0.0f, 1.0f);
    return 2.0 * x * x * standInTable(instrument).character.outputGain;
}

float levelForGain(int instrument, double gain)
{
    if (isBuiltIn(instrument))
        return std::clamp(nearestInput([](float x) { return CPellixCourbes::ParamToVolGen(x); }, gain, true), 0.0f, 1.0f);
    const double x = std::sqrt(std::max(gain, 0.0) / (2.0 * standInTable(instrument).character.outputGain));
    return static_cast<float>(std::clamp(x, 0.0, 1.0));
}

bool makeProgram(const SDesign& design, float level, SProgram& program, std::string& error)
{
    // Starts from an empty program, so nothing of an earlier one is left when a program is remade.
    // On failure it stays partly filled.
    program = SProgram{};
    program.instrument = design.instrument;
    program.builtIn = isBuiltIn(design.instrument);
    if (program.builtIn)
    {
        // The order matters: the record's defaults, then the design's settings, then the level on
        // top. A negative level keeps the one that is already there.
        program.record.PellixDefaut();
        CBuiltIn builtIn(design.instrument, program.record);
        if (!builtIn.apply(design.settings, error))
            return false;
        if (level >= 0.0f)
            program.record.SetFloat(PellixOffset::VOLUME_GENERAL, level);
    }
    else if (!standInProgram(design, level, program, error))
    {
        return false;
    }

    // A copy, so that the assoc. settings below change this program alone. at() throws for an
    // instrument the table does not list, so a new instrument needs an entry, even an empty one.
    program.associations = kAssociations.at(design.instrument);
    for (const auto& [key, value] : design.settings)
    {
        const bool assoc = key.compare(0, 6, "assoc.") == 0;
        if (!assoc && key.compare(0, 5, "knob.") != 0)
            continue;
        // Cuts the prefix off, six characters for "assoc." and five for "knob.": "assoc.Cutoff"
        // leaves "Cutoff", macro 1.
        const int macro = macroOf(key.substr(assoc ? 6 : 5));
        double x = 0;
        if (macro < 0 || !number(value, x))
        {
            error = key + "=" + value + ": not a macro and a number";
            return false;
        }
        if (assoc)
        {
            const int count = program.builtIn ? kBuiltInVisible : standInTable(design.instrument).numParameters;
            // A whole number from -1 up to the last parameter the engine has; the upper limit is
            // the count itself, which is already one too many.
            if (x != std::floor(x) || x < -1 || x >= count)
            {
                error = key + "=" + value + ": no such engine parameter";
                return false;
            }
            // Replaces the instrument's usual association of this macro, or adds one where the
            // table has none.
            program.associations[macro] = static_cast<int>(x);
        }
        else
        {
            if (x < 0 || x > 1)
            {
                error = key + "=" + value + ": a stored value lies in 0..1";
                return false;
            }
            // Macros that no knob. setting names are not touched here and stay as the empty
            // program has them.
            program.knobs[macro] = static_cast<float>(x);
        }
    }
    return true;
}

} // namespace factory
