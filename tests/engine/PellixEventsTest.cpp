// The engine object's frame: construction, host queries, the chunk, the MIDI event
// table, the note queue with frame offsets, rendering and the host tempo.
#include "EngineTestSupport.h"

#include "common/AllocCounter.h"
#include "engine/PellixCatalogue.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{

using engine_test::Evenement;
using engine_test::PellixTest;

class PellixFrameTest : public PellixTest
{
protected:
    void SetUp() override
    {
        // The order matters. ControlMidiVide runs before the engine is built, and the two
        // generator resets run after it, because construction already applies a program to the
        // generator and later tests compare exact note counts. mInits is left alone, so the
        // construction test can still read it.
        ControlMidiVide();
        mMoteur = Moteur();
        mSon->mNotes.clear();
        mSon->mEnAttente = 0;
    }

    // GoogleTest builds a new fixture object for each test, so parameters, tempo and pedal
    // polarity learned in one test do not reach the next.
    std::unique_ptr<Pellix> mMoteur;
};

TEST_F(PellixFrameTest, ConstructionAnnouncesTheEngineAndLoadsTheDefaultProgram)
{
    AEffect* effect = mMoteur->getAeffect();
    EXPECT_EQ(effect->magic, kEffectMagic);
    EXPECT_EQ(effect->numPrograms, 1);
    EXPECT_EQ(effect->numParams, 108);
    EXPECT_EQ(effect->numInputs, 2);
    EXPECT_EQ(effect->numOutputs, 2);
    EXPECT_EQ(effect->uniqueID, 0x005A3659);
    // Masking and comparing with the same mask demands all three bits at once; a plain non-zero
    // test would pass with just one of them. Other flag bits stay unchecked, apart from the two
    // that must be clear below.
    EXPECT_EQ(effect->flags & (effFlagsCanReplacing | effFlagsProgramChunks | effFlagsIsSynth),
              effFlagsCanReplacing | effFlagsProgramChunks | effFlagsIsSynth);
    EXPECT_EQ(effect->flags & (effFlagsHasVu | effFlagsHasClip), 0);
    EXPECT_EQ(mSon->mInits, 1);
    // No preset on disk: the default program, applied to the generator.
    EXPECT_STREQ(mMoteur->GetProgramme().mEntete, "Pellix V1.0");
    EXPECT_EQ(mMoteur->getParameter(PellixParam::MODE_JEUX), 1.0f);
    EXPECT_EQ(mMoteur->getParameter(PellixParam::SYNTH_MODE), 0.0f);
    EXPECT_EQ(mMoteur->GetTempo(), 120.0f);
    EXPECT_EQ(mMoteur->GetNbrFichierCourant(), 1);  // the All bank alone
}

