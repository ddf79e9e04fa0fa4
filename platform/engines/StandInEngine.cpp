/*
 * Plays a synthesizer behind a dispatch and process interface, turning MIDI events and parameters
 * into stereo sound. CStandInEngine holds parameters and performance choices as atomics, looks
 * them up by role, and fills them from the programs of a CStandInStore. CRendu makes the sound:
 * dispatch queues events in it and process drains fixed-size blocks from it, each block reading
 * the settings, taking the due events, then running LFOs, voices, effects and gain. The queue and
 * voices have no lock, so dispatch and process must not overlap. A new sample rate is stored at
 * once but applied by the next process call.
 */
#include "platform/engines/StandInEngine.h"

#include "platform/engines/StandInEffects.h"
#include "platform/engines/StandInVoice.h"

#include "QuenvarLibAudio/Commun/CBufferPool.h"
#include "QuenvarLibAudio/Commun/CLfo.h"
#include "QuenvarLibAudio/Commun/ConnexionModule.h"
#include "QuenvarLibAudio/Commun/GlobalesAudio.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>
#include <string>
#include <sys/stat.h>

namespace standin {

namespace {

// Size that copyName and the parameter name getters assume for the caller's buffer, terminator
// included.
constexpr int kNameSize = 256;
constexpr int kMaxVoices = 32;
// In unison mode a larger voice count is cut to this, both when notes are played and in
// getPolyphony.
constexpr int kMaxUnison = 8;
// Index into kStepBeats, where entry 14 is a quarter of a beat. It is the fallback when the table
// offers no step sizes.
constexpr int kStepT4 = 14;        // "T/4" in the step-size list
constexpr float kDefaultTempo = 120.0f;

// Length of each entry of the step-size list ("T/128" .. "T*10"), in beats.
constexpr float kStepBeats[31] = {
    1.0f / 128, 1.0f / 96, 1.0f / 64, 1.0f / 48, 1.0f / 32, 1.0f / 24, 1.0f / 16, 1.0f / 12,
    1.0f / 10,  1.0f / 9,  1.0f / 8,  1.0f / 7,  1.0f / 6,  1.0f / 5,  1.0f / 4,  1.0f / 3,
    1.0f / 2.5f, 1.0f / 2, 1.0f / 1.5f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f};

// The step sequencer's pattern, as a fraction of its depth.
constexpr float kPattern[16] = {0.0f, 0.8f, 0.45f, 0.2f, 0.65f, 0.0f, 0.35f, 1.0f,
                                0.15f, 0.6f, 0.25f, 0.8f, 0.0f, 0.45f, 0.9f, 0.3f};

// Cycles per beat of a tempo-synchronised LFO, chosen by its rate.
constexpr float kSyncCycles[7] = {0.125f, 0.25f, 0.5f, 1.0f, 2.0f, 4.0f, 8.0f};

// Cuts the text to 255 characters plus the terminator, so `name` must have room for kNameSize
// bytes. A null text gives an empty name and a null buffer is ignored.
void copyName(char* name, const char* text)
{
    if (name != nullptr)
        std::snprintf(name, kNameSize, "%s", text != nullptr ? text : "");
}

// The bit index of the `value`-th set bit of `word` among bits 0..bits-1; values
// beyond the list take its last entry, negative values its first; -1 for no bits.
int nthSetBit(std::uint32_t word, int value, int bits)
{
    // For a word with bits 1, 2 and 4 set, value 0 gives 1, value 1 gives 2, value 9 runs off the
    // end and gives 4, and value -3 gives 1.
    int last = -1;
    int position = 0;
    for (int bit = 0; bit < bits; ++bit)
    {
        // The shift binds tighter than the mask, so this tests bit number `bit`. `bits` must not
        // exceed 32, since shifting a 32-bit word further is undefined.
        if ((word >> bit & 1u) == 0)
            continue;
        // Needed for negative values, which `position` can never equal; without it they would fall
        // through to the last entry.
        if (last < 0 && value <= 0)
            return bit;
        last = bit;
        if (position == value)
            return bit;
        ++position;
    }
    return last;
}

// Rises from `low` at v = 0 to low * ratio at v = 1, with equal steps of v multiplying the result
// equally. Values of v outside 0..1 take the nearer end.
float expCurve(float v, float low, float ratio)
{
    return low * std::pow(ratio, std::clamp(v, 0.0f, 1.0f));
}

// Halfway, v = 0.5 gives 10000^0.5 = 100 ms.
float timeMs(float v)
{
    return expCurve(v, 1.0f, 10000.0f); // 1 ms .. 10 s
}

// One queued MIDI message, cut to its three bytes and stamped with an absolute frame so that it
// stays valid across process calls and block boundaries.
struct SEvent
{
    std::int64_t time; // frame of the output timeline
    unsigned char data[3];
};

} // namespace

// The render thread's state: the voices and their modules, LFOs, effects, the
// MIDI queue and the output of the block being handed out.
class CRendu
{
public:
    explicit CRendu(CStandInEngine& engine) : mEngine(engine), mCharacter(engine.table().character) {}

    // The chorus allocation can fail and happens here once. Later rate changes go through
    // Construit alone, which only retunes the chorus. Process must not run before this has
    // succeeded.
    bool Init()
    {
        if (!mChorus.Init(44100.0f))
            return false;
        Construit(44100.0f);
        return true;
    }

    // Copies the events into the ring, so the caller's list need only live for the call. Times
    // count from mSortis, the frames handed out so far, which makes deltaFrames relative to the
    // start of the next Process call.
    void Evenements(const VstEvents& events)
    {
        // The list holds what its record declares (the player sends one event).
        const int n = std::min(events.numEvents, static_cast<int>(std::size(events.events)));
        for (int i = 0; i < n; ++i)
        {
            const VstEvent* e = events.events[i];
            // A null entry ends the list, whatever numEvents says.
            if (e == nullptr)
                break;
            if (e->type != kVstMidiType)
                continue;
            const auto* midi = reinterpret_cast<const VstMidiEvent*>(e);
            if (mNbEvents >= kMaxEvents)
                return; // a flood: later events are dropped
            // The ring wraps: with the head at 510 and 3 events waiting, the new one goes to (510
            // + 3) % 512 = 1.
            SEvent& slot = mEvents[(mTete + mNbEvents) % kMaxEvents];
            // The player sends 0..43; anything else is held within reach, so that a
            // wild value cannot park an event ahead of all later ones for good.
            slot.time = mSortis + std::clamp(midi->deltaFrames, 0, kMaxDelta);
            std::memcpy(slot.data, midi->midiData, 3);
            ++mNbEvents;
        }
    }

