/*
 * Wraps one engine object and translates the player's requests into engine calls and parameter
 * values. The wrapper can outlive its engine, because dispatch deletes it on effClose; the
 * forwarding methods therefore test the pointer and otherwise do nothing or give zero, false or an
 * empty name. Performance settings are not stored here but worked out from engine parameters
 * through getParameter and setParameter. The two adaptation methods use the same pair to inspect
 * the current program before they change it.
 */
#include "engine/pellixLib.h"

#include "engine/Pellix.h"
#include "engine/PellixCatalogue.h"

#include <cmath>

namespace
{

constexpr int kNameBuffer = 256;  // the caller's name buffers

// Pitch-bend ranges 1..12: positions 0..11.
constexpr int kDernierePortee = 11;
// Voice counts 1..8, 16, 32: positions 0..9.
constexpr int kDerniereVoix = 9;

// Truncation toward zero into [low, high]; a NaN gives `low`.
int TronqueDans(float x, int low, int high)
{
    // Written as a negated test because every comparison with a NaN is false. Both limits are
    // checked before the cast, since converting a float outside the range of int is undefined.
    if (!(x >= static_cast<float>(low)))
        return low;
    if (x >= static_cast<float>(high))
        return high;
    return static_cast<int>(x);
}

int Borne(int x, int low, int high)
{
    return x < low ? low : (x > high ? high : x);
}

}  // namespace

// Before C++17 a static constexpr array that is indexed at run time also needs this definition
// outside the class, or linking can fail.
constexpr int pellixLib::kVoiceCounts[10];

pellixLib::pellixLib(audioMasterCallback hostCallback, PluginSpecific* identity)
    : mEngine(new Pellix(hostCallback, identity))
{
}

pellixLib::~pellixLib()
{
    // After effClose the pointer is null and this does nothing, so the engine is not freed twice.
    delete mEngine;
}

// --- Forwarding ---

long pellixLib::dispatch(long opcode, long index, long value, void* ptr, float opt)
{
    if (mEngine == nullptr)
        return 0;
    const long result = static_cast<long>(mEngine->dispatcher(static_cast<std::int32_t>(opcode),
                                                              static_cast<std::int32_t>(index),
                                                              static_cast<std::intptr_t>(value), ptr, opt));
    // The engine handles effClose itself first, and its result is already saved when the object
    // goes. Clearing the pointer sends later calls down the null branches.
    if (opcode == effClose)
    {
        delete mEngine;
        mEngine = nullptr;
    }
    return result;
}

void pellixLib::process(float** inputs, float** outputs, long frames)
{
    // Once the engine is closed the output buffers are left as they were, not filled with silence.
    if (mEngine != nullptr)
        mEngine->processReplacing(inputs, outputs, static_cast<std::int32_t>(frames));
}

void pellixLib::setSampleRate(float rate)
{
    if (mEngine != nullptr)
        mEngine->setSampleRate(rate);
}

void pellixLib::setParameter(int index, float value)
{
    if (mEngine != nullptr)
        mEngine->setParameter(index, value);
}

float pellixLib::getParameter(int index)
{
    return mEngine != nullptr ? mEngine->getParameter(index) : 0.0f;
}

int pellixLib::getNumParameters()
{
    return kNumParameters;
}

void pellixLib::getParameterName(int index, char* name)
{
    // Terminated first, so the caller has a valid empty string even when no engine is left to fill
    // it.
    name[0] = '\0';
    if (mEngine != nullptr)
        mEngine->getParameterName(index, name);
}

void pellixLib::getParameterLongName(int index, char* name)
{
    CPellixProgram::CopieTexte(name, mEngine != nullptr ? mEngine->ParamName(index) : "", kNameBuffer);
}

bool pellixLib::isBankFactory(int bank)
{
    // A bank counts as factory when the engine refuses writing to it; with no engine the answer is
    // false.
    return mEngine != nullptr && !mEngine->IsBankWritable(bank);
}