TEST_F(PellixFrameTest, HostQueries)
{
    char text[256];
    EXPECT_TRUE(mMoteur->getEffectName(text));
    EXPECT_STREQ(text, "Pellix");
    EXPECT_TRUE(mMoteur->getProductString(text));
    EXPECT_STREQ(text, "Pellix");
    EXPECT_TRUE(mMoteur->getVendorString(text));
    EXPECT_STREQ(text, "Quenvar");
    EXPECT_EQ(mMoteur->getVendorVersion(), 1210);

    const std::pair<const char*, int> can[] = {{"receiveVstEvents", 1},  {"receiveVstMidiEvent", 1},
                                               {"midiProgramNames", 1},  {"receiveVstEvent", -1},
                                               {"sendVstMidiEvent", -1}, {"", -1}};
    for (const auto& c : can)
    {
        // The name is copied into the writable buffer first, as the literals in the table are
        // const. The answers are 1 for yes and -1 for an explicit no, so a caller must not treat
        // the result as a boolean: -1 would count as true.
        std::strcpy(text, c.first);
        EXPECT_EQ(mMoteur->canDo(text), c.second) << c.first;
    }

    VstPinProperties pin{};
    // The pin index counts from 0 while the label counts from 1, so index 1 reads "Pellix 2".
    // Index 2 is refused because the engine has two outputs.
    EXPECT_TRUE(mMoteur->getOutputProperties(1, &pin));
    EXPECT_STREQ(pin.label, "Pellix 2");
    EXPECT_EQ(pin.flags, 3);
    EXPECT_FALSE(mMoteur->getOutputProperties(2, &pin));

    EXPECT_TRUE(mMoteur->getProgramNameIndexed(0, 0, text));
    EXPECT_STREQ(text, "default");
    EXPECT_FALSE(mMoteur->getProgramNameIndexed(0, 1, text));
    EXPECT_TRUE(mMoteur->copyProgram(0));
    EXPECT_FALSE(mMoteur->copyProgram(1));
    EXPECT_EQ(mMoteur->getVu(), 0.5f);
    EXPECT_EQ(mMoteur->getMidiProgramName(0, nullptr), -1);
    EXPECT_EQ(mMoteur->getCurrentMidiProgram(0, nullptr), -1);
    EXPECT_EQ(mMoteur->getMidiProgramCategory(0, nullptr), 0);
    EXPECT_TRUE(mMoteur->setViewPosition(10, 20));
    // Starting at -1 proves that getViewPosition writes both values. The position set just before
    // is accepted but not kept: 10, 20 reads back as 0, 0.
    int x = -1, y = -1;
    mMoteur->getViewPosition(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    mMoteur->getParameterLabel(3, text);
    EXPECT_STREQ(text, " ");
    mMoteur->getParameterName(52, text);
    EXPECT_STREQ(text, "SpeedLfo1");
    EXPECT_EQ(mMoteur->getPlugSpecific(), &mIdentite);
}

TEST_F(PellixFrameTest, HostStringsAndDetection)
{
    // The answers are not exclusive: the third row is recognised by two queries at once. The last
    // row adds one character to a vendor name that matches two rows earlier and is no longer
    // recognised, so the vendor is compared whole and not as a prefix.
    const struct
    {
        const char* vendor;
        const char* product;
        bool dxi, rtas, mas, audioUnit, logic;
    } hosts[] = {
        {"FXpansion Audio", "x", true, false, false, false, false},
        {"ProTools", "x", false, true, false, false, false},
        {"DigitalPerformer", "Logic", false, false, true, false, true},
        {"QuenvarAudioUnit", "", false, false, false, true, true},
        {"QuenvarLumvane", "Logic Pro", false, false, false, false, true},
        {"QuenvarAudioUnit2", "Cubase", false, false, false, false, false},
    };
    for (const auto& host : hosts)
    {
        mHote.mVendeur = host.vendor;
        mHote.mProduit = host.product;
        EXPECT_EQ(mMoteur->isRunningDXI(), host.dxi) << host.vendor;
        EXPECT_EQ(mMoteur->isRunningRTAS(), host.rtas) << host.vendor;
        EXPECT_EQ(mMoteur->isRunningMAS(), host.mas) << host.vendor;
        EXPECT_EQ(mMoteur->isRunningAudioUnit(), host.audioUnit) << host.vendor;
        EXPECT_EQ(mMoteur->isRunningLogic(), host.logic) << host.vendor;
        EXPECT_FALSE(mMoteur->isRunningFL4());
    }
    // A host vendor longer than the host buffer is cut, never written past it.
    mHote.mVendeur = std::string(200, 'v');
    // The buffer has 8 spare bytes filled with 'x' as a guard. The longest result has
    // kVstMaxVendorStrLen - 1 characters plus its terminator, so the byte at index
    // kVstMaxVendorStrLen is the first that must stay untouched.
    char text[kVstMaxVendorStrLen + 8];
    std::memset(text, 'x', sizeof text);
    mMoteur->getHostVendorString(text);
    EXPECT_EQ(std::strlen(text), static_cast<std::size_t>(kVstMaxVendorStrLen - 1));
    EXPECT_EQ(text[kVstMaxVendorStrLen], 'x');
}

// Switching the mains on through the dispatcher must lead to one request for MIDI. The opcode log
// is emptied first so that calls made during construction are not counted.
TEST_F(PellixFrameTest, ResumeAsksForMidiAndAutomationReportsOnlyHostParameters)
{
    mHote.mOpcodes.clear();
    mMoteur->dispatcher(effMainsChanged, 0, 1, nullptr, 0.0f);
    ASSERT_EQ(mHote.Compte(audioMasterWantMidi), 1);
    mMoteur->setParameterAutomated(17, 0.25f);
    // The host knows 108 parameters, numbered 0 to 107, so 108 is the first internal one. Its
    // value is stored like the others, but the host gets no automation report for an index it does
    // not have.
    mMoteur->setParameterAutomated(108, 0.75f);
    ASSERT_EQ(mHote.mAutomations.size(), 1u);
    EXPECT_EQ(mHote.mAutomations[0].first, 17);
    EXPECT_EQ(mHote.mAutomations[0].second, 0.25f);
    EXPECT_EQ(mMoteur->getParameter(17), 0.25f);
    EXPECT_EQ(mMoteur->getParameter(108), 0.75f);
}

// --- Event table ---

TEST_F(PellixFrameTest, ControllerAndPressureMessagesSetTheirParameters)
{
    // Pitch bend joins two 7-bit halves as (data2 * 128 + data1) / 16384: 64 and 0 give 8192 /
    // 16384 = 0.5, and 127 and 127 give 16383 / 16384, so full bend stays just under 1. Key
    // pressure (0xA0) carries its amount in data2 after the note number, while channel pressure
    // (0xD0) carries it in data1.
    const struct
    {
        int status, data1, data2, parameter;
        float value;
    } cases[] = {
        {0xE0, 0, 64, PellixParam::PITCH_WHEEL_CONTROL, 0.5f},
        {0xE0, 127, 127, PellixParam::PITCH_WHEEL_CONTROL, 16383.0f / 16384.0f},
        {0xE0, 0, 0, PellixParam::PITCH_WHEEL_CONTROL, 0.0f},
        {0xA0, 60, 127, PellixParam::AFTERTOUCH_CONTROL, 1.0f},
        {0xD0, 64, 0, PellixParam::AFTERTOUCH_CONTROL, 64.0f / 127.0f},
        {0xB0, 1, 127, PellixParam::MODULATION_WHEEL_CONTROL, 1.0f},
        {0xB0, 11, 127, PellixParam::FOOT_WHEEL_CONTROL, 1.0f},
    };
    for (const auto& c : cases)
    {
        Envoie(*mMoteur, c.status, c.data1, c.data2);
        EXPECT_EQ(mMoteur->getParameter(c.parameter), c.value) << std::hex << c.status << " " << c.data1;
    }
    // Reading the MIDI activity state also clears it, so one burst of messages is reported once. A
    // second reader of the same engine would miss it.
    EXPECT_EQ(mMoteur->GetEtatMidi(), 1);
    EXPECT_EQ(mMoteur->GetEtatMidi(), 0);
}

// The first value received on controller 64 is taken as the pressed position, whichever end it is.
// After a first 127, 0 means released; after a first 0, 127 means released. The engine remembers
// this choice, so the opposite case needs a second engine.
TEST_F(PellixFrameTest, SustainPolarityFollowsTheFirstPedalValue)
{
    Envoie(*mMoteur, 0xB0, 64, 127);
    EXPECT_EQ(mMoteur->getParameter(PellixParam::FOOT_WHEEL_CONTROL), 1.0f);
    Envoie(*mMoteur, 0xB0, 64, 0);
    EXPECT_EQ(mMoteur->getParameter(PellixParam::FOOT_WHEEL_CONTROL), 0.0f);

    auto inverted = Moteur();
    Envoie(*inverted, 0xB0, 64, 0);
    EXPECT_EQ(inverted->getParameter(PellixParam::FOOT_WHEEL_CONTROL), 1.0f);
    Envoie(*inverted, 0xB0, 64, 127);
    EXPECT_EQ(inverted->getParameter(PellixParam::FOOT_WHEEL_CONTROL), 0.0f);
}

// The generator works in steps of 32 samples, and an event is handed over at the first step
// boundary at or after its offset. With 44 frames the boundaries are 0, 32 and the block end at
// 44: offset 0 plays at 0, offset 10 at 32, offsets 33 and 40 at 44. The logged kind is 3 for note
// on and 4 for note off, and all notes off appears as note -1.
TEST_F(PellixFrameTest, NotesAndAllNotesOffPlayAtTheirFrameOffsets)
{
    Envoie(*mMoteur, 0x90, 60, 100, 0);
    Envoie(*mMoteur, 0x90, 62, 0, 10);      // velocity 0: a note off
    // 64 + 128 = 192, and 192 & 0x7F = 64, so note 64 is released. The release velocity 5 is
    // dropped: note offs are logged with velocity 0.
    Envoie(*mMoteur, 0x80, 64 + 128, 5, 33); // note number masked to 7 bits
    Envoie(*mMoteur, 0xB0, 123, 0, 40);     // all notes off
    Rendu(*mMoteur, 44);
    ASSERT_EQ(mSon->mNotes.size(), 4u);
    const struct
    {
        int kind, note, velocity;
        long frame;
    } expected[] = {{3, 60, 100, 0}, {4, 62, 0, 32}, {4, 64, 0, 44}, {4, -1, 0, 44}};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(mSon->mNotes[i].kind, expected[i].kind) << i;
        EXPECT_EQ(mSon->mNotes[i].note, expected[i].note) << i;
        EXPECT_EQ(mSon->mNotes[i].velocity, expected[i].velocity) << i;
        EXPECT_EQ(mSon->mNotes[i].frame, expected[i].frame) << i;
    }
    // Every controller 123..127 stops all notes.
    mSon->mNotes.clear();
    // Eight controllers are sent, but 120 to 122 must leave the notes alone, so five entries are
    // expected.
    for (int controller = 120; controller <= 127; ++controller)
        Envoie(*mMoteur, 0xB0, controller, 0, 0);
    Rendu(*mMoteur, 10);
    EXPECT_EQ(mSon->mNotes.size(), 5u);
}