    // Fills the outputs, overwriting them, from blocks of kTailleBloc frames. What is left of a
    // block stays in mSortieG and mSortieD for the next call, so `frames` need not be a multiple
    // of the block size.
    void Process(float* left, float* right, int frames)
    {
        const float rate = mEngine.requestedRate();
        // The rate is compared here rather than applied in setSampleRate, so the rebuild happens
        // between blocks and not under a voice that is rendering.
        if (rate != mFreqEch && rate > 0.0f)
            Construit(rate);
        // Read once per call, so the blocks rendered within one call share one tempo.
        LitTempo();
        int written = 0;
        while (written < frames)
        {
            if (mLecture >= kTailleBloc)
            {
                Bloc();
                mLecture = 0;
            }
            const int n = std::min(kTailleBloc - mLecture, frames - written);
            std::memcpy(left + written, mSortieG + mLecture, sizeof(float) * static_cast<std::size_t>(n));
            std::memcpy(right + written, mSortieD + mLecture, sizeof(float) * static_cast<std::size_t>(n));
            mLecture += n;
            written += n;
        }
        // Advanced after the copying, so that events queued before the next call are timed from
        // that call's first frame.
        mSortis += frames;
    }

private:
    static constexpr int kMaxEvents = 512;
    static constexpr int kMaxDelta = 4096;

    // (Re)builds every module at `rate`: the voices stop.
    void Construit(float rate)
    {
        mFreqEch = rate;
        SetFreqEchGlobale(rate);
        // Blocks start silent: some modules hand out a block before they first write it.
        mPool.Reinitialise();
        for (float*& bloc : mBlocs)
        {
            bloc = mPool.getBuffer();
            EffaceBloc(bloc);
        }
        // The pool starts over after the clearing pass, so that the modules below draw the blocks
        // that were just silenced.
        mPool.Reinitialise();

        // The LFOs must be set up before the voices, which are given the two output pointers
        // fetched here. Each wave is switched on by its own argument of set_wave, and the output
        // must match the wave chosen.
        mLfo.Init(&mPool);
        mLfo.set_offset_synth(0, 0, 0, 0);
        mLfo.SetAmount(1.0f);
        switch (mCharacter.lfoWave)
        {
        case ELfoWave::kSine:
            mLfo.set_wave(1, 0, 0, 0, 0, 0);
            mSortieLfo = mLfo.GetAdrOutput(CLfo::kSinus);
            break;
        case ELfoWave::kTriangle:
            mLfo.set_wave(0, 0, 0, 0, 1, 0);
            mSortieLfo = mLfo.GetAdrOutput(CLfo::kTriangle);
            break;
        case ELfoWave::kSquare:
            mLfo.set_wave(0, 0, 0, 1, 0, 0);
            mSortieLfo = mLfo.GetAdrOutput(CLfo::kCarre);
            break;
        case ELfoWave::kRandom:
            mLfo.set_wave(0, 0, 0, 0, 0, 1);
            mSortieLfo = mLfo.GetAdrOutput(CLfo::kSomme);
            break;
        }
        mVibrato.Init(&mPool);
        mVibrato.set_offset_synth(0, 0, 0, 0);
        mVibrato.SetAmount(1.0f);
        mVibrato.set_wave(1, 0, 0, 0, 0, 0);
        // The sine is given twice the wanted rate, here 11 for 5.5 Hz; Reglages does the same for
        // mLfo when its wave is a sine.
        mVibrato.set_freq(2.0f * 5.5f, 1.0f); // a 5.5 Hz sine
        mSortieVibrato = mVibrato.GetAdrOutput(CLfo::kSinus);

        for (int v = 0; v < kMaxVoices; ++v)
        {
            mVoix[v].Construit(mCharacter, &mPool, v, rate, mSortieLfo, mSortieVibrato);
            mSoutenue[v] = false;
        }
        mChorus.ChgtFreq(rate);
        mChorus.Efface();
        mEcho.ChgtFreq(rate);
        mEcho.Efface();
        mNbTenues = 0;
        // -1 makes the next Performances call take over the mode and voice count without releasing
        // notes, since the voices have just been rebuilt. mPedale is not touched, so a pedal held
        // across a rate change stays down.
        mModeApplique = -1;
        mVoixAppliquees = -1;
        mLecture = kTailleBloc; // the block being handed out is dropped
        // Realigns the render clock with the output clock because the unread rest of the block is
        // dropped. Events still in the queue keep their stamps and remain valid.
        mRendus = mSortis;
        std::fill(std::begin(mSortieG), std::end(mSortieG), 0.0f);
        std::fill(std::begin(mSortieD), std::end(mSortieD), 0.0f);
    }

    // Starts from 120 BPM at each call, so a host that is absent, answers nothing or flags no
    // valid tempo gives the default rather than the last tempo seen. A valid tempo is held within
    // 10..999, which keeps the divisions by mTempo finite.
    void LitTempo()
    {
        mTempo = kDefaultTempo;
        const audioMasterCallback host = mEngine.host();
        if (host == nullptr)
            return;
        const std::intptr_t answer = host(nullptr, audioMasterGetTime, 0, kVstTempoValid, nullptr, 0.0f);
        if (answer == 0)
            return;
        const auto* info = reinterpret_cast<const VstTimeInfo*>(answer);
        if ((info->flags & kVstTempoValid) != 0 && info->tempo > 0.0 && std::isfinite(info->tempo))
            mTempo = static_cast<float>(std::clamp(info->tempo, 10.0, 999.0));
    }

