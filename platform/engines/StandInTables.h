// The per-instrument tables of the stand-in engines: which engine parameter index
// plays which role, the sound's character (sources, filter, envelopes, effects), the
// performance choices and the built-in programs, which the engine plays when its
// store (StandInStore.h) is not installed. One engine source is built once
// per instrument and selects its table by instrument id.
#pragma once

#include <cstdint>

namespace standin {

// What an engine parameter does. Every parameter a table lists has one role; the
// indexes a table does not list exist but do nothing.
enum class ERole : std::uint8_t
{
    kLevel,
    kTune,
    kCutoff,
    kResonance,
    kFilterEnvAmount,
    kKeyTrack,
    kAttack,
    kDecay,
    kSustain,
    kRelease,
    kFilterAttack,
    kFilterDecay,
    kFilterSustain,
    kFilterRelease,
    kOscMix,
    kDetune,
    kWaveA,       // pulse width (analog), wave position (wave table) or registration (organ)
    kWaveB,
    kNoise,
    kPercussion,
    kLfoRate,
    kLfoAmount,
    kLfoCombined, // one knob for LFO speed and depth together
    kChorus,
    kDelay,
    kSpread,      // unison detune and stereo spread
    kGlide,
    kVelocity,
    kSeqDepth,    // depth of the step sequencer on the cutoff
    kVectorX,
    kVectorY,
    kVectorTime,
    kEnvLoop,     // loop mode of the four-point filter envelope
    kModWheel,
    kPitchWheel,
    kMwDepth,     // vibrato depth at full modulation wheel
    kAtDepth,     // cutoff rise at full aftertouch
    kSwitchKeyFollow,
    kSwitchVelocity,
    kSwitchModWheel,
    kSwitchPitchBend,
    kCount
};

constexpr int kNumRoles = static_cast<int>(ERole::kCount);

struct SParamInfo
{
    int index;
    ERole role;
    const char* name;     // short name
    const char* longName;
    float defaultValue;
};

// Where the voice's sound comes from.
enum class ESource : std::uint8_t
{
    kAnalog, // two analog oscillators (wave mixes of saw, pulse, triangle)
    kTable,  // two wave-table oscillators
    kOrgan,  // a wave-table registration and an analog octave drawbar
    kVector, // four wave-table oscillators through the vector mixer
};

enum class ELfoWave : std::uint8_t
{
    kSine,
    kTriangle,
    kSquare,
    kRandom,
};

struct SCharacter
{
    ESource source;
    int oscModel;          // analog oscillator model (11 plain, 15 with level table)
    int wavesA[3];         // analog oscillator A: saw, pulse, triangle selected
    int wavesB[3];         // analog oscillator B (organ: its sub oscillator)
    float octaveB;         // pitch of source B against A, in octaves
    int waveRangeA[2];     // wave-table waves the kWaveA role sweeps (lowest, highest)
    int waveRangeB[2];
    int waveListA[8];      // when waveCountA > 0: the waves kWaveA chooses from instead
    int waveCountA;
    int vectorWaves[4];    // waves of the four vector oscillators A..D
    int filterMode;        // 0 ladder low-pass, 1 high-pass, 2 band-pass, 3 band-reject
    int filterType;        // ladder voicing, 4 or 5
    bool ampFourPoint;     // amplifier envelope: four-point (organ) instead of ADSR
    bool filterFourPoint;  // filter envelope: looping four-point instead of ADSR
    bool filterEnvelope;   // whether the filter has an envelope at all
    int adsrType;          // ADSR voicing (0 or 4)
    ELfoWave lfoWave;
    float lfoToPitch;      // semitones at full LFO amount
    float lfoToCutoff;     // semitones at full LFO amount
    float lfoToWidth;      // pulse width or wave position at full LFO amount
    float lfoToVector;     // vector position at full LFO amount
    float detuneCents;     // source B detune at full kDetune
    float noiseBase;       // noise always mixed in (breath), before kNoise
    float chorusMs;        // chorus centre delay
    float chorusRate;      // chorus sweep rate, Hz; 0 follows the LFO (a rotor)
    float delayMs;         // echo time
    float tuneCentre;      // engine tune value that plays in tune
    float tuneSpan;        // semitones per unit of engine tune
    float outputGain;
};

// Performance choices of an instrument: the capability words of types 1 to 4 (the
// words the player's slot offers) and the values chosen when nothing else is set.
struct SPerformance
{
    std::uint32_t capability[5]; // types 1..5
    int defaultValue[5];         // types 1..5
    int fixedVoices;             // voices when type 3 offers no choice
};

struct SPresetValue
{
    ERole role;
    float value;
};

struct SPreset
{
    const char* name;
    const char* uid;          // "U_" and a millisecond count; empty when the instrument has none
    int bank;
    int subBank;
    const SPresetValue* values; // changes from the table defaults
    int numValues;
    int polyMode;             // performance value of type 2 the preset sets, or -1
};

struct SBank
{
    const char* name;
    bool factory;
    const char* const* subBanks;
    int numSubBanks;
};

struct SInstrumentTable
{
    int id;
    const char* name;
    const char* folder; // the store's folder in the product folder
    int numParameters;
    const SParamInfo* params;
    int numParams;
    SCharacter character;
    SPerformance performance;
    const SBank* banks;
    int numBanks;
    const SPreset* presets;
    int numPresets;
};

// The table of instrument `id` (0, 1, 2, 3 or 6), or null.
const SInstrumentTable* instrumentTable(int id);

} // namespace standin