// The parameter counts channels from 1 and uses 0 for all of them, while the low four bits of the
// status byte count from 0. Setting 3 therefore accepts 0x92 and rejects 0x90 and 0xE0. The filter
// covers controllers as well as notes: the pitch wheel stays at its centre, 0.5.
TEST_F(PellixFrameTest, ChannelFilter)
{
    mMoteur->setParameter(PellixParam::MIDI_CHANNEL, 3.0f);
    Envoie(*mMoteur, 0x92, 60, 100);
    Envoie(*mMoteur, 0x90, 61, 100);
    Envoie(*mMoteur, 0xE0, 0, 0);  // other channel: not applied
    Rendu(*mMoteur, 32);
    ASSERT_EQ(mSon->mNotes.size(), 1u);
    EXPECT_EQ(mSon->mNotes[0].note, 60);
    EXPECT_EQ(mMoteur->getParameter(PellixParam::PITCH_WHEEL_CONTROL), 0.5f);

    mMoteur->setParameter(PellixParam::MIDI_CHANNEL, 0.0f);
    mSon->mNotes.clear();
    Envoie(*mMoteur, 0x92, 60, 100);
    Envoie(*mMoteur, 0x90, 61, 100);
    Rendu(*mMoteur, 32);
    EXPECT_EQ(mSon->mNotes.size(), 2u);
}