    float Role(ERole role, float fallback) const { return mEngine.roleValue(role, fallback); }

    // The block's settings from the parameters and performance values.
    void Reglages()
    {
        const SCharacter& ch = mCharacter;
        SVoiceControl& c = mControle;

        // performance() answers -1 for linear bending, otherwise the range in semitones.
        const int range = mEngine.performance(1);
        const float wheel = std::clamp(Role(ERole::kPitchWheel, 0.5f), 0.0f, 1.0f);
        const bool bendOn = Role(ERole::kSwitchPitchBend, 1.0f) >= 0.5f;
        // The wheel runs 0..1 with its rest at 0.5, so bend is -1..1 and 0 at rest. With the
        // switch off it stays 0 wherever the wheel is.
        const float bend = bendOn ? (wheel - 0.5f) * 2.0f : 0.0f;
        // The tune arrives unclamped from the player; beyond four octaves it holds.
        const float tune = std::clamp((Role(ERole::kTune, ch.tuneCentre) - ch.tuneCentre) * ch.tuneSpan, -48.0f, 48.0f);
        if (range < 0)
        {
            // Linear: the frequency moves in proportion to the wheel, +2 semitones at the top.
            c.tuneSemis = tune;
            // 1.122462 is 2^(2/12), two semitones up. Being linear in frequency, the bottom of the
            // wheel gives 0.877538, which is about 2.26 semitones down rather than 2.
            c.linearBend = 1.0f + 0.122462f * bend;
        }
        else
        {
            c.tuneSemis = tune + bend * static_cast<float>(range);
            c.linearBend = 1.0f;
        }

        const float glide = Role(ERole::kGlide, 0.0f);
        // A coefficient of 1 means no glide. Above the threshold the curve spans about 5 ms to 2
        // s, and the coefficient is made for one step per block.
        c.glideCoef = glide <= 0.001f ? 1.0f : CoefficientGlissement(expCurve(glide, 5.0f, 400.0f), kTailleBloc);
        c.detuneSemis = Role(ERole::kDetune, 0.0f) * ch.detuneCents / 100.0f;
        c.oscMix = std::clamp(Role(ERole::kOscMix, 0.5f), 0.0f, 1.0f);
        c.noise = ch.noiseBase + 0.4f * std::clamp(Role(ERole::kNoise, 0.0f), 0.0f, 1.0f);
        c.widthA = Role(ERole::kWaveA, 0.5f);
        c.widthB = Role(ERole::kWaveB, 0.5f);

        // LFO: its rate, free or from the tempo, and its depth per destination.
        float lfoHz = expCurve(Role(ERole::kLfoRate, 0.4f), 0.05f, 400.0f);
        float lfoDepth = std::clamp(Role(ERole::kLfoAmount, 0.0f), 0.0f, 1.0f);
        // Programs with a single combined LFO control get both rate, 0.3 to 7.3 Hz, and depth from
        // it. This replaces the separate controls read above.
        if (mEngine.roleIndex(ERole::kLfoCombined) >= 0)
        {
            const float v = std::clamp(Role(ERole::kLfoCombined, 0.0f), 0.0f, 1.0f);
            lfoHz = 0.3f + 7.0f * v;
            lfoDepth = v;
        }
        const bool sine = ch.lfoWave == ELfoWave::kSine;
        if (mEngine.performance(5) != 0)
        {
            // Splits 0..1 into seven choices by rounding: 0.4 * 6 + 0.5 = 2.9, so choice 2, half a
            // cycle per beat. Rate 1 gives 6, the last entry of kSyncCycles.
            const int choice = static_cast<int>(std::clamp(Role(ERole::kLfoRate, 0.4f), 0.0f, 1.0f) * 6.0f + 0.5f);
            mLfo.set_freq_synchro(1, mTempo);
            mLfo.set_freq(0.0f, sine ? kSyncCycles[choice] : 0.5f * kSyncCycles[choice]);
            // Recomputed in Hz for the chorus, which may follow the LFO: half a cycle per beat at
            // 120 BPM is 1 Hz. The depth, including one from the combined control, is kept.
            lfoHz = kSyncCycles[choice] * mTempo / 60.0f;
        }
        else
        {
            mLfo.set_freq_synchro(0, mTempo);
            mLfo.set_freq(sine ? 2.0f * lfoHz : lfoHz, 1.0f);
        }
        c.lfoPitchSemis = lfoDepth * ch.lfoToPitch;
        c.lfoCutoffSemis = lfoDepth * ch.lfoToCutoff;
        c.lfoWidth = lfoDepth * ch.lfoToWidth;
        c.lfoVector = lfoDepth * ch.lfoToVector;
        // A character with its own chorus rate keeps a fixed sweep and centre. Without one, the
        // chorus follows the LFO rate and its centre moves between 0.5 and 1.5 times chorusMs with
        // the LFO depth.
        mChorus.SetRate(ch.chorusRate > 0.0f ? ch.chorusRate : lfoHz);
        mChorusCentre = ch.chorusMs * (ch.chorusRate > 0.0f ? 1.0f : 0.5f + lfoDepth);

        const bool mwOn = Role(ERole::kSwitchModWheel, 1.0f) >= 0.5f;
        c.vibratoSemis = mwOn ? 0.6f * std::clamp(Role(ERole::kModWheel, 0.0f), 0.0f, 1.0f)
                                    * std::clamp(Role(ERole::kMwDepth, 0.0f), 0.0f, 1.0f)
                              : 0.0f;

        // Filter.
        c.cutoffHz = expCurve(Role(ERole::kCutoff, 0.6f), 20.0f, 1000.0f);
        const float reso = std::clamp(Role(ERole::kResonance, 0.2f), 0.0f, 1.0f);
        c.resonance = ch.filterMode == 0 ? 0.4f + 3.4f * reso : 0.2f + 3.6f * reso;
        c.filterEnvSemis = std::clamp(Role(ERole::kFilterEnvAmount, 0.0f), 0.0f, 1.0f)
                         * (ch.filterMode == 0 ? 60.0f : 36.0f);
        // An engine without a key tracking control tracks fully, unless its key follow switch
        // scales that down.
        const float keyTrack = mEngine.roleIndex(ERole::kKeyTrack) >= 0 ? Role(ERole::kKeyTrack, 0.0f) : 1.0f;
        c.keyTrack = keyTrack * Role(ERole::kSwitchKeyFollow, 1.0f);
        const bool velocityOn = Role(ERole::kSwitchVelocity, 1.0f) >= 0.5f;
        // Kept as a member because Gain applies it at note-on, after this method has run for the
        // block.
        mSensibilite = velocityOn ? std::clamp(Role(ERole::kVelocity, 0.0f), 0.0f, 1.0f) : 0.0f;
        c.velocityCutoffSemis = 12.0f * mSensibilite;
        c.pressureSemis = 24.0f * std::clamp(Role(ERole::kAtDepth, 0.0f), 0.0f, 1.0f);

        // Envelopes.
        c.attackMs = timeMs(Role(ERole::kAttack, 0.0f));
        c.decayMs = timeMs(Role(ERole::kDecay, 0.5f));
        c.sustain = std::clamp(Role(ERole::kSustain, 1.0f), 0.0f, 1.0f);
        c.releaseMs = timeMs(Role(ERole::kRelease, 0.3f));
        const float percussion = std::clamp(Role(ERole::kPercussion, 0.0f), 0.0f, 1.0f);
        c.percussionLevel = percussion;
        c.percussionMs = 120.0f + 300.0f * percussion;
        c.filterAttackMs = timeMs(Role(ERole::kFilterAttack, 0.0f));
        c.filterDecayMs = timeMs(Role(ERole::kFilterDecay, 0.5f));
        c.filterSustain = std::clamp(Role(ERole::kFilterSustain, 0.0f), 0.0f, 1.0f);
        c.filterReleaseMs = timeMs(Role(ERole::kFilterRelease, 0.3f));
        // The factor 6.99 maps 0..1 onto 0..6 by truncation, with 1 giving 6 and never 7.
        c.envLoop = static_cast<int>(std::clamp(Role(ERole::kEnvLoop, 0.0f), 0.0f, 1.0f) * 6.99f);

        c.vectorX = Role(ERole::kVectorX, 0.5f);
        c.vectorY = Role(ERole::kVectorY, 0.5f);
        c.vectorTimeMs = expCurve(Role(ERole::kVectorTime, 0.5f), 20.0f, 200.0f);

        // Step sequencer on the cutoff, one step per chosen step size.
        const int stepIndex = mEngine.performance(4);
        // Frames per step: a quarter beat at 120 BPM and 44100 Hz is 0.25 * 0.5 * 44100 = 5512.5.
        const float stepFrames = kStepBeats[stepIndex] * 60.0f / mTempo * mFreqEch;
        // The phase counts steps and advances once per block, whether or not notes sound; no note
        // or rebuild resets it. The floor of one frame avoids dividing by a tiny step length.
        mPhaseSequence += static_cast<double>(kTailleBloc) / std::max(stepFrames, 1.0f);
        mPhaseSequence = std::fmod(mPhaseSequence, 16.0);
        c.seqSemis = 24.0f * std::clamp(Role(ERole::kSeqDepth, 0.0f), 0.0f, 1.0f)
                   * kPattern[static_cast<int>(mPhaseSequence) & 15];

        mSpread = std::clamp(Role(ERole::kSpread, 0.3f), 0.0f, 1.0f);
        mChorusMix = std::clamp(Role(ERole::kChorus, 0.0f), 0.0f, 1.0f);
        mEchoMix = std::clamp(Role(ERole::kDelay, 0.0f), 0.0f, 1.0f);
        const float level = std::clamp(Role(ERole::kLevel, 0.7f), 0.0f, 1.0f);
        // Squaring makes the control finer at low settings: 0.7 gives 0.98 times outputGain and 1
        // gives twice outputGain. Bloc glides towards this target.
        mGainCible = 2.0f * level * level * ch.outputGain;
    }