int pellixLib::getNbBank()
{
    if (mEngine == nullptr)
        return 0;
    // Takes one off the engine's count for the All bank: 5 gives 4, and a count of 0 is held at 0
    // instead of becoming -1.
    const int count = mEngine->GetNbrFichiers() - 1;
    return count < 0 ? 0 : count;
}

int pellixLib::getNbSubbank(int bank)
{
    return mEngine != nullptr ? mEngine->GetNbrBanque(bank) : 0;
}

int pellixLib::getNbPreset(int bank, int subBank)
{
    return mEngine != nullptr ? mEngine->GetNbrInstrument(bank, subBank) : 0;
}

void pellixLib::getBankName(char* name, int bank)
{
    name[0] = '\0';
    if (mEngine != nullptr)
        mEngine->GetNomFichier(name, bank);
}

void pellixLib::getSubbankName(char* name, int bank, int subBank)
{
    name[0] = '\0';
    // The engine expects the sub-bank before the bank, the reverse of this method's own order.
    if (mEngine != nullptr)
        mEngine->GetNomBanque(name, subBank, bank);
}

void pellixLib::getPresetName(char* name, int bank, int subBank, int preset)
{
    name[0] = '\0';
    // Here the preset comes first, followed by bank and sub-bank; all three are plain ints, so the
    // compiler would not notice a swap.
    if (mEngine != nullptr)
        mEngine->GetNomInstrument(name, preset, bank, subBank);
}

// --- Presets ---

void pellixLib::setPreset(int bank, int subBank, int preset)
{
    if (mEngine == nullptr)
        return;
    // The load has to come before the test below, so that the test sees the play mode in force
    // after it.
    mEngine->SetIndicePreset(bank, subBank, preset, true);
    if (getParameter(PellixParam::MODE_JEUX) == 0.0f)
        setParameter(PellixParam::MODE_JEUX, 1.0f);
}

void pellixLib::getPolyphony(int& voices, bool& unison)
{
    // The parameter holds a position in kVoiceCounts, not a number of voices: 8 means 16 voices,
    // and 12 is held at position 9, which means 32.
    const int position = TronqueDans(getParameter(PellixParam::NBR_VOICES), 0, kDerniereVoix);
    voices = kVoiceCounts[position];
    unison = getParameter(PellixParam::UNISSON) > 0.5f;
}

// --- Performance settings ---

int pellixLib::getPerfParCapability(int type)
{
    switch (type)
    {
    case perfparam::kPitchBendRange:
        return 0xC01;  // ranges 1 to 12, no linear choice
    case perfparam::kPolyMode:
        return 6;  // unison, poly
    case perfparam::kTempoSync:
        return -1;
    default:
        return 0;
    }
}

int pellixLib::getPerfParValue(int type)
{
    switch (type)
    {
    case perfparam::kPitchBendRange:
        // The stored 0..1 value is scaled to a position: 0.5 gives 5.5, hence position 5, which
        // stands for a range of 6.
        return TronqueDans(11.0f * getParameter(PellixParam::PITCH_BEND_RANGE), 0, kDernierePortee);
    case perfparam::kPolyMode:
        return getParameter(PellixParam::UNISSON) > 0.5f ? 0 : 1;
    case perfparam::kPolyphony:
        return TronqueDans(getParameter(PellixParam::NBR_VOICES), 0, kDerniereVoix);
    case perfparam::kTempoSync:
        // Only the delay switch is consulted, although setPerfParValue writes the two LFO switches
        // as well.
        return getParameter(PellixParam::SYNCHRO_DELAY) >= 0.5f ? -1 : 0;
    default:
        return 0;
    }
}