TEST_F(PellixFrameTest, MidiChannelChangesStopNotesOnlyWhenTheChannelChanges)
{
    const int before = mSon->mAllNoteOffs;
    mMoteur->setParameter(PellixParam::MIDI_CHANNEL, 0.0f);
    EXPECT_EQ(mSon->mAllNoteOffs, before);
    // The fraction is cut off, not rounded, so 5.7 selects channel 5, and the program record holds
    // the cleaned 5.0 instead of the raw value.
    mMoteur->setParameter(PellixParam::MIDI_CHANNEL, 5.7f);
    EXPECT_EQ(mSon->mAllNoteOffs, before + 1);
    EXPECT_EQ(mMoteur->GetMidiChannel(), 5);
    EXPECT_EQ(mMoteur->GetProgramme().mCanalMidi, 5.0f);
    // Values that name no channel mean all channels.
    for (float value : {20.0f, -3.0f, std::numeric_limits<float>::quiet_NaN(),
                        std::numeric_limits<float>::infinity()})
    {
        // Going back to channel 5 each time makes the following 0 a real result and not a leftover
        // from the previous value. Converting NaN or infinity to int is undefined in C++, so such
        // values must be sorted out while still floats.
        mMoteur->setParameter(PellixParam::MIDI_CHANNEL, 5.0f);
        mMoteur->setParameter(PellixParam::MIDI_CHANNEL, value);
        EXPECT_EQ(mMoteur->GetMidiChannel(), 0) << value;
    }
}

// 0xF8 is a system message without a channel, and 0x45 lacks the high bit that marks a status
// byte. Neither may count as MIDI activity. Events of another type and a null list are passed over
// too, while processEvents still returns 1.
TEST_F(PellixFrameTest, SystemAndDataBytesAreSkipped)
{
    Envoie(*mMoteur, 0xF8, 0, 0);
    Envoie(*mMoteur, 0x45, 60, 100);
    EXPECT_EQ(mMoteur->GetEtatMidi(), 0);
    VstEvent other{};
    other.type = 6;
    VstEvents list{};
    list.numEvents = 1;
    list.events[0] = &other;
    EXPECT_EQ(mMoteur->processEvents(&list), 1);
    EXPECT_EQ(mMoteur->processEvents(nullptr), 1);
    Rendu(*mMoteur, 8);
    EXPECT_TRUE(mSon->mNotes.empty());
}

TEST_F(PellixFrameTest, AHostBlockPlaysAtMost127NoteEvents)
{
    for (int i = 0; i < 130; ++i)
        Envoie(*mMoteur, 0x90, 21 + i % 100, 100, 0);
    // The generator's own limit is raised out of the way, so that what is measured is the engine's
    // queue. Of 130 notes the last 3 are lost for good: the second render adds nothing.
    mSon->mCapacite = 1000;
    Rendu(*mMoteur, 32);
    ASSERT_EQ(mSon->mNotes.size(), 127u);
    for (int i = 0; i < 127; ++i)
        EXPECT_EQ(mSon->mNotes[i].note, 21 + i % 100);
    Rendu(*mMoteur, 32);
    EXPECT_EQ(mSon->mNotes.size(), 127u);
}