    // Mode or voice count changes release every note.
    void Performances()
    {
        const int mode = mEngine.performance(2);
        const int voices = std::clamp(mEngine.performance(3), 1, kMaxVoices);
        // Runs at each block, so an unchanged setting must leave the notes alone.
        if (mode == mModeApplique && voices == mVoixAppliquees)
            return;
        if (mModeApplique >= 0)
            ToutesNotesOff();
        // The rest of the class tests these applied copies, not the engine's values, so a setting
        // changed in mid-block cannot alter how that block's notes are handled. Mode 0 is mono, 1
        // unison and 2 polyphonic.
        mModeApplique = mode;
        mVoixAppliquees = voices;
    }

    // Meant for the mono and unison paths; polyphonic notes use mVoixAppliquees directly.
    int VoixUnisson() const { return mModeApplique == 0 ? 1 : std::min(mVoixAppliquees, kMaxUnison); }

    // Blends between full level and the velocity: sensitivity 0 gives 1 for every note, and
    // sensitivity 0.5 with velocity 0.5 gives 0.75.
    float Gain(float velocity) const { return 1.0f - mSensibilite + mSensibilite * velocity; }

    // Polyphonic mode picks one voice, trying in turn the one already playing this note, an idle
    // one, and a stolen one. The other modes play the note on the first VoixUnisson() voices
    // together.
    void NoteOn(int note, int velocity)
    {
        const float vel = static_cast<float>(velocity) / 127.0f;
        if (mModeApplique == 2)
        {
            int choix = -1;
            for (int v = 0; v < mVoixAppliquees && choix < 0; ++v)
                if (mVoix[v].Active() && mVoix[v].Note() == note)
                    choix = v;
            for (int v = 0; v < mVoixAppliquees && choix < 0; ++v)
                if (!mVoix[v].Active())
                    choix = v;
            if (choix < 0)
            {
                // Steal the oldest voice, released ones first.
                unsigned meilleur = 0;
                // The first pass considers voices that are neither gated nor held by the pedal;
                // the second accepts any voice. As at least one voice is applied, choix is valid
                // after it. Testing choix < 0 lets a candidate of age 0 be chosen.
                for (int pass = 0; pass < 2 && choix < 0; ++pass)
                    for (int v = 0; v < mVoixAppliquees; ++v)
                    {
                        const bool candidate = pass == 1 || (!mVoix[v].Gate() && !mSoutenue[v]);
                        if (candidate && (choix < 0 || mVoix[v].Age() > meilleur))
                        {
                            choix = v;
                            meilleur = mVoix[v].Age();
                        }
                    }
            }
            // Clears the mark left by an earlier release of this voice; otherwise lifting the
            // pedal would cut a note whose key is down again.
            mSoutenue[choix] = false;
            mVoix[choix].NoteOn(note, vel, Gain(vel), 0.5f, 0.0f, false);
            return;
        }

        // Mono and unison: last-note priority over the held notes, legato while one is held.
        const bool legato = mNbTenues > 0;
        // Removing the note first keeps the list free of duplicates and puts a repeated note last.
        // When the list is full, the oldest held note makes room.
        RetireTenue(note);
        if (mNbTenues == kMaxTenues)
            RetireTenue(mTenues[0]);
        mTenues[mNbTenues++] = note;
        const int count = VoixUnisson();
        for (int v = 0; v < count; ++v)
        {
            // Spreads the voices evenly over -1..1: four voices get -1, -1/3, 1/3 and 1. The guard
            // avoids dividing by zero for a single voice.
            const float offset = count > 1 ? 2.0f * static_cast<float>(v) / static_cast<float>(count - 1) - 1.0f : 0.0f;
            // Dividing by the square root keeps the summed power about level: each of four voices
            // plays at half gain.
            const float gain = Gain(vel) / std::sqrt(static_cast<float>(count));
            mSoutenue[v] = false;
            mVoix[v].NoteOn(note, vel, gain, 0.5f + 0.4f * mSpread * offset, 0.25f * mSpread * offset,
                            legato && mVoix[v].Active() && mVoix[v].Gate());
        }
    }

