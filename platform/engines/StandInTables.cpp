/*
 * Holds the fixed data that turns one engine into several instruments: parameters, preset values,
 * banks and voice settings, all constant and built at compile time. Each instrument has a block of
 * arrays that its row in kTables ties together by pointer and count, and instrumentTable hands out
 * that row by id. Presets list just the roles they move away from the parameter defaults, and name
 * their bank and sub-bank by position in the arrays beside them. Reordering banks or sub-banks
 * therefore means renumbering the presets. CStandInStore::fromTable copies banks and presets into
 * a store, while bank files are checked against the same parameter names and capability words.
 */
#include "platform/engines/StandInTables.h"

#include <iterator>

namespace standin {

namespace {

using R = ERole;

// The length is deduced from the array's type, so a count cannot drift from its list when rows are
// added or removed. A plain pointer does not compile here, which catches a list passed on after
// its length is lost.
template <typename T, int N>
constexpr int countOf(const T (&)[N])
{
    return N;
}

// Expands to two initialisers, the array and its length, so one use fills two neighbouring fields
// of a struct. Parentheses around the expansion would turn it into a comma expression and lose the
// pointer.
#define STANDIN_VALUES(array) array, countOf(array)

// Common choices: every voice count of a polyphony word up to 8 is one position
// below its count, so position 7 is 8 voices where the word offers 1..8.
constexpr int kPoly = 2;   // "Poly" where a word offers all three modes
// Mode numbers double as bit numbers in the second capability word, which fromTable relies on when
// it turns a preset's mode into a position. A preset with -1 leaves the mode alone.
constexpr int kMono = 0;
constexpr int kUnison = 1;

// ---------------------------------------------------------------------------------
// 0 AMBREL: a warm analog polyphonic synthesizer. Saw and pulse through the ladder
// low-pass, a second detuned saw, ADSR envelopes.

constexpr SParamInfo kAmbrelParams[] = {
    {0, R::kLevel, "Level", "Master Level", 0.7f},
    {2, R::kTune, "Tune", "Master Tune", 0.5f},
    {6, R::kChorus, "Chorus", "Chorus Mix", 0.25f},
    {11, R::kDelay, "Delay", "Delay Mix", 0.0f},
    {12, R::kPitchWheel, "PBend", "Pitch Wheel", 0.5f},
    {13, R::kModWheel, "ModWhl", "Modulation Wheel", 0.0f},
    {20, R::kOscMix, "OscMix", "Oscillator Mix", 0.45f},
    {21, R::kDetune, "Detune", "Oscillator 2 Detune", 0.25f},
    {22, R::kWaveA, "PW", "Pulse Width", 0.5f},
    {23, R::kNoise, "Noise", "Noise Level", 0.0f},
    {26, R::kCutoff, "Cutoff", "Filter Cutoff", 0.5f},
    {27, R::kResonance, "Reso", "Filter Resonance", 0.35f},
    {28, R::kFilterEnvAmount, "EnvAmt", "Filter Envelope Amount", 0.35f},
    {29, R::kKeyTrack, "KeyTrk", "Filter Key Tracking", 0.5f},
    {32, R::kAttack, "Attack", "Amp Attack", 0.05f},
    {33, R::kDecay, "Decay", "Amp Decay", 0.45f},
    {34, R::kSustain, "Sustain", "Amp Sustain", 0.7f},
    {35, R::kLfoRate, "LfoRate", "LFO Rate", 0.45f},
    {36, R::kLfoAmount, "LfoAmt", "LFO Amount", 0.0f},
    {40, R::kFilterAttack, "FAtt", "Filter Attack", 0.02f},
    {41, R::kFilterDecay, "FDec", "Filter Decay", 0.4f},
    {42, R::kFilterSustain, "FSus", "Filter Sustain", 0.3f},
    {43, R::kFilterRelease, "FRel", "Filter Release", 0.35f},
    {50, R::kGlide, "Glide", "Portamento Time", 0.0f},
    {51, R::kVelocity, "Velo", "Velocity Sensitivity", 0.5f},
    {60, R::kSeqDepth, "SeqDep", "Step Sequencer Depth", 0.0f},
    {61, R::kSpread, "Spread", "Unison Spread", 0.3f},
    {70, R::kMwDepth, "MWVib", "Mod Wheel Vibrato", 0.5f},
    {71, R::kAtDepth, "ATFilt", "Aftertouch to Cutoff", 0.0f},
    {101, R::kRelease, "Release", "Amp Release", 0.35f},
};

// The one entry repeats the cutoff default of 0.5, so this preset is the plain sound of the
// parameter list. An array needs at least one element, so a preset without changes still has to
// name one value.
constexpr SPresetValue kAmbrelWarmPoly[] = {{R::kCutoff, 0.5f}};
// Aftertouch depth is 0 by default, so this is the one built-in Ambrel preset that sets an
// aftertouch response. The slower amp and filter attacks, both 0.3, go with a larger envelope
// amount, 0.6 against 0.35.
constexpr SPresetValue kAmbrelSoftBrass[] = {
    {R::kCutoff, 0.45f}, {R::kFilterEnvAmount, 0.6f}, {R::kFilterAttack, 0.3f}, {R::kAttack, 0.3f},
    {R::kAtDepth, 0.5f}, {R::kLfoAmount, 0.15f}};
// With sustain at 0 the note dies away after its decay even while the key is held, so the decay of
// 0.3 sets its length.
constexpr SPresetValue kAmbrelBrightStab[] = {
    {R::kCutoff, 0.75f}, {R::kResonance, 0.5f}, {R::kDecay, 0.3f}, {R::kSustain, 0.0f}, {R::kDelay, 0.35f}};
// Glide is 0 by default and is raised here to suit the mono mode its row in kAmbrelPresets
// selects. Tune moves from 0.5 to 0.52, so this preset is not at the pitch of the others.
constexpr SPresetValue kAmbrelMonoBass[] = {
    {R::kCutoff, 0.35f}, {R::kResonance, 0.55f}, {R::kFilterEnvAmount, 0.55f}, {R::kFilterDecay, 0.3f},
    {R::kOscMix, 0.2f}, {R::kChorus, 0.0f}, {R::kGlide, 0.25f}, {R::kTune, 0.52f}};
// The resonance equals its default of 0.35; the entry keeps this preset's value fixed if the
// default is changed later.
constexpr SPresetValue kAmbrelSawLead[] = {
    {R::kCutoff, 0.7f}, {R::kResonance, 0.35f}, {R::kDelay, 0.3f}, {R::kMwDepth, 0.7f}, {R::kGlide, 0.15f}};
// Spread goes from 0.3 to 0.5, and the row in kAmbrelPresets selects unison mode, the mode that
// parameter is named for.
constexpr SPresetValue kAmbrelUnisonLead[] = {{R::kCutoff, 0.65f}, {R::kSpread, 0.5f}, {R::kChorus, 0.1f}};
// A neutral starting point has to clear whatever the defaults leave on: envelope amount (0.35) and
// chorus (0.25). Delay is already 0 by default here, so it needs no entry.
constexpr SPresetValue kAmbrelInit[] = {{R::kFilterEnvAmount, 0.0f}, {R::kChorus, 0.0f}};

// Presets refer to these by position, 0 for "Keys" and 1 for "Leads & Bass". A new name belongs at
// the end unless the presets are renumbered.
constexpr const char* kAmbrelFactorySubBanks[] = {"Keys", "Leads & Bass"};
// Shared by the user bank of every instrument in this table, so a change here shows in all of
// them.
constexpr const char* kUserSubBanks[] = {"User"};

// The order gives the bank numbers: 0 is the factory bank and 1 the user bank. The flag alone
// marks a bank as factory; its name has no effect on that.
constexpr SBank kAmbrelBanks[] = {
    {"Factory", true, STANDIN_VALUES(kAmbrelFactorySubBanks)},
    {"User", false, STANDIN_VALUES(kUserSubBanks)},
};

// After the name and the id come the bank, the sub-bank, the values with their count, and the
// mode. Ambrel's mode word is 7, so kMono, kUnison and kPoly become positions 0, 1 and 2. Rows of
// one sub-bank are numbered in the order they stand here, so inserting one shifts the presets
// after it.
constexpr SPreset kAmbrelPresets[] = {
    {"Warm Poly", "", 0, 0, STANDIN_VALUES(kAmbrelWarmPoly), -1},
    {"Soft Brass", "", 0, 0, STANDIN_VALUES(kAmbrelSoftBrass), -1},
    {"Bright Stab", "", 0, 0, STANDIN_VALUES(kAmbrelBrightStab), -1},
    {"Mono Bass", "", 0, 1, STANDIN_VALUES(kAmbrelMonoBass), kMono},
    {"Saw Lead", "", 0, 1, STANDIN_VALUES(kAmbrelSawLead), kMono},
    {"Unison Lead", "", 0, 1, STANDIN_VALUES(kAmbrelUnisonLead), kUnison},
    {"Init", "", 1, 0, STANDIN_VALUES(kAmbrelInit), kPoly},
};

// ---------------------------------------------------------------------------------
// 1 CINDRAL: a digital wave-table instrument: phase-modulated and hard-synced waves
// with formant waves beside them, through a band-pass filter.

constexpr float kCindralTuneCentre = 0.539062f; // the engine's tune parameter in tune

// The short names are the keys of bank files: they must hold no blank or '=', and must differ from
// "uid" and the performance keys, or a file could not set them. Each role appears once, since
// preset values are tied to a role. The tune default uses the same constant as the instrument's
// row in kTables, so the two must stay equal for the default to be in tune.
constexpr SParamInfo kCindralParams[] = {
    {15, R::kAttack, "Attack", "Amp Attack", 0.02f},
    {16, R::kDecay, "Decay", "Amp Decay", 0.5f},
    {17, R::kSustain, "Sustain", "Amp Sustain", 0.5f},
    {18, R::kRelease, "Release", "Amp Release", 0.4f},
    {19, R::kFilterAttack, "FAtt", "Filter Attack", 0.02f},
    {20, R::kFilterDecay, "FDec", "Filter Decay", 0.45f},
    {21, R::kFilterSustain, "FSus", "Filter Sustain", 0.3f},
    {22, R::kFilterRelease, "FRel", "Filter Release", 0.4f},
    {48, R::kWaveB, "Wave2", "Wave 2 Position", 0.3f},
    {49, R::kWaveA, "Wave1", "Wave 1 Position", 0.4f},
    {50, R::kOscMix, "Mix", "Wave Mix", 0.35f},
    {51, R::kDetune, "Detune", "Wave 2 Detune", 0.2f},
    {496, R::kLfoRate, "LfoRate", "LFO Rate", 0.4f},
    {497, R::kLfoAmount, "LfoAmt", "LFO Amount", 0.0f},
    {505, R::kCutoff, "Cutoff", "Band-pass Frequency", 0.55f},
    {506, R::kResonance, "Reso", "Band-pass Resonance", 0.2f},
    {507, R::kFilterEnvAmount, "EnvAmt", "Filter Envelope Amount", 0.3f},
    {508, R::kKeyTrack, "KeyTrk", "Filter Key Tracking", 0.8f},
    {515, R::kLevel, "Level", "Master Level", 0.7f},
    {518, R::kChorus, "Chorus", "Chorus Mix", 0.3f},
    {521, R::kDelay, "Delay", "Delay Mix", 0.15f},
    {530, R::kVelocity, "Velo", "Velocity Sensitivity", 0.6f},
    {540, R::kSeqDepth, "SeqDep", "Step Sequencer Depth", 0.0f},
    {545, R::kGlide, "Glide", "Portamento Time", 0.0f},
    {546, R::kPitchWheel, "PBend", "Pitch Wheel", 0.5f},
    {547, R::kModWheel, "ModWhl", "Modulation Wheel", 0.0f},
    {550, R::kMwDepth, "MWVib", "Mod Wheel Vibrato", 0.5f},
    {551, R::kAtDepth, "ATFilt", "Aftertouch to Filter", 0.0f},
    {2105, R::kTune, "Tune", "Master Tune", kCindralTuneCentre},
};

// Repeats the default wave position of 0.4, so the preset plays the parameter defaults unchanged.
constexpr SPresetValue kCindralGlassBells[] = {{R::kWaveA, 0.4f}};
constexpr SPresetValue kCindralDigitalKeys[] = {
    {R::kWaveA, 0.75f}, {R::kWaveB, 0.1f}, {R::kDecay, 0.4f}, {R::kSustain, 0.3f}, {R::kLfoAmount, 0.2f}};
// Sustain 0 makes a held note fade out after its decay. The delay of 0.3 is twice the default.
constexpr SPresetValue kCindralPluckHarp[] = {
    {R::kWaveA, 0.2f}, {R::kDecay, 0.35f}, {R::kSustain, 0.0f}, {R::kRelease, 0.45f}, {R::kDelay, 0.3f}};
// The attack rises from 0.02 to 0.5 and the mix from 0.35 to 0.7, which moves this preset far from
// the struck sounds of the first sub-bank.
constexpr SPresetValue kCindralVowelPad[] = {
    {R::kOscMix, 0.7f}, {R::kAttack, 0.5f}, {R::kSustain, 0.8f}, {R::kRelease, 0.6f}, {R::kLfoAmount, 0.4f},
    {R::kChorus, 0.6f}};
// The one built-in Cindral preset with an aftertouch depth; in the others that role stays at its
// default of 0.
constexpr SPresetValue kCindralChoir[] = {
    {R::kOscMix, 0.9f}, {R::kWaveB, 0.5f}, {R::kAttack, 0.45f}, {R::kSustain, 0.9f}, {R::kMwDepth, 0.6f},
    {R::kAtDepth, 0.4f}};
// Delay is listed here, unlike in Ambrel's "Init", because this instrument's default is 0.15 and
// would otherwise stay audible.
constexpr SPresetValue kCindralInit[] = {{R::kFilterEnvAmount, 0.0f}, {R::kChorus, 0.0f}, {R::kDelay, 0.0f}};

constexpr const char* kCindralFactorySubBanks[] = {"Bells", "Voices"};

constexpr SBank kCindralBanks[] = {
    {"Factory", true, STANDIN_VALUES(kCindralFactorySubBanks)},
    {"User", false, STANDIN_VALUES(kUserSubBanks)},
};

// Every row keeps the mode, "Init" included: Cindral's mode word is 0, so there is no mode to
// choose, and fromTable would skip one if it were given.
constexpr SPreset kCindralPresets[] = {
    {"Glass Bells", "", 0, 0, STANDIN_VALUES(kCindralGlassBells), -1},
    {"Digital Keys", "", 0, 0, STANDIN_VALUES(kCindralDigitalKeys), -1},
    {"Pluck Harp", "", 0, 0, STANDIN_VALUES(kCindralPluckHarp), -1},
    {"Vowel Pad", "", 0, 1, STANDIN_VALUES(kCindralVowelPad), -1},
    {"Choir Ahh", "", 0, 1, STANDIN_VALUES(kCindralChoir), -1},
    {"Init", "", 1, 0, STANDIN_VALUES(kCindralInit), -1},
};

// ---------------------------------------------------------------------------------
// 2 SELTANE: a string and pad machine: a pulse-width-modulated pulse and a detuned
// saw an octave above it through the second ladder voicing, slow envelopes, wide
// chorus.

constexpr SParamInfo kSeltaneParams[] = {
    {0, R::kAttack, "Attack", "Amp Attack", 0.45f},
    {2, R::kDecay, "Decay", "Amp Decay", 0.5f},
    {3, R::kRelease, "Release", "Amp Release", 0.5f},
    {5, R::kSustain, "Sustain", "Amp Sustain", 0.85f},
    {10, R::kOscMix, "OscMix", "Pulse / Saw Mix", 0.5f},
    {11, R::kDetune, "Detune", "Ensemble Detune", 0.35f},
    {12, R::kWaveA, "PW", "Pulse Width", 0.4f},
    {40, R::kCutoff, "Cutoff", "Filter Cutoff", 0.72f},
    {41, R::kResonance, "Reso", "Filter Resonance", 0.15f},
    {42, R::kFilterEnvAmount, "EnvAmt", "Filter Envelope Amount", 0.15f},
    {43, R::kKeyTrack, "KeyTrk", "Filter Key Tracking", 0.5f},
    {44, R::kFilterAttack, "FAtt", "Filter Attack", 0.4f},
    {45, R::kFilterDecay, "FDec", "Filter Decay", 0.5f},
    {46, R::kFilterSustain, "FSus", "Filter Sustain", 0.6f},
    {47, R::kFilterRelease, "FRel", "Filter Release", 0.5f},
    {224, R::kLfoCombined, "LFO", "LFO Speed and Depth", 0.3f},
    {243, R::kPitchWheel, "PBend", "Pitch Wheel", 0.5f},
    {244, R::kModWheel, "ModWhl", "Modulation Wheel", 0.0f},
    {250, R::kVelocity, "Velo", "Velocity Sensitivity", 0.3f},
    {260, R::kSeqDepth, "SeqDep", "Step Sequencer Depth", 0.0f},
    {280, R::kDelay, "Delay", "Delay Mix", 0.15f},
    {287, R::kChorus, "Chorus", "Ensemble Chorus", 0.6f},
    {300, R::kSpread, "Spread", "Unison Spread", 0.5f},
    {301, R::kGlide, "Glide", "Portamento Time", 0.0f},
    {310, R::kMwDepth, "MWVib", "Mod Wheel Vibrato", 0.4f},
    {311, R::kAtDepth, "ATFilt", "Aftertouch to Cutoff", 0.0f},
    {342, R::kLevel, "Level", "Master Level", 0.7f},
    {343, R::kTune, "Tune", "Master Tune", 0.5f},
};

// Shortens the attack from 0.45 to 0.35, so unlike the first presets of the other instruments this
// one does differ from the defaults.
constexpr SPresetValue kSeltaneStringMachine[] = {{R::kAttack, 0.35f}};
constexpr SPresetValue kSeltaneSlowStrings[] = {
    {R::kAttack, 0.65f}, {R::kRelease, 0.65f}, {R::kCutoff, 0.5f}, {R::kAtDepth, 0.4f}};
// Seltane has one LFO parameter for speed and depth together and no separate rate or amount, so
// its presets name kLfoCombined. Going from 0.3 to 0.1 turns down both at once.
constexpr SPresetValue kSeltaneBrass[] = {
    {R::kAttack, 0.2f}, {R::kOscMix, 0.85f}, {R::kFilterEnvAmount, 0.5f}, {R::kFilterAttack, 0.35f},
    {R::kChorus, 0.3f}, {R::kLfoCombined, 0.1f}};
constexpr SPresetValue kSeltaneWarmPad[] = {
    {R::kAttack, 0.6f}, {R::kRelease, 0.7f}, {R::kCutoff, 0.45f}, {R::kDelay, 0.3f}, {R::kMwDepth, 0.6f}};
// The filter attack of 0.7 is set above the amp attack of 0.55, and the envelope amount rises from
// 0.15 to 0.6, so the filter movement stands out while the note swells.
constexpr SPresetValue kSeltaneSweepPad[] = {
    {R::kAttack, 0.55f}, {R::kFilterEnvAmount, 0.6f}, {R::kFilterAttack, 0.7f}, {R::kResonance, 0.5f},
    {R::kLfoCombined, 0.55f}};
// All three are on by default (0.6, 0.15 and 0.3). The filter envelope amount is not cleared, so
// this "Init" keeps the default of 0.15.
constexpr SPresetValue kSeltaneInit[] = {{R::kChorus, 0.0f}, {R::kDelay, 0.0f}, {R::kLfoCombined, 0.0f}};

constexpr const char* kSeltaneFactorySubBanks[] = {"Strings", "Pads"};

constexpr SBank kSeltaneBanks[] = {
    {"Factory", true, STANDIN_VALUES(kSeltaneFactorySubBanks)},
    {"User", false, STANDIN_VALUES(kUserSubBanks)},
};

// Three presets fall in sub-bank 0 and two in sub-bank 1. "Init" selects poly mode explicitly,
// while the factory rows leave the mode as it is.
constexpr SPreset kSeltanePresets[] = {
    {"String Machine", "", 0, 0, STANDIN_VALUES(kSeltaneStringMachine), -1},
    {"Slow Strings", "", 0, 0, STANDIN_VALUES(kSeltaneSlowStrings), -1},
    {"Brass Section", "", 0, 0, STANDIN_VALUES(kSeltaneBrass), -1},
    {"Warm Pad", "", 0, 1, STANDIN_VALUES(kSeltaneWarmPad), -1},
    {"Sweep Pad", "", 0, 1, STANDIN_VALUES(kSeltaneSweepPad), -1},
    {"Init", "", 1, 0, STANDIN_VALUES(kSeltaneInit), kPoly},
};

// ---------------------------------------------------------------------------------
// 3 DASTREL: a drawbar organ: a registration wave (from the organ waves whose lowest
// drawbar sounds the note) with an octave drawbar above it, a percussive four-point
// envelope, a resonant low cut and a rotor.

constexpr SParamInfo kDastrelParams[] = {
    {10, R::kWaveA, "Regist", "Registration", 0.5f},
    {11, R::kOscMix, "Octave", "Octave Drawbar", 0.3f},
    {12, R::kPercussion, "Perc", "Percussion", 0.4f},
    {25, R::kCutoff, "LowCut", "Low Cut Frequency", 0.15f},
    {26, R::kResonance, "Reso", "Low Cut Resonance", 0.2f},
    {27, R::kKeyTrack, "KeyTrk", "Low Cut Key Tracking", 0.0f},
    {40, R::kAttack, "Attack", "Amp Attack", 0.0f},
    {41, R::kRelease, "Release", "Amp Release", 0.15f},
    {43, R::kSustain, "Sustain", "Amp Sustain", 0.8f},
    {82, R::kLfoRate, "Rotor", "Rotor Speed", 0.55f},
    {83, R::kLfoAmount, "RotDep", "Rotor Depth", 0.0f},
    {88, R::kChorus, "Chorus", "Chorus Mix", 0.5f},
    {91, R::kDelay, "Delay", "Delay Mix", 0.0f},
    {95, R::kVelocity, "Velo", "Velocity Sensitivity", 0.0f},
    {100, R::kSeqDepth, "SeqDep", "Step Sequencer Depth", 0.0f},
    {110, R::kMwDepth, "MWVib", "Mod Wheel Vibrato", 0.5f},
    {111, R::kAtDepth, "ATCut", "Aftertouch to Low Cut", 0.0f},
    {114, R::kPitchWheel, "PBend", "Pitch Wheel", 0.5f},
    {115, R::kModWheel, "ModWhl", "Modulation Wheel", 0.0f},
    {116, R::kLevel, "Level", "Master Level", 0.7f},
    {117, R::kTune, "Tune", "Master Tune", 0.5f},
};

// Equal to the registration default of 0.5, so this preset too is the unchanged parameter list.
constexpr SPresetValue kDastrelFull[] = {{R::kWaveA, 0.5f}};
constexpr SPresetValue kDastrelJazz[] = {{R::kWaveA, 0.15f}, {R::kPercussion, 0.8f}, {R::kOscMix, 0.5f}};
// The rotor depth is 0 by default, so the faster rotor speed of 0.8 comes with a depth of 0.5 to
// be heard.
constexpr SPresetValue kDastrelGospel[] = {
    {R::kWaveA, 0.9f}, {R::kPercussion, 0.7f}, {R::kLfoAmount, 0.5f}, {R::kLfoRate, 0.8f}};
// In this instrument kCutoff is the frequency of a low cut, so raising it from 0.15 to 0.35 thins
// the sound, where the same step on a low-pass would brighten it.
constexpr SPresetValue kDastrelReed[] = {
    {R::kWaveA, 0.65f}, {R::kCutoff, 0.35f}, {R::kResonance, 0.5f}, {R::kPercussion, 0.0f}, {R::kLfoAmount, 0.3f}};
// Registration 0 is the lowest end of its range. The attack of 0.25 replaces a default of 0, and
// percussion is taken out so that nothing marks the start of the note.
constexpr SPresetValue kDastrelFlute[] = {
    {R::kWaveA, 0.0f}, {R::kOscMix, 0.1f}, {R::kPercussion, 0.0f}, {R::kAttack, 0.25f}, {R::kDelay, 0.25f}};
// Percussion (0.4) and chorus (0.5) are the effects left on by default. This instrument has no
// filter envelope amount to clear, and its delay is already 0.
constexpr SPresetValue kDastrelInit[] = {{R::kPercussion, 0.0f}, {R::kChorus, 0.0f}};

constexpr const char* kDastrelFactorySubBanks[] = {"Drawbars", "Combos"};

constexpr SBank kDastrelBanks[] = {
    {"Factory", true, STANDIN_VALUES(kDastrelFactorySubBanks)},
    {"User", false, STANDIN_VALUES(kUserSubBanks)},
};

constexpr SPreset kDastrelPresets[] = {
    {"Full Drawbars", "", 0, 0, STANDIN_VALUES(kDastrelFull), -1},
    {"Jazz Organ", "", 0, 0, STANDIN_VALUES(kDastrelJazz), -1},
    {"Gospel Perc", "", 0, 0, STANDIN_VALUES(kDastrelGospel), -1},
    {"Combo Reed", "", 0, 1, STANDIN_VALUES(kDastrelReed), -1},
    {"Soft Flute", "", 0, 1, STANDIN_VALUES(kDastrelFlute), -1},
    {"Init", "", 1, 0, STANDIN_VALUES(kDastrelInit), kPoly},
};

// ---------------------------------------------------------------------------------
// 6 ZORVANE: a vector instrument: four wave-table oscillators mixed by an X/Y
// position that a vector envelope moves, a looping filter envelope, a sample-and-
// hold LFO on the vector. Four switches (key follow, velocity, modulation wheel,
// pitch bend) start off and are switched on by the player after each selection.

constexpr SParamInfo kZorvaneParams[] = {
    {0, R::kLfoRate, "LfoRate", "LFO Rate", 0.4f},
    {3, R::kVectorX, "VecX", "Vector X", 0.5f},
    {9, R::kVectorY, "VecY", "Vector Y", 0.5f},
    {11, R::kDetune, "Detune", "Oscillator Detune", 0.2f},
    {12, R::kCutoff, "Cutoff", "Filter Cutoff", 0.78f},
    {13, R::kResonance, "Reso", "Filter Resonance", 0.5f},
    {16, R::kFilterEnvAmount, "EnvAmt", "Filter Envelope Amount", 0.3f},
    {17, R::kLfoAmount, "LfoAmt", "LFO to Vector", 0.0f},
    {20, R::kVectorTime, "VecTime", "Vector Envelope Time", 0.5f},
    {21, R::kEnvLoop, "Loop", "Filter Envelope Loop", 0.0f},
    {25, R::kAttack, "Attack", "Amp Attack", 0.02f},
    {26, R::kDecay, "Decay", "Amp Decay", 0.5f},
    {27, R::kSustain, "Sustain", "Amp Sustain", 0.7f},
    {28, R::kRelease, "Release", "Amp Release", 0.4f},
    {30, R::kFilterAttack, "FAtt", "Filter Envelope Attack", 0.2f},
    {31, R::kFilterDecay, "FDec", "Filter Envelope Decay", 0.45f},
    {32, R::kFilterSustain, "FSus", "Filter Envelope Sustain", 0.5f},
    {33, R::kFilterRelease, "FRel", "Filter Envelope Release", 0.4f},
    {35, R::kNoise, "Noise", "Noise Level", 0.0f},
    {184, R::kLevel, "Level", "Master Level", 0.7f},
    {187, R::kTune, "Tune", "Master Tune", 0.5f},
    {189, R::kChorus, "Chorus", "Chorus Mix", 0.3f},
    {200, R::kDelay, "Delay", "Delay Mix", 0.2f},
    {205, R::kVelocity, "Velo", "Velocity Sensitivity", 0.5f},
    {206, R::kGlide, "Glide", "Portamento Time", 0.0f},
    {207, R::kSpread, "Spread", "Unison Spread", 0.3f},
    {212, R::kSwitchKeyFollow, "KeyFol", "Filter Key Follow On", 0.0f},
    {223, R::kSwitchVelocity, "VelOn", "Velocity On", 0.0f},
    {242, R::kModWheel, "ModWhl", "Modulation Wheel", 0.0f},
    {250, R::kMwDepth, "MWVib", "Mod Wheel Vibrato", 0.5f},
    {251, R::kAtDepth, "ATFilt", "Aftertouch to Cutoff", 0.0f},
    {978, R::kPitchWheel, "PBend", "Pitch Wheel", 0.5f},
    {992, R::kSwitchModWheel, "MWOn", "Modulation Wheel On", 0.0f},
    {1007, R::kSwitchPitchBend, "PBOn", "Pitch Bend On", 0.0f},
};

// Repeats the default vector time of 0.5, so the preset is the parameter list as it stands.
constexpr SPresetValue kZorvaneSweep[] = {{R::kVectorTime, 0.5f}};
// Both vector positions default to the middle, 0.5; moving X to 0.8 and Y to 0.2 shifts the mix of
// the four oscillators towards one corner.
constexpr SPresetValue kZorvaneGlass[] = {
    {R::kVectorX, 0.8f}, {R::kVectorY, 0.2f}, {R::kDecay, 0.4f}, {R::kSustain, 0.3f}, {R::kDelay, 0.4f}};
// Noise and the envelope loop are both 0 by default, so this sound exists only through these
// entries.
constexpr SPresetValue kZorvaneWind[] = {
    {R::kNoise, 0.6f}, {R::kAttack, 0.5f}, {R::kRelease, 0.6f}, {R::kEnvLoop, 0.7f}, {R::kResonance, 0.6f},
    {R::kLfoAmount, 0.3f}};
// The loop of 0.35 repeats the filter envelope, and its short attack (0.1) and decay (0.25) make
// each round brief. The envelope amount is doubled to 0.6, so the repeats come through as a pulse.
constexpr SPresetValue kZorvanePulse[] = {
    {R::kEnvLoop, 0.35f}, {R::kFilterEnvAmount, 0.6f}, {R::kFilterAttack, 0.1f}, {R::kFilterDecay, 0.25f},
    {R::kLfoAmount, 0.5f}, {R::kLfoRate, 0.6f}};
// The vector time rises to 0.8 and the cutoff drops from 0.78 to 0.45. This is the one built-in
// Zorvane preset with an aftertouch depth.
constexpr SPresetValue kZorvaneOrbit[] = {
    {R::kCutoff, 0.45f}, {R::kVectorTime, 0.8f}, {R::kAttack, 0.4f}, {R::kChorus, 0.6f}, {R::kAtDepth, 0.5f}};
constexpr SPresetValue kZorvaneInit[] = {{R::kFilterEnvAmount, 0.0f}, {R::kChorus, 0.0f}, {R::kDelay, 0.0f}};

constexpr const char* kZorvaneFactorySubBanks[] = {"Vectors", "Motion"};

constexpr SBank kZorvaneBanks[] = {
    {"Factory", true, STANDIN_VALUES(kZorvaneFactorySubBanks)},
    {"User", false, STANDIN_VALUES(kUserSubBanks)},
};

// These rows carry ids, so presetByUid can find them wherever they stand in the list. An id is
// compared as a whole and the first match wins, so each must stay unique, and changing one breaks
// any selection that was saved with it.
constexpr SPreset kZorvanePresets[] = {
    {"Vector Sweep", "U_1104537600000", 0, 0, STANDIN_VALUES(kZorvaneSweep), -1},
    {"Glass Vector", "U_1104537601250", 0, 0, STANDIN_VALUES(kZorvaneGlass), -1},
    {"Noise Wind", "U_1104537602500", 0, 0, STANDIN_VALUES(kZorvaneWind), -1},
    {"Pulse Motion", "U_1104537603750", 0, 1, STANDIN_VALUES(kZorvanePulse), -1},
    {"Dark Orbit", "U_1104537605000", 0, 1, STANDIN_VALUES(kZorvaneOrbit), -1},
    {"Init", "U_1104537606250", 1, 0, STANDIN_VALUES(kZorvaneInit), kPoly},
};

// ---------------------------------------------------------------------------------

constexpr SInstrumentTable kTables[] = {
    {0,
     "AMBREL",
     "Ambrel",
     128,
     STANDIN_VALUES(kAmbrelParams),
     {ESource::kAnalog, 15, {1, 1, 0}, {1, 0, 0}, 0.0f, {0, 0}, {0, 0}, {}, 0, {0, 0, 0, 0},
      0, 4, false, false, true, 4, ELfoWave::kTriangle,
      0.3f, 24.0f, 0.3f, 0.0f, 30.0f, 0.0f, 7.0f, 0.6f, 375.0f, 0.5f, 6.0f, 2.0f},
     {{0xC00u, 7u, 0x800080FFu, 0x1FBBFC00u, 1u}, {2, kPoly, 7, 4, 0}, 8},
     STANDIN_VALUES(kAmbrelBanks),
     STANDIN_VALUES(kAmbrelPresets)},
    {1,
     "CINDRAL",
     "Cindral",
     2112,
     STANDIN_VALUES(kCindralParams),
     {ESource::kTable, 11, {0, 0, 0}, {0, 0, 0}, 1.0f, {57, 74}, {35, 46}, {}, 0, {0, 0, 0, 0},
      2, 4, false, false, true, 0, ELfoWave::kSine,
      0.2f, 12.0f, 0.25f, 0.0f, 12.0f, 0.0f, 5.0f, 0.9f, 250.0f, kCindralTuneCentre, 2.0f, 1.6f},
     {{0x11801u, 0u, 0u, 0x1FAAFE00u, 1u}, {2, 0, 0, 5, 0}, 8},
     STANDIN_VALUES(kCindralBanks),
     STANDIN_VALUES(kCindralPresets)},
    {2,
     "SELTANE",
     "Seltane",
     352,
     STANDIN_VALUES(kSeltaneParams),
     {ESource::kAnalog, 11, {0, 1, 0}, {1, 0, 0}, 1.0f, {0, 0}, {0, 0}, {}, 0, {0, 0, 0, 0},
      0, 5, false, false, true, 4, ELfoWave::kSine,
      0.0f, 6.0f, 0.35f, 0.0f, 40.0f, 0.0f, 11.0f, 0.35f, 500.0f, 0.5f, 2.0f, 0.9f},
     {{0x3001u, 7u, 0x80008FFFu, 0x3FAAFC00u, 1u}, {1, kPoly, 7, 4, 0}, 8},
     STANDIN_VALUES(kSeltaneBanks),
     STANDIN_VALUES(kSeltanePresets)},
    {3,
     "DASTREL",
     "Dastrel",
     128,
     STANDIN_VALUES(kDastrelParams),
     {ESource::kOrgan, 15, {0, 0, 0}, {0, 0, 1}, 1.0f, {0, 0}, {0, 0}, {27, 28, 34, 32, 30}, 5, {0, 0, 0, 0},
      1, 4, true, false, false, 0, ELfoWave::kSine,
      0.25f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 4.0f, 0.0f, 300.0f, 0.5f, 2.0f, 0.9f},
     {{0x3001u, 7u, 0x800080FFu, 0x3FAAFC00u, 1u}, {1, kPoly, 7, 4, 0}, 8},
     STANDIN_VALUES(kDastrelBanks),
     STANDIN_VALUES(kDastrelPresets)},
    {6,
     "ZORVANE",
     "Zorvane",
     1024,
     STANDIN_VALUES(kZorvaneParams),
     {ESource::kVector, 11, {0, 0, 0}, {0, 0, 0}, 0.0f, {0, 0}, {0, 0}, {}, 0, {7, 31, 40, 60},
      0, 4, false, true, true, 0, ELfoWave::kRandom,
      0.0f, 6.0f, 0.0f, 0.4f, 20.0f, 0.03f, 8.0f, 0.3f, 333.0f, 0.5f, 2.0f, 2.2f},
     {{0x1800u, 7u, 0xFFFFFFFEu, 0u, 1u}, {2, kPoly, 6, 0, 0}, 8},
     STANDIN_VALUES(kZorvaneBanks),
     STANDIN_VALUES(kZorvanePresets)},
};

#undef STANDIN_VALUES

} // namespace

// The id is searched for and is not a row number: the ids are 0, 1, 2, 3 and 6, so id 6 is found
// in the fifth row. The row lives as long as the program, which matters because an engine keeps a
// reference to it, and the caller must not delete it.
const SInstrumentTable* instrumentTable(int id)
{
    // The loop variable has to be a reference, since its address is returned; with a copy the
    // pointer would dangle as soon as the function ends.
    for (const SInstrumentTable& table : kTables)
        if (table.id == id)
            return &table;
    // An id without a row, such as 4, ends here, and main_plugin then answers null instead of
    // building an engine.
    return nullptr;
}

} // namespace standin