void pellixLib::setPerfParValue(int type, int value)
{
    switch (type)
    {
    case perfparam::kPitchBendRange:
    {
        // The extra quarter step keeps rounding from dropping the value to the position below when
        // getPerfParValue truncates it. Position 5 is stored as 5.25 / 11, about 0.477, and reads
        // back as 5.25, then 5. Position 11 would exceed 1 and is capped there, which still reads
        // back as 11.
        const float range = (static_cast<float>(Borne(value, 0, kDernierePortee)) + 0.25f) / 11.0f;
        setParameter(PellixParam::PITCH_BEND_RANGE, range > 1.0f ? 1.0f : range);
        break;
    }
    case perfparam::kPolyMode:
        setParameter(PellixParam::UNISSON, value == 0 ? 1.0f : 0.0f);
        break;
    case perfparam::kPolyphony:
        // Stored as the position itself, without the scaling used for the bend range.
        setParameter(PellixParam::NBR_VOICES, static_cast<float>(Borne(value, 0, kDerniereVoix)));
        break;
    case perfparam::kTempoSync:
    {
        // Any non-zero value means on, including the -1 that getPerfParValue returns for this
        // type.
        const float on = value != 0 ? 1.0f : 0.0f;
        setParameter(PellixParam::SYNCHRO_DELAY, on);
        setParameter(PellixParam::VN_LFO1_SYNC, on);
        setParameter(PellixParam::VN_LFO2_SYNC, on);
        break;
    }
    default:
        break;
    }
}

// --- Program adaptation ---

int pellixLib::adaptCurrentProgramMW()
{
    // This mode is adapted through matrix lines, the other through the wheel switches further
    // down.
    if (getParameter(PellixParam::SYNTH_MODE) >= 0.5f)
    {
        if (getParameter(PellixParam::MATRIX_LINE_8) != 0.0f)
            return kAdaptAlreadyResponds;
        if (getParameter(PellixParam::MATRIX_LINE_2) != 0.0f)
            return kAdaptImpossible;
        setParameter(PellixParam::MATRIX_LINE_8, 2048.0f);
        setParameter(PellixParam::MATRIX_LINE_2, 15.0f);
        setParameter(PellixParam::MATRIX_AMOUNT2, 0.0f);
        setParameter(PellixParam::MATRIX_AMOUNT8, 0.2f);
        setParameter(PellixParam::VN_LFO2_RATE, 0.7f);
        // Sync is switched off so that the rate set just before is read as a free speed and not as
        // a tempo division.
        setParameter(PellixParam::VN_LFO2_SYNC, 0.0f);
        setParameter(PellixParam::VN_LFO2_WAVE, 0.0f);
        return kAdaptDone;
    }

    // One active wheel switch among the five is enough to leave the program alone.
    for (const int wheel : {PellixParam::WHEEL_FREQ_A, PellixParam::WHEEL_FREQ_B, PellixParam::WHEEL_PW_A,
                            PellixParam::WHEEL_PW_B, PellixParam::WHEEL_FILTRE})
        if (getParameter(wheel) >= 0.5f)
            return kAdaptAlreadyResponds;
    // Both frequency switches are turned on together, and the LFO is then reduced to the triangle
    // alone, running free of the tempo.
    setParameter(PellixParam::WHEEL_FREQ_A, 1.0f);
    setParameter(PellixParam::WHEEL_FREQ_B, 1.0f);
    setParameter(PellixParam::WHEEL_LFO_NOISE, 0.0f);
    setParameter(PellixParam::SPEED_LFO, 0.71874237060546875f);
    setParameter(PellixParam::SYNCHRO_LFO, 0.0f);
    setParameter(PellixParam::SAW_LFO, 0.0f);
    setParameter(PellixParam::SQUARE_LFO, 0.0f);
    setParameter(PellixParam::TRIANGLE_LFO, 1.0f);
    return kAdaptDone;
}

int pellixLib::adaptCurrentProgramAT()
{
    // Aftertouch is routed through a matrix line only, so the mode without the matrix has no
    // fallback here.
    if (getParameter(PellixParam::SYNTH_MODE) < 0.5f)
        return kAdaptImpossible;
    if (getParameter(PellixParam::MATRIX_LINE_3) != 0.0f)
        return kAdaptAlreadyResponds;
    setParameter(PellixParam::MATRIX_LINE_3, 64.0f);
    setParameter(PellixParam::MATRIX_AMOUNT3, 0.75f);
    return kAdaptDone;
}