    // Scans by note number. While the pedal is down the voice is only marked in mSoutenue and its
    // gate stays open; Pedale(false) does the real release later.
    void NoteOff(int note)
    {
        if (mModeApplique == 2)
        {
            // Covers the whole array rather than the applied count, which does no harm as unused
            // voices are not active.
            for (int v = 0; v < kMaxVoices; ++v)
                if (mVoix[v].Active() && mVoix[v].Gate() && mVoix[v].Note() == note)
                {
                    if (mPedale)
                        mSoutenue[v] = true;
                    else
                        mVoix[v].NoteOff();
                }
            return;
        }
        RetireTenue(note);
        const int count = VoixUnisson();
        // Holding 60 then 64 and releasing 64 glides back to 60. Releasing 60 first changes
        // nothing audible, because no voice is playing it. The pedal plays no part here, as a key
        // is still down.
        if (mNbTenues > 0)
        {
            // Back to the last note still held.
            const int previous = mTenues[mNbTenues - 1];
            for (int v = 0; v < count; ++v)
                if (mVoix[v].Active() && mVoix[v].Note() == note)
                    mVoix[v].Glisse(previous);
            return;
        }
        for (int v = 0; v < count; ++v)
            if (mVoix[v].Active() && mVoix[v].Note() == note)
            {
                if (mPedale)
                    mSoutenue[v] = true;
                else
                    mVoix[v].NoteOff();
            }
    }

    // Compacts the list in place and keeps its order, oldest first, which the last-note priority
    // and the dropping of mTenues[0] rely on. A note that is not there changes nothing.
    void RetireTenue(int note)
    {
        int j = 0;
        for (int i = 0; i < mNbTenues; ++i)
            if (mTenues[i] != note)
                mTenues[j++] = mTenues[i];
        mNbTenues = j;
    }

    // Lifting the pedal releases just the marked voices; those whose keys are still down play on.
    void Pedale(bool down)
    {
        mPedale = down;
        if (down)
            return;
        for (int v = 0; v < kMaxVoices; ++v)
            if (mSoutenue[v])
            {
                mSoutenue[v] = false;
                mVoix[v].NoteOff();
            }
    }

    // Releases without regard to the pedal, so notes fade through their release stage. Coupe, used
    // for controller 120, is the other way to end them.
    void ToutesNotesOff()
    {
        mNbTenues = 0;
        for (int v = 0; v < kMaxVoices; ++v)
        {
            mSoutenue[v] = false;
            mVoix[v].NoteOff();
        }
    }

    void Message(const unsigned char* d)
    {
        // The channel nibble is masked off, so messages on different channels act alike.
        const int status = d[0] & 0xF0;
        const int a = d[1] & 0x7F;
        const int b = d[2] & 0x7F;
        switch (status)
        {
        case 0x90:
            // A note-on with velocity 0 is a note-off in MIDI, hence the fall through.
            if (b > 0)
            {
                NoteOn(a, b);
                break;
            }
            [[fallthrough]];
        case 0x80:
            NoteOff(a);
            break;
        case 0xA0:
            for (CStandInVoice& v : mVoix)
                if (v.Active() && v.Note() == a)
                    v.SetPression(static_cast<float>(b) / 127.0f);
            break;
        case 0xD0:
            // Channel pressure carries its value in the first data byte, so `a` is used here and
            // not `b`.
            for (CStandInVoice& v : mVoix)
                if (v.Active())
                    v.SetPression(static_cast<float>(a) / 127.0f);
            break;
        case 0xE0:
        {
            // Fourteen bits, low seven first. 8192 gives 0.5 and 16383 gives exactly 1; 0 comes
            // out slightly below zero, which the clamp corrects.
            const int value = a | (b << 7);
            // Written to the engine's parameter, so getParameter reports the wheel too. Without
            // such a parameter the message has no effect. Reglages has already run for this block,
            // so the bend is heard from the next one.
            mEngine.setRoleValue(ERole::kPitchWheel,
                                 std::clamp(0.5f + static_cast<float>(value - 8192) / 16382.0f, 0.0f, 1.0f));
            break;
        }
        case 0xB0:
            Controleur(a, b);
            break;
        default:
            break;
        }
    }