// Notes that do not fit are kept in order and retried after the generator has rendered a step.
// Here 63 go in at frame 0 and the other 37 at the end of the 10-frame block. The velocity 1 + i %
// 127 cannot be 0, which would turn a note on into a note off.
TEST_F(PellixFrameTest, EventsTheGeneratorCannotTakeWaitForItsNextStep)
{
    // 100 events due at once; the generator takes 63 between two blocks.
    for (int i = 0; i < 100; ++i)
        Envoie(*mMoteur, 0x90, 21 + i, 1 + i % 127, 0);
    Rendu(*mMoteur, 10);
    ASSERT_EQ(mSon->mNotes.size(), 100u);
    for (int i = 0; i < 100; ++i)
    {
        EXPECT_EQ(mSon->mNotes[i].note, 21 + i) << i;
        EXPECT_EQ(mSon->mNotes[i].frame, i < 63 ? 0 : 10) << i;
    }
}

TEST_F(PellixFrameTest, EventsTheGeneratorCannotTakeWaitForTheNextHostBlock)
{
    // The generator renders 32 samples and 10 are used, leaving 22. The next two renders bring
    // that to 12 and then 2 without a new step, so the generator accepts nothing beyond the first
    // 63. The fourth render needs 10, finds 2 and starts a step, which lets the 37 waiting notes
    // in. The late note off queues behind them, giving 101.
    Rendu(*mMoteur, 10);  // the generator now holds 22 samples
    for (int i = 0; i < 100; ++i)
        Envoie(*mMoteur, 0x90, 21 + i, 1 + i % 127, 0);
    Rendu(*mMoteur, 10);  // no block is rendered: 63 taken, 37 wait
    EXPECT_EQ(mSon->mNotes.size(), 63u);
    Rendu(*mMoteur, 10);
    EXPECT_EQ(mSon->mNotes.size(), 63u);
    Envoie(*mMoteur, 0x80, 121, 0, 0);
    Rendu(*mMoteur, 10);  // a block is rendered: the rest follows, in order
    ASSERT_EQ(mSon->mNotes.size(), 101u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(mSon->mNotes[i].note, 21 + i) << i;
    EXPECT_EQ(mSon->mNotes[100].note, 121);
}

// The limit includes the block length itself: offset 20 in a 20-frame block still plays at its
// end, while 21 is discarded and does not carry over into the next block.
TEST_F(PellixFrameTest, EventsBeyondTheBlockAreDropped)
{
    Envoie(*mMoteur, 0x90, 60, 100, 20);
    Envoie(*mMoteur, 0x90, 61, 100, 21);
    Rendu(*mMoteur, 20);
    ASSERT_EQ(mSon->mNotes.size(), 1u);
    EXPECT_EQ(mSon->mNotes[0].note, 60);
    Rendu(*mMoteur, 32);
    EXPECT_EQ(mSon->mNotes.size(), 1u);
}

// A block of 0 frames must not be treated like a block that has ended: the due event stays queued
// and plays in the next block that has frames.
TEST_F(PellixFrameTest, AnEmptyBlockRendersNothingAndKeepsDueEvents)
{
    Envoie(*mMoteur, 0x80, 60, 0, 0);
    Rendu(*mMoteur, 0);
    EXPECT_TRUE(mSon->mNotes.empty());
    EXPECT_EQ(mSon->mLivres, 0);
    Rendu(*mMoteur, 4);
    ASSERT_EQ(mSon->mNotes.size(), 1u);
}

TEST_F(PellixFrameTest, RenderingFillsAnyBlockLengthAndAddsInProcess)
{
    mSon->mValeur = 0.25f;
    // These lengths fall below, on and above the 32-sample step, and what one call leaves over
    // feeds the next. The 33 frames, for example, use two steps and leave 31 samples for the
    // 44-frame call. The generator value is set before the first render so that leftovers carry it
    // too.
    for (int frames : {1, 31, 32, 33, 44, 100})
    {
        Rendu(*mMoteur, frames);
        for (int i = 0; i < frames; ++i)
            ASSERT_EQ(mGauche[i], 0.25f) << frames << " " << i;
    }
    // The buffers start at 1.0 to tell adding from overwriting: process must give 1.0 + 0.25 =
    // 1.25, where processReplacing would leave 0.25.
    std::vector<float> left(40, 1.0f), right(40, 1.0f);
    float* outputs[2] = {left.data(), right.data()};
    mMoteur->process(nullptr, outputs, 40);
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(left[i], 1.25f);
}

TEST_F(PellixFrameTest, RenderingAndEventsAllocateNothing)
{
    Evenement note(0x90, 60, 100, 3), bend(0xE0, 5, 70, 9), wheel(0xB0, 1, 90, 12);
    Rendu(*mMoteur, 44);
    float* outputs[2] = {mGauche.data(), mDroite.data()};
    mSon->mNotes.reserve(1000);
    mSon->mApplications.reserve(1000);
    mHote.mOpcodes.reserve(mHote.mOpcodes.size() + 100);
    mHote.mValeurs.reserve(mHote.mValeurs.size() + 100);
    testing_support::AllocationScope scope;
    for (int block = 0; block < 20; ++block)
    {
        mMoteur->processEvents(note.Liste());
        mMoteur->processEvents(bend.Liste());
        mMoteur->processEvents(wheel.Liste());
        mMoteur->processReplacing(nullptr, outputs, 44);
    }
    EXPECT_EQ(scope.count(), 0u);
}

// --- Tempo ---

TEST_F(PellixFrameTest, HostTempoIsClampedAndReappliesTheTempoSwitchesOnChange)
{
    const std::vector<int> switches = {PellixParam::SYNCHRO_DELAY, PellixParam::SYNCHRO_LFO,
                                       PellixParam::VN_LFO1_SYNC, PellixParam::VN_LFO2_SYNC};
    const struct
    {
        double host;
        int flags;
        float stored;
        bool reapplied;
    } cases[] = {
        {140.0, kVstTempoValid, 140.0f, true},
        {140.0, kVstTempoValid, 140.0f, false},  // unchanged
        {0.5, kVstTempoValid, 1.0f, true},
        {400.0, kVstTempoValid, 350.0f, true},
        {400.0, kVstTempoValid, 350.0f, false},  // still 350 after the clamp
        {90.0, 0, 350.0f, false},                // no valid tempo
        {std::numeric_limits<double>::quiet_NaN(), kVstTempoValid, 350.0f, false},
    };
    // Appliques returns the parameters applied since its last call and empties the list. This call
    // discards what construction applied, so that the first row sees just its own effect.
    mSon->Appliques();
    for (const auto& c : cases)
    {
        mHote.mInfo.tempo = c.host;
        mHote.mInfo.flags = c.flags;
        Rendu(*mMoteur, 8);
        EXPECT_EQ(mMoteur->GetTempo(), c.stored) << c.host;
        EXPECT_EQ(mSon->Appliques(), c.reapplied ? switches : std::vector<int>{}) << c.host;
    }
    mHote.mTemps = false;
    mHote.mOpcodes.clear();
    mHote.mValeurs.clear();
    Rendu(*mMoteur, 8);
    EXPECT_EQ(mMoteur->GetTempo(), 350.0f);
    ASSERT_EQ(mHote.Compte(audioMasterGetTime), 1);
    EXPECT_EQ(mHote.mValeurs.back(), 0x602);
}

// --- Chunk ---

TEST_F(PellixFrameTest, VendorCallExchangesTheLiveRecord)
{
    void* address = nullptr;
    EXPECT_EQ(mMoteur->vendorSpecific(kPellixTagVendeur, 0, nullptr, 0.0f), 1);
    EXPECT_EQ(mMoteur->vendorSpecific(kPellixTagVendeur, 0, &address, 1.0f), 1056);
    EXPECT_EQ(address, &mMoteur->GetProgramme());
    EXPECT_EQ(mMoteur->vendorSpecific(kPellixTagVendeur, 0, nullptr, -1.0f), kPellixIdentification);
    EXPECT_EQ(mMoteur->vendorSpecific(kPellixTagVendeur, 0, nullptr, 7.0f), 0);
    EXPECT_EQ(mMoteur->vendorSpecific(PellixFourCC('s', 't', 'C', 'A'), 0, &address, 1.0f), 0);
    EXPECT_EQ(mMoteur->vendorSpecific(kPellixTagVendeur, 0, nullptr, std::numeric_limits<float>::quiet_NaN()), 1);

    // Changes show in the caller's view of the record.
    mMoteur->setParameter(PellixParam::CUTOFF_FILTER, 0.125f);
    EXPECT_EQ(static_cast<CPellixProgram*>(address)->GetFloat(PellixOffset::CUTOFF_FILTER), 0.125f);
}

TEST_F(PellixFrameTest, IncomingChunkIsSwappedNamedAndReapplied)
{
    // This is a copy, so the edits below stay out of the engine until the vendor call loads it.
    // The engine has to notice the reversed byte order and undo it before reading any field.
    CPellixProgram record = mMoteur->GetProgramme();
    record.SetFloat(PellixOffset::VOLUME_GENERAL, 0.3f);
    record.ChangementNomProgramme("Factory", "Leads", "Solo 1");
    record.mCanalMidi = 16.9f;
    record.mModeSynthese = 1.0f;
    record.swapChunk();  // as a big-endian machine writes it

    mSon->Appliques();
    EXPECT_EQ(mMoteur->vendorSpecific(kPellixTagVendeur, 1056, &record, 2.0f), 0);
    EXPECT_EQ(mMoteur->getParameter(PellixParam::VOLUME_GENERAL), 0.3f);
    EXPECT_EQ(mMoteur->getParameter(PellixParam::SYNTH_MODE), 1.0f);
    EXPECT_EQ(mMoteur->GetMidiChannel(), 16);
    char bank[kPellixTailleNomMagasin], subBank[kPellixTailleNomMagasin], preset[kPellixTailleNomMagasin];
    mMoteur->GetNouveauxNoms(bank, subBank, preset);
    EXPECT_STREQ(bank, "Factory");
    EXPECT_STREQ(subBank, "Leads");
    EXPECT_STREQ(preset, "Solo 1");
    mMoteur->GetNomsRetenus(bank, subBank, preset);
    EXPECT_STREQ(preset, "Solo 1");

    // Parameters 0..193 in order, then the matrix masks; 156 after 0..155.
    const std::vector<int> applied = mSon->Appliques();
    std::vector<int> expected;
    for (int i = 0; i <= PellixParam::NBR_VOICES; ++i)
        expected.push_back(i);
    for (int i = PellixParam::MATRIX_LINE_1; i <= PellixParam::MATRIX_LINE_11; ++i)
        expected.push_back(i);
    // Comparing whole vectors checks the order and rules out repeated or extra applications, so
    // adding a parameter to the reload sequence means changing this list too.
    EXPECT_EQ(applied, expected);
}

// One byte less than the 1056-byte record is enough for a refusal, and the check must come before
// any copying: the byte comparison shows that no part of the 0x7F data reached the record.
TEST_F(PellixFrameTest, ShortOrMissingChunksAreRefused)
{
    const CPellixProgram before = mMoteur->GetProgramme();
    std::vector<unsigned char> bytes(1055, 0x7F);
    EXPECT_EQ(mMoteur->setChunkUnencrypted(bytes.data(), 1055, false), -1);
    EXPECT_EQ(mMoteur->setChunkUnencrypted(nullptr, 1056, false), -1);
    EXPECT_LT(mMoteur->vendorSpecific(kPellixTagVendeur, 100, bytes.data(), 2.0f), 0);
    EXPECT_EQ(std::memcmp(&before, &mMoteur->GetProgramme(), sizeof before), 0);
    // The host chunk call ignores every chunk.
    EXPECT_EQ(mMoteur->setChunk(bytes.data(), 1055, false), 0);
    void* data = nullptr;
    EXPECT_EQ(mMoteur->getChunk(&data, false), 1056);
    EXPECT_EQ(data, &mMoteur->GetProgramme());
}

// --- Parameters ---

TEST_F(PellixFrameTest, ParameterStoringRules)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        int index;
        float value, stored;
        bool applied;
    } cases[] = {
        {PellixParam::CUTOFF_FILTER, 1.5f, 1.5f, true},
        {PellixParam::CUTOFF_FILTER, nan, 0.0f, true},
        {PellixParam::WIDTH_OSC_TABLE1, 0.5f, 0.5f, true},
        {PellixParam::WIDTH_OSC_TABLE1, 1.2f, 95.5f / 95.0f, true},
        {PellixParam::NIVEAU_POINT2_ENV1, 1.4f, 1.0f, true},
        {PellixParam::NIVEAU_POINT2_ENV1, -0.2f, 0.0f, true},
        {PellixParam::MATRIX_AMOUNT3, 3.0f, 1.0f, true},
        {PellixParam::MATRIX_LINE_1, 5.0f, 5.0f, true},
        {PellixParam::MATRIX_LINE_1, nan, 0.0f, true},
        {PellixParam::MATRIX_LINE_1, 1e20f, 1e9f, true},
        {PellixParam::SAW_OSC1, 0.9f, 1.0f, false},  // stored 1.0: same state, nothing happens
        {PellixParam::SAW_OSC1, 0.2f, 0.2f, true},
        {PellixParam::SAW_OSC1, 0.0f, 0.2f, false},
        {PellixParam::FOOT_WHEEL_CONTROL, 0.7f, 0.7f, true},
        {205, 0.7f, 0.0f, false},
        {212, 0.7f, 0.0f, false},
    };
    for (const auto& c : cases)
    {
        mSon->Appliques();
        mMoteur->setParameter(c.index, c.value);
        EXPECT_EQ(mMoteur->getParameter(c.index), c.stored) << c.index << " " << c.value;
        EXPECT_EQ(mSon->Appliques(), c.applied ? std::vector<int>{c.index} : std::vector<int>{})
            << c.index << " " << c.value;
    }
    // Outside 0..220 nothing happens.
    const CPellixProgram before = mMoteur->GetProgramme();
    mMoteur->setParameter(-1, 0.3f);
    mMoteur->setParameter(221, 0.3f);
    EXPECT_EQ(std::memcmp(&before, &mMoteur->GetProgramme(), sizeof before), 0);
    EXPECT_EQ(mMoteur->getParameter(-1), 0.0f);
    EXPECT_EQ(mMoteur->getParameter(221), 0.0f);
}