    void Controleur(int controller, int value)
    {
        switch (controller)
        {
        case 1:
            mEngine.setRoleValue(ERole::kModWheel, static_cast<float>(value) / 127.0f);
            break;
        case 64:
            // The pedal is a switch here: 63 is up, 64 is down.
            Pedale(value >= 64);
            break;
        case 120: // all sound off
            mNbTenues = 0;
            for (int v = 0; v < kMaxVoices; ++v)
            {
                mSoutenue[v] = false;
                mVoix[v].Coupe();
            }
            break;
        case 121: // reset all controllers
            Pedale(false);
            mEngine.setRoleValue(ERole::kPitchWheel, 0.5f);
            for (CStandInVoice& v : mVoix)
                v.SetPression(0.0f);
            break;
        case 123: // all notes off, and the mode messages that imply it
        case 124:
        case 125:
        case 126:
        case 127:
            // Lifting the pedal also clears mPedale, so that notes played afterwards are not
            // sustained by a pedal position from before.
            Pedale(false);
            ToutesNotesOff();
            break;
        default:
            break;
        }
    }

    // Renders one block into mSortieG and mSortieD. The mode and settings come first, because the
    // notes started by the events depend on mModeApplique, mSensibilite and mSpread.
    void Bloc()
    {
        Performances();
        Reglages();

        // Events due in this block, each taken by the block whose start is nearest.
        const std::int64_t fin = mRendus + kTailleBloc / 2;
        // Stops at the first event not yet due, so events are played in arrival order. One whose
        // time has already passed is taken at once.
        while (mNbEvents > 0 && mEvents[mTete].time < fin)
        {
            Message(mEvents[mTete].data);
            mTete = (mTete + 1) % kMaxEvents;
            --mNbEvents;
        }

        // Both LFOs advance before the voices run, as the voices were given pointers to their
        // output buffers. One sample of the main LFO also serves as the block's single control
        // value.
        mLfo.GestionLfo(-1);
        mVibrato.GestionLfo(-1);
        mControle.lfoValue = mSortieLfo->data[0];

        std::fill(std::begin(mSortieG), std::end(mSortieG), 0.0f);
        std::fill(std::begin(mSortieD), std::end(mSortieD), 0.0f);
        for (CStandInVoice& v : mVoix)
            v.Bloc(mControle, mTravail, mSortieG, mSortieD);

        // The chorus comes before the echo, so the repeats carry the chorused sound.
        mChorus.Traite(mSortieG, mSortieD, kTailleBloc, mChorusMix, mChorusCentre);
        mEcho.Traite(mSortieG, mSortieD, kTailleBloc, mEchoMix, mCharacter.delayMs);
        for (int i = 0; i < kTailleBloc; ++i)
        {
            // Each sample closes 2% of the gap, about 64% after 50 samples, which avoids clicks
            // when the level moves. Applied after the effects, the gain also covers the echo's
            // tail.
            mGain += (mGainCible - mGain) * 0.02f;
            mSortieG[i] *= mGain;
            mSortieD[i] *= mGain;
        }
        mRendus += kTailleBloc;
    }

    CStandInEngine& mEngine;
    // A reference into the engine's table, not a copy, so that table has to outlive this object.
    const SCharacter& mCharacter;

    CBufferPoolAudio mPool;
    float* mBlocs[kNbBlocsPool] = {};
    CStandInVoice mVoix[kMaxVoices];
    bool mSoutenue[kMaxVoices] = {}; // released while the pedal is down
    CLfo mLfo, mVibrato;
    Buffer_Audio* mSortieLfo = nullptr;
    Buffer_Audio* mSortieVibrato = nullptr;
    CChorus mChorus;
    CEcho mEcho;
    SVoiceControl mControle;
    float mTravail[256] = {};

    float mFreqEch = 0.0f;
    float mTempo = kDefaultTempo;
    int mModeApplique = -1;
    int mVoixAppliquees = -1;
    bool mPedale = false;
    float mSensibilite = 0.0f;
    float mSpread = 0.0f;
    float mChorusMix = 0.0f, mChorusCentre = 5.0f, mEchoMix = 0.0f;
    float mGainCible = 0.0f, mGain = 0.0f;
    double mPhaseSequence = 0.0;

    static constexpr int kMaxTenues = 16;
    // Keys held in mono and unison modes, oldest first and without duplicates; the last entry is
    // the note that sounds.
    int mTenues[kMaxTenues] = {};
    int mNbTenues = 0;

    SEvent mEvents[kMaxEvents] = {};
    // Oldest waiting event; the ring's free slot lies mNbEvents places further on.
    int mTete = 0;
    int mNbEvents = 0;
    std::int64_t mSortis = 0; // frames handed out
    // Runs ahead of mSortis by the frames of the current block not yet handed out.
    std::int64_t mRendus = 0; // frames rendered

    float mSortieG[kTailleBloc] = {};
    float mSortieD[kTailleBloc] = {};
    int mLecture = kTailleBloc; // next frame of the block to hand out
};

// ---------------------------------------------------------------------------------

namespace {

// Chooses the programs at construction: the store in the instrument's folder if it loads,
// otherwise one built from the table.
CStandInStore installedStore(const SInstrumentTable& table)
{
    CStandInStore store;
    std::string error;
    const std::string folder = CStandInStore::folderOf(table);
    if (store.load(folder, table, error))
    {
        // A load can succeed and still leave a message, which is printed while the store is used.
        if (!error.empty())
            std::fprintf(stderr, "%s\n", error.c_str());
        return store;
    }
    // Nothing installed is not worth a message; a store that is there and cannot
    // be read is.
    struct stat st {};
    // Tells a missing store from an unreadable one: only if factory.bank exists is the failure
    // reported.
    if (::stat((folder + "/factory.bank").c_str(), &st) == 0)
        std::fprintf(stderr, "%s; playing the built-in programs\n", error.c_str());
    return CStandInStore::fromTable(table);
}

} // namespace

CStandInEngine::CStandInEngine(const SInstrumentTable& table, audioMasterCallback host)
    : CStandInEngine(table, installedStore(table), host)
{
}

// The lookup tables must be complete before applyPreset, which goes through mRoleIndex, and the
// renderer is made last because it reads the engine's table. Throws std::bad_alloc if the renderer
// cannot allocate its chorus.
CStandInEngine::CStandInEngine(const SInstrumentTable& table, CStandInStore store, audioMasterCallback host)
    : mTable(table), mStore(std::move(store)), mHost(host),
      mParams(new std::atomic<float>[static_cast<std::size_t>(table.numParameters)]),
      mInfoOfIndex(new short[static_cast<std::size_t>(table.numParameters)])
{
    for (int i = 0; i < mTable.numParameters; ++i)
    {
        mParams[i].store(0.0f, std::memory_order_relaxed);
        // -1 marks an index with no description and, in mRoleIndex, a role this instrument lacks.
        // new[] does not set the shorts, so each is written here.
        mInfoOfIndex[i] = -1;
    }
    std::fill(std::begin(mRoleIndex), std::end(mRoleIndex), -1);
    for (int p = 0; p < mTable.numParams; ++p)
    {
        const SParamInfo& param = mTable.params[p];
        mInfoOfIndex[param.index] = static_cast<short>(p);
        mRoleIndex[static_cast<int>(param.role)] = param.index;
    }
    // Performance types are numbered 1 to 5, so slot 0 is a filler and the table's arrays are read
    // at type - 1.
    mPerf[0].store(0);
    for (int type = 1; type <= 5; ++type)
        mPerf[type].store(mTable.performance.defaultValue[type - 1]);
    if (!mStore.presets().empty())
        applyPreset(mStore.presets().front());

    mRendu = std::make_unique<CRendu>(*this);
    if (!mRendu->Init())
        throw std::bad_alloc();
}

// Defined here, where CRendu is complete, because deleting it through a smart pointer needs the
// full type.
CStandInEngine::~CStandInEngine() = default;

// Two steps: the parameter index gives a position in the table's list, which gives the
// description. Null means out of range or an index the table does not describe.
const SParamInfo* CStandInEngine::info(int index) const
{
    if (index < 0 || index >= mTable.numParameters || mInfoOfIndex[index] < 0)
        return nullptr;
    return &mTable.params[mInfoOfIndex[index]];
}

// The fallback is for an instrument without this role; a stored 0 is returned as 0.
float CStandInEngine::roleValue(ERole role, float fallback) const
{
    const int index = mRoleIndex[static_cast<int>(role)];
    return index >= 0 ? mParams[index].load(std::memory_order_relaxed) : fallback;
}

void CStandInEngine::setRoleValue(ERole role, float value)
{
    const int index = mRoleIndex[static_cast<int>(role)];
    if (index >= 0)
        mParams[index].store(value, std::memory_order_relaxed);
}

// Turns the raw choice into a usable value by way of the capability word for its type, so
// out-of-range choices are resolved here and not when stored. `type` must lie within mPerf.
int CStandInEngine::performance(int type) const
{
    const SPerformance& perf = mTable.performance;
    const int value = mPerf[type].load(std::memory_order_relaxed);
    switch (type)
    {
    case 1:
    {
        const std::uint32_t word = perf.capability[0];
        const bool linear = (word & 0x10000u) != 0;
        // When linear bending is offered it is choice 0 and the ranges start at 1. With the word
        // 0x10C02, low 2 and high 12, choice 0 gives -1, 1 gives 2, 5 gives 6 and 20 gives 12.
        if (linear && value <= 0)
            return -1;
        const int low = static_cast<int>(word & 0xFFu);
        const int high = static_cast<int>(word >> 8 & 0xFFu);
        if (high < low)
            return 2;
        return std::clamp(low + value - (linear ? 1 : 0), low, high);
    }
    case 2:
    {
        // Bits 0, 1 and 2 stand for mono, unison and polyphonic. If bits 0 and 2 are set, choice 1
        // is polyphonic; with none set the answer is polyphonic as well.
        const int mode = nthSetBit(perf.capability[1], value, 3);
        return mode < 0 ? 2 : mode;
    }
    case 3:
    {
        const int bit = nthSetBit(perf.capability[2], value, 32);
        // Bit n offers n + 1 voices: with bits 0, 3 and 7 set, choice 1 gives 4 voices. An empty
        // word means the count is fixed.
        return bit < 0 ? perf.fixedVoices : bit + 1;
    }
    case 4:
    {
        // Scanning 31 bits keeps the result within the 31 entries of kStepBeats.
        const int bit = nthSetBit(perf.capability[3], value, 31);
        return bit < 0 ? kStepT4 : bit;
    }
    case 5:
        return perf.capability[4] != 0 && value != 0 ? 1 : 0;
    default:
        return 0;
    }
}

int CStandInEngine::getPerfParCapability(int type)
{
    if (type == 0)
        return 1;
    if (type < 1 || type > 5)
        return 0;
    return static_cast<int>(mTable.performance.capability[type - 1]);
}

// Returns the raw choice as stored, not the value performance() makes of it.
int CStandInEngine::getPerfParValue(int type)
{
    return type >= 1 && type <= 5 ? mPerf[type].load(std::memory_order_relaxed) : 0;
}

void CStandInEngine::setPerfParValue(int type, int value)
{
    if (type >= 1 && type <= 5)
        mPerf[type].store(value, std::memory_order_relaxed);
}

void CStandInEngine::protectedSynthInit(audioMasterCallback host, void*)
{
    mHost.store(host, std::memory_order_relaxed);
}

// effClose deletes the engine, so it must have been created with new and must not be touched
// afterwards.
long CStandInEngine::dispatch(long opcode, long, long, void* ptr, float)
{
    if (opcode == effClose)
    {
        delete this;
        return 0;
    }
    if (opcode == effProcessEvents && ptr != nullptr)
        mRendu->Evenements(*static_cast<const VstEvents*>(ptr));
    return 0;
}

void CStandInEngine::process(float**, float** outputs, long frames)
{
    if (outputs == nullptr || outputs[0] == nullptr || outputs[1] == nullptr || frames <= 0)
        return;
    // The cap keeps the long count within the int that Process takes.
    mRendu->Process(outputs[0], outputs[1], static_cast<int>(std::min(frames, 1L << 20)));
}

void CStandInEngine::setSampleRate(float rate)
{
    // A rate outside the range leaves the current one in force; NaN fails both comparisons and is
    // refused too.
    if (rate >= 8000.0f && rate <= 384000.0f)
        mRate.store(rate, std::memory_order_relaxed);
}

void CStandInEngine::setParameter(int index, float value)
{
    // Values are stored without clamping to 0..1, and Reglages limits them where it matters.
    // Non-finite ones are refused because std::clamp would let a NaN through into the sound.
    if (index >= 0 && index < mTable.numParameters && std::isfinite(value))
        mParams[index].store(value, std::memory_order_relaxed);
}

float CStandInEngine::getParameter(int index)
{
    return index >= 0 && index < mTable.numParameters ? mParams[index].load(std::memory_order_relaxed) : 0.0f;
}

int CStandInEngine::getNumParameters()
{
    return mTable.numParameters;
}

// Parameters without a role answer a generic name; indexes outside the engine, "".
void CStandInEngine::getParameterName(int index, char* name)
{
    if (name == nullptr)
        return;
    if (const SParamInfo* p = info(index))
        copyName(name, p->name);
    else if (index >= 0 && index < mTable.numParameters)
        std::snprintf(name, kNameSize, "P%d", index);
    else
        name[0] = '\0';
}

void CStandInEngine::getParameterLongName(int index, char* name)
{
    if (name == nullptr)
        return;
    if (const SParamInfo* p = info(index))
        copyName(name, p->longName);
    else if (index >= 0 && index < mTable.numParameters)
        std::snprintf(name, kNameSize, "Unused %d", index);
    else
        name[0] = '\0';
}

int CStandInEngine::isParameterPertinent(int index)
{
    return info(index) != nullptr ? 1 : 0;
}

bool CStandInEngine::isBankFactory(int bank)
{
    return bank >= 0 && bank < getNbBank() && mStore.banks()[static_cast<std::size_t>(bank)].factory;
}

int CStandInEngine::getNbBank()
{
    return static_cast<int>(mStore.banks().size());
}

int CStandInEngine::getNbSubbank(int bank)
{
    return bank >= 0 && bank < getNbBank() ? static_cast<int>(mStore.banks()[static_cast<std::size_t>(bank)].subBanks.size())
                                           : 0;
}

int CStandInEngine::getNbPreset(int bank, int subBank)
{
    return mStore.presetCount(bank, subBank);
}

void CStandInEngine::getBankName(char* name, int bank)
{
    copyName(name, bank >= 0 && bank < getNbBank() ? mStore.banks()[static_cast<std::size_t>(bank)].name.c_str() : "");
}

void CStandInEngine::getSubbankName(char* name, int bank, int subBank)
{
    // getNbSubbank answers 0 for a bad bank, so `valid` is false then and neither list is indexed.
    const bool valid = subBank >= 0 && subBank < getNbSubbank(bank);
    copyName(name, valid ? mStore.banks()[static_cast<std::size_t>(bank)].subBanks[static_cast<std::size_t>(subBank)].c_str()
                         : "");
}

void CStandInEngine::getPresetName(char* name, int bank, int subBank, int preset)
{
    const SStorePreset* p = mStore.presetAt(bank, subBank, preset);
    copyName(name, p != nullptr ? p->name.c_str() : "");
}

void CStandInEngine::applyPreset(const SStorePreset& preset)
{
    // Defaults go in first, so that roles the preset does not mention do not keep the previous
    // program's values.
    for (int p = 0; p < mTable.numParams; ++p)
        mParams[mTable.params[p].index].store(mTable.params[p].defaultValue, std::memory_order_relaxed);
    for (const SPresetValue& value : preset.values)
        setRoleValue(value.role, value.value);
    for (int type = 1; type <= 5; ++type)
        if (preset.perf[type - 1] >= 0)
            mPerf[type].store(preset.perf[type - 1], std::memory_order_relaxed);
}

void CStandInEngine::setPreset(int bank, int subBank, int preset)
{
    if (const SStorePreset* p = mStore.presetAt(bank, subBank, preset))
        applyPreset(*p);
}

void CStandInEngine::setPresetByUid(const char* uid)
{
    if (const SStorePreset* p = mStore.presetByUid(uid))
        applyPreset(*p);
}

// Follows the same limits as VoixUnisson but reads the current settings, so the answer is up to
// date even before the next block applies them.
void CStandInEngine::getPolyphony(int& voices, bool& unison)
{
    const int mode = performance(2);
    const int count = performance(3);
    unison = mode == 1;
    voices = mode == 0 ? 1 : mode == 1 ? std::min(count, kMaxUnison) : count;
}

namespace {

// Gives the current program half the depth of `role` when it has none.
int adaptDepth(CStandInEngine& engine, ERole role)
{
    if (engine.roleIndex(role) < 0)
        return kAdaptNotSupported;
    if (engine.roleValue(role, 0.0f) > 0.0f)
        return kAdaptAlreadyResponds;
    engine.setRoleValue(role, 0.5f);
    return kAdaptDone;
}

} // namespace

// A depth of 0.5 gives up to 0.3 semitone of vibrato at full wheel, from the factor 0.6 in
// Reglages.
int CStandInEngine::adaptCurrentProgramMW()
{
    return adaptDepth(*this, ERole::kMwDepth);
}

// A depth of 0.5 sets pressureSemis to 12.
int CStandInEngine::adaptCurrentProgramAT()
{
    return adaptDepth(*this, ERole::kAtDepth);
}

} // namespace standin