// setParameter ignores a switch whose state does not change, but reloading a program must apply it
// anyway. If the reload obeyed that rule, stored and new state would always match and the
// generator would miss the switch.
TEST_F(PellixFrameTest, ChangesOnlySwitchesApplyDuringProgramReapplication)
{
    mMoteur->setParameter(PellixParam::SQUARE_OSC1, 0.0f);
    mSon->Appliques();
    mMoteur->setProgram(0);
    const std::vector<int> applied = mSon->Appliques();
    EXPECT_NE(std::find(applied.begin(), applied.end(), PellixParam::SQUARE_OSC1), applied.end());
}

TEST_F(PellixFrameTest, DisplayPreferencesLiveOutsideTheRecord)
{
    EXPECT_EQ(mMoteur->getParameter(217), 1.0f);  // no key yet
    const CPellixProgram before = mMoteur->GetProgramme();
    // These preferences are on or off, and exactly 0.5 counts as off while 0.51 counts as on. The
    // fallback 7 passed to GetPreference below is a value neither write can produce, so getting 0
    // shows that the key was really stored.
    mMoteur->setParameter(217, 0.5f);
    EXPECT_EQ(mMoteur->getParameter(217), 0.0f);
    mMoteur->setParameter(220, 0.51f);
    EXPECT_EQ(mMoteur->getParameter(220), 1.0f);
    EXPECT_EQ(mMoteur->GetPreference("ANIM_ON", 7), 0);
    EXPECT_TRUE(mMoteur->PreferencesModifiees());
    EXPECT_EQ(std::memcmp(&before, &mMoteur->GetProgramme(), sizeof before), 0);
}

// The rate arrives in the dispatcher's float argument and the block size in its integer one. Zero,
// negative and NaN rates must leave the generator at 48000.
TEST_F(PellixFrameTest, SampleRateReachesTheGeneratorAndNonsenseRatesAreIgnored)
{
    mMoteur->dispatcher(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    EXPECT_EQ(mSon->mTaux, 48000.0f);
    EXPECT_EQ(mMoteur->getSampleRate(), 48000.0f);
    for (float rate : {0.0f, -44100.0f, std::numeric_limits<float>::quiet_NaN()})
        mMoteur->setSampleRate(rate);
    EXPECT_EQ(mSon->mTaux, 48000.0f);
    mMoteur->dispatcher(effSetBlockSize, 0, 256, nullptr, 0.0f);
    EXPECT_EQ(mMoteur->getBlockSize(), 256);
}

}  // namespace

namespace
{

// This test uses the base fixture because it needs an engine with neither host nor identity, which
// PellixFrameTest would not build. Such an engine must still work: it fills in its own identity,
// and its colon-separated root name becomes the nested folders checked at the end.
TEST_F(PellixTest, WithoutAnIdentityTheEngineMakesItsOwn)
{
    Pellix engine(nullptr, nullptr);
    PluginSpecific* identity = engine.getPlugSpecific();
    ASSERT_NE(identity, nullptr);
    EXPECT_EQ(identity->mRootName, "Quenvar:Brimvale:Vantor");
    EXPECT_EQ(identity->getFirstChunkName(), "PELLIX");
    EXPECT_EQ(identity->mMacFileCreator, MakeFourCharCode('Q', 'p', 'e', 'l'));
    EXPECT_EQ(identity->mMacFileTypeBank, MakeFourCharCode('M', 'p', 'e', 'l'));
    EXPECT_EQ(identity->mMacFileTypeOther, 0);
    EXPECT_EQ(identity->mExportExtension, ".pellixbank");
    EXPECT_EQ(identity->mFileTypeFilter, "Pellix Preset File (*.pellixbank)|*.pellixbank||");
    EXPECT_EQ(identity->mFolderBaseIdentifier, kFolderTypeApplicationSupport);
    // Without a host nothing more is announced, and rendering is silence.
    EXPECT_EQ(engine.getAeffect()->uniqueID, 0);
    // Starting from 1.0 shows that silence is really written. If the engine returned early without
    // touching the buffers, the sum would be 2.
    std::vector<float> left(40, 1.0f), right(40, 1.0f);
    float* outputs[2] = {left.data(), right.data()};
    engine.processReplacing(nullptr, outputs, 40);
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(left[i] + right[i], 0.0f);
    EXPECT_TRUE(testing_support::TempFolders::exists(folders.data() + "/Quenvar/Brimvale/Vantor/save/controlMidi"));
}

}  // namespace
