// The engine with its own sound: notes through the dispatcher to pitch-correct
// audio in each mode, host blocks of any length, parameter curves reaching the
// synthesizer, whole-program re-application, hostile values, no allocation.
#include "EngineTestSupport.h"
#include "SonEssai.h"

#include "common/AllocCounter.h"
#include "engine/PellixSonHalcyn.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace
{

using engine_test::Evenement;
using engine_test::HoteEssai;
namespace P = PellixParam;

// The members are public because the table of parameter effects reads them through a PellixSonTest
// reference from plain lambdas.
class PellixSonTest : public engine_test::PellixTest
{
public:
    // Builds an engine on a real sound generator and keeps a way into it. The address is taken
    // before std::move, which leaves `son` empty. A further call points mVrai at the newest
    // generator.
    std::unique_ptr<Pellix> MoteurSonore()
    {
        ControlMidiVide();
        auto son = std::make_unique<CPellixSonHalcyn>();
        mVrai = son.get();
        return std::make_unique<Pellix>(&HoteEssai::Callback, &mIdentite, std::move(son));
    }
    // This accessor and the two below go through mVrai, so they are valid only after
    // MoteurSonore() and while that engine is alive.
    CHalcyn& H() { return mVrai->Halcyn(); }
    CInterfaceHalcyn& F() { return mVrai->Interface(); }
    CSynthetiseur& S() { return mVrai->Halcyn().Synthetiseur(); }

    // `frames` samples in host blocks of `block` through processReplacing.
    son_essai::Stereo Joue(Pellix& engine, int frames, int block)
    {
        son_essai::Stereo out{std::vector<float>(static_cast<std::size_t>(frames)),
                              std::vector<float>(static_cast<std::size_t>(frames))};
        for (int done = 0; done < frames; done += block)
        {
            // The last block is cut to what remains: 3000 frames in blocks of 44 end with one of
            // 8. Without this the engine would write past the end of the buffers.
            const int n = frames - done < block ? frames - done : block;
            float* outputs[2] = {&out.g[static_cast<std::size_t>(done)], &out.d[static_cast<std::size_t>(done)]};
            engine.processReplacing(nullptr, outputs, n);
        }
        return out;
    }

    // Not an owner: the engine holds the generator and destroys it.
    CPellixSonHalcyn* mVrai = nullptr;
};

// A patch with every oscillator of the mode at the played pitch and open filters.
void PatchJuste(Pellix& engine, int mode)
{
    // Shared by the pitch, block-length and allocation tests, which need a steady sound in
    // whichever mode they choose.
    engine.setParameter(P::SYNTH_MODE, static_cast<float>(mode));
    // Both cutoffs lie well above the 440 Hz of the pitch test, so the fundamental gets through,
    // and zero resonance adds no peak of its own that could mislead the measurement.
    engine.setParameter(P::CUTOFF_FILTER, 0.75f);   // 1.5 kHz
    engine.setParameter(P::RESONANCE_FILTER, 0.0f);
    engine.setParameter(P::VN_FILTER_CUT, 0.6f);     // about 1.9 kHz
    engine.setParameter(P::VN_FILTER_REZ, 0.0f);
    engine.setParameter(P::VN_FILTER_AMOUNT, 0.0f);
    engine.setParameter(P::MIXER_OSCB, 0.0f);
    engine.setParameter(P::SAW_OSC1, 0.0f);
    engine.setParameter(P::TRIANGLE_OSC2, 1.0f);
    engine.setParameter(P::SAW_OSC2, 0.0f);
    engine.setParameter(P::SQUARE_OSC1, 1.0f);
    // The four table oscillators get the same tuning and the same zero width, so none of them
    // pulls the measured pitch away from the others.
    for (int table : {P::COARSE_TUNE_OSC_TABLE1, P::COARSE_TUNE_OSC_TABLE2, P::COARSE_TUNE_OSC_TABLE3,
                      P::COARSE_TUNE_OSC_TABLE4})
        engine.setParameter(table, 0.75f);
    for (int width : {P::WIDTH_OSC_TABLE1, P::WIDTH_OSC_TABLE2, P::WIDTH_OSC_TABLE3, P::WIDTH_OSC_TABLE4})
        engine.setParameter(width, 0.0f);
    engine.setParameter(P::VOLUME_GENERAL, 0.75f);  // gain 1
}

struct SModeTaux
{
    // The mode code as SYNTH_MODE takes it, 0 to 2.
    int mode;
    // In hertz, handed to the engine through the dispatcher as a host would do it.
    float rate;
};

class PellixModeTest : public PellixSonTest, public ::testing::WithParamInterface<SModeTaux>
{
};

TEST_P(PellixModeTest, ANoteThroughTheDispatcherSoundsAtItsPitch)
{
    const SModeTaux c = GetParam();
    auto engine = MoteurSonore();
    AEffect* effect = engine->getAeffect();
    // The sample rate travels in the last argument, the float one. It is set before the note, so
    // the whole note is played at that rate.
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, c.rate);
    PatchJuste(*engine, c.mode);
    EXPECT_EQ(F().GetModeSynthese(0), c.mode);

    // Key 69 is the A at 440 Hz, which the measurement below looks for.
    Evenement note(0x90, 69, 100, 5);
    EXPECT_EQ(effect->dispatcher(effect, effProcessEvents, 0, 0, note.Liste(), 0.0f), 1);
    // 0.4 seconds: 17640 frames at 44.1 kHz and 38400 at 96 kHz. Blocks of 44 do not divide the
    // first evenly, so the last block has 40 frames.
    const int frames = static_cast<int>(c.rate * 0.4f);
    std::vector<float> left(static_cast<std::size_t>(frames)), right(static_cast<std::size_t>(frames));
    for (int done = 0; done < frames; done += 44)
    {
        const int n = frames - done < 44 ? frames - done : 44;
        float* outputs[2] = {&left[static_cast<std::size_t>(done)], &right[static_cast<std::size_t>(done)]};
        engine->process(nullptr, outputs, n);  // adds to the zeroed buffers
    }
    // Leaves out the first quarter, a tenth of a second, so the start of the note does not disturb
    // the measurement.
    const std::vector<float> tail(left.begin() + frames / 4, left.end());
    // Checked before the pitch, since a pitch read from silence would mean nothing. The 0.5 %
    // allowed next is 2.2 Hz, less than a tenth of a semitone.
    EXPECT_GT(analyse::Efficace(tail), 0.01);
    EXPECT_NEAR(son_essai::HauteurLa(tail, c.rate), 440.0, 440.0 * 0.005);
    if (c.mode == 0)
    {
        EXPECT_EQ(left, right) << "the subtractive mode is mono";
    }
}

// Each mode runs at 44.1 kHz and at one higher rate, which shows a pitch that depends on the rate
// by mistake.
INSTANTIATE_TEST_SUITE_P(Modes, PellixModeTest,
                         ::testing::Values(SModeTaux{0, 44100.0f}, SModeTaux{1, 44100.0f}, SModeTaux{2, 44100.0f},
                                           SModeTaux{0, 96000.0f}, SModeTaux{1, 48000.0f}, SModeTaux{2, 96000.0f}));

TEST_F(PellixSonTest, TheEngineMadeWithoutAGeneratorPlaysItsOwnSound)
{
    ControlMidiVide();
    // No generator is passed, so the constructor has to supply one. mVrai stays null here, and the
    // test can judge only by the audio.
    Pellix engine(&HoteEssai::Callback, &mIdentite);
    PatchJuste(engine, 0);
    Envoie(engine, 0x90, 60, 100);
    const auto out = Joue(engine, 8192, 64);
    EXPECT_GT(analyse::Efficace(out.g), 0.01);
}

TEST_F(PellixSonTest, HostBlocksOfAnyLengthDeliverTheSameStream)
{
    std::vector<float> reference;
    // 32 comes first because it supplies the reference. The others are a single frame, one less
    // and one more than 32, and a length that shares no simple ratio with it.
    for (int block : {32, 1, 31, 33, 44})
    {
        SCOPED_TRACE(block);
        auto engine = MoteurSonore();
        PatchJuste(*engine, 2);
        Envoie(*engine, 0x90, 57, 90);
        const auto out = Joue(*engine, 3000, block);
        if (block == 32)
        {
            reference = out.g;
            // An ASSERT, because silent output would match for each length and prove nothing.
            ASSERT_GT(analyse::Efficace(reference), 0.01);
            continue;
        }
        // Exact equality: the cut into host blocks may not move a note or a parameter change by
        // even one sample.
        EXPECT_EQ(out.g, reference);
        // What is rendered ahead and not yet delivered stays under 64 frames, so odd block lengths
        // cannot let the queue grow.
        EXPECT_LT(H().TestFifoSortie(), 64);
    }
}

TEST_F(PellixSonTest, FilterCutoffTakesItsFinePartOnlyFromTheFineParameter)
{
    auto engine = MoteurSonore();
    // Filter 0 of a voice answers to CUTOFF_FILTER and filter 1 to VN_FILTER_CUT. Voice 6 stands
    // for the others.
    const CFiltrage& filter = S().mVoie[6].mFiltre[0];
    engine->setParameter(P::CUTOFF_FILTER, 0.5f);
    EXPECT_NEAR(filter.Cutoff(), 265.6, 0.01);
    engine->setParameter(P::CUTOFF_FINE_FILTER, 1.0f);
    // 281.39 is 265.6 times 1.0595, so the fine parameter at 1 adds one semitone.
    EXPECT_NEAR(filter.Cutoff(), 281.39, 0.01);
    // Sending the coarse value again drops the fine part, although the fine parameter itself was
    // not changed. The order in which the two are sent therefore decides the cutoff.
    engine->setParameter(P::CUTOFF_FILTER, 0.5f);
    EXPECT_NEAR(filter.Cutoff(), 265.6, 0.01);
    engine->setParameter(P::VN_FILTER_CUT, 0.0f);
    EXPECT_NEAR(S().mVoie[6].mFiltre[1].Cutoff(), 15.38, 1e-3);
}

// One parameter value and what the synthesizer shows for it.
struct SEffet
{
    const char* what;
    // Acts on the engine from outside, through setParameter().
    std::function<void(Pellix&)> set;
    // Looks at the synthesizer itself, so a value that is stored but not passed on fails.
    std::function<double(PellixSonTest&)> read;
    double expected;
};

TEST_F(PellixSonTest, ParameterCurvesReachTheSynthesizer)
{
    auto engine = MoteurSonore();
    // The LFOs run while their outputs are in use.
    for (int output : {95, 96, 97})
        S().mVoie[0].RechercheAdresseSortie(output);
    // One pass of Gestion() comes first, so that the rate read is the one in force after the
    // change.
    auto lfoRate = [](PellixSonTest& t, int lfo) {
        t.S().Gestion();
        return static_cast<double>(t.S().mLfo[lfo].Rate());
    };
    // The return type is spelled out because a lambda without it would return a copy of the
    // keyboard zone.
    auto zone = [](PellixSonTest& t) -> const CClavier& { return t.S().mZoneMulti.Clavier(0); };
    // Returns the amount of the link with this source code on the oscillator, or -1 if there is
    // none. No expected amount is -1, so a missing link cannot pass.
    auto fmAmount = [](PellixSonTest& t, int code) {
        auto list = t.S().mVoie[3].mOscillateurDSP[0].GetListeFM();
        const auto* entry = list.Cherche(code);
        return entry != nullptr ? static_cast<double>(entry->mAmount) : -1.0;
    };
    // The rows share one engine and run in this order, and what a row sets stays set. "One cycle
    // in 5 beats" relies on the sync switched on by the row before it, and the delay of a quarter
    // beat relies on SYNCHRO_DELAY in the same way.
    const SEffet effets[] = {
        {"free LFO rate: the table value, run at half", [](Pellix& e) { e.setParameter(P::SPEED_LFO, 0.5f); },
         [&](PellixSonTest& t) { return lfoRate(t, 0); }, 0.5},
        {"between two points", [](Pellix& e) { e.setParameter(P::SPEED_LFO, 0.45f); },
         [&](PellixSonTest& t) { return lfoRate(t, 0); }, 0.692 / 2.0},
        {"synced: 2 cycles a beat at 120",
         [](Pellix& e) {
             // At 120 beats a minute there are 2 beats a second, so 2 cycles a beat give 4 Hz. One
             // cycle in 5 beats gives 2 / 5 = 0.4. A synced rate is not halved as the free one is.
             e.setParameter(P::SPEED_LFO, 0.5f);
             e.setParameter(P::SYNCHRO_LFO, 1.0f);
         },
         [&](PellixSonTest& t) { return lfoRate(t, 0); }, 4.0},
        {"synced: one cycle in 5 beats", [](Pellix& e) { e.setParameter(P::SPEED_LFO, 0.2f); },
         [&](PellixSonTest& t) { return lfoRate(t, 0); }, 0.4},
        {"vector LFO 2 synced, division 9", [](Pellix& e) {
             // 9 cycles a beat times 2 beats a second give 18.
             e.setParameter(P::VN_LFO2_RATE, 1.0f);
             e.setParameter(P::VN_LFO2_SYNC, 1.0f);
         },
         [&](PellixSonTest& t) { return lfoRate(t, 2); }, 18.0},
        {"general tune 0", [](Pellix& e) { e.setParameter(P::TUNE_GENERAL, 0.0f); },
         [](PellixSonTest& t) { return static_cast<double>(t.S().mVoie[0].GetTuneGeneral()); }, 0.97},
        {"general tune 1", [](Pellix& e) { e.setParameter(P::TUNE_GENERAL, 1.0f); },
         [](PellixSonTest& t) { return static_cast<double>(t.S().mVoie[31].GetTuneGeneral()); }, 1.032354},
        {"bend range 12", [](Pellix& e) { e.setParameter(P::PITCH_BEND_RANGE, 1.0f); },
         [&](PellixSonTest& t) { return fmAmount(t, 107); }, 12.0},
        {"bend range 1", [](Pellix& e) { e.setParameter(P::PITCH_BEND_RANGE, 0.0f); },
         [&](PellixSonTest& t) { return fmAmount(t, 107); }, 1.0},
        {"voices 9 -> 32", [](Pellix& e) { e.setParameter(P::NBR_VOICES, 9.0f); },
         [&](PellixSonTest& t) { return zone(t).NbVoix(); }, 32},
        {"voices 8 -> 16", [](Pellix& e) { e.setParameter(P::NBR_VOICES, 8.0f); },
         [&](PellixSonTest& t) { return zone(t).NbVoix(); }, 16},
        {"voices 50: the last entry", [](Pellix& e) { e.setParameter(P::NBR_VOICES, 50.0f); },
         [&](PellixSonTest& t) { return zone(t).NbVoix(); }, 32},
        {"voices -3: the first entry", [](Pellix& e) { e.setParameter(P::NBR_VOICES, -3.0f); },
         [&](PellixSonTest& t) { return zone(t).NbVoix(); }, 1},
        {"play mode 0 -> 1", [](Pellix& e) { e.setParameter(P::MODE_JEUX, 0.0f); },
         [&](PellixSonTest& t) { return zone(t).GetModeJeux(); }, 1},
        {"play mode 2 -> 3", [](Pellix& e) { e.setParameter(P::MODE_JEUX, 2.0f); },
         [&](PellixSonTest& t) { return zone(t).GetModeJeux(); }, 3},
        {"play mode 2.5 -> 5", [](Pellix& e) { e.setParameter(P::MODE_JEUX, 2.5f); },
         [&](PellixSonTest& t) { return zone(t).GetModeJeux(); }, 5},
        {"glide 0.5 -> state 1", [](Pellix& e) { e.setParameter(P::PORTAMENTO_ON, 0.5f); },
         [&](PellixSonTest& t) { return zone(t).PortamentoOnOff(); }, 1},
        {"glide 0.7 -> state 2", [](Pellix& e) { e.setParameter(P::PORTAMENTO_ON, 0.7f); },
         [&](PellixSonTest& t) { return zone(t).PortamentoOnOff(); }, 2},
        {"master gain", [](Pellix& e) { e.setParameter(P::VOLUME_GENERAL, 0.875f); },
         [](PellixSonTest& t) { return static_cast<double>(t.H().VolumeCible()); }, 2.0},
        {"delay 100 ms", [](Pellix& e) { e.setParameter(P::TIME_LEFT_DELAY, 0.4f); },
         [](PellixSonTest& t) { return t.H().DelaiGauche().GetRetardCible(); }, 4410},
        {"synced delay: 2 beats at 120",
         [](Pellix& e) {
             // Two beats at 120 last one second, 44100 samples. The quarter beat in the next row
             // is 0.125 s, or 5512.5 samples, of which the whole part 5512 is kept.
             e.setParameter(P::TIME_RIGHT_DELAY, 0.5f);
             e.setParameter(P::SYNCHRO_DELAY, 1.0f);
         },
         [](PellixSonTest& t) { return t.H().DelaiDroite().GetRetardCible(); }, 44100},
        {"synced delay: a quarter of a beat", [](Pellix& e) { e.setParameter(P::TIME_RIGHT_DELAY, 0.3f); },
         [](PellixSonTest& t) { return t.H().DelaiDroite().GetRetardCible(); }, 5512},
        {"vector filter type 99 -> 3", [](Pellix& e) { e.setParameter(P::VN_FILTER_TYPE, 99.0f); },
         [](PellixSonTest& t) { return t.S().mVoie[8].mFiltre[1].Mode(); }, 3},
        {"vector filter type -5 -> 0", [](Pellix& e) { e.setParameter(P::VN_FILTER_TYPE, -5.0f); },
         [](PellixSonTest& t) { return t.S().mVoie[8].mFiltre[1].Mode(); }, 0},
        {"vector filter type 1.7 -> 1", [](Pellix& e) { e.setParameter(P::VN_FILTER_TYPE, 1.7f); },
         [](PellixSonTest& t) { return t.S().mVoie[8].mFiltre[1].Mode(); }, 1},
        {"LFO 2 level from matrix amount 1", [](Pellix& e) { e.setParameter(P::MATRIX_AMOUNT1, 0.25f); },
         [](PellixSonTest& t) {
             // The level is smoothed and moves a little at each pass, so it needs many passes
             // before it can be compared with its target.
             for (int block = 0; block < 400; ++block)
                 t.S().Gestion();
             return static_cast<double>(t.S().mLfo[1].AmountLisse());
         },
         0.25},
        {"matrix amount 7 passes itself", [](Pellix& e) { e.setParameter(P::MATRIX_AMOUNT7, 0.25f); },
         [](PellixSonTest& t) { return static_cast<double>(t.F().GetAmountMatrice(0, 6)); }, 0.25},
        {"matrix amount 3 passes 2a - 1", [](Pellix& e) { e.setParameter(P::MATRIX_AMOUNT3, 0.25f); },
         [](PellixSonTest& t) { return static_cast<double>(t.F().GetAmountMatrice(0, 2)); }, -0.5},
        {"matrix line 1 always passes 1", [](Pellix& e) { e.setParameter(P::MATRIX_LINE_1, 3.0f); },
         [](PellixSonTest& t) { return static_cast<double>(t.F().GetAmountMatrice(0, 0)); }, 1.0},
        {"filter envelope amount, truncated", [](Pellix& e) { e.setParameter(P::AMOUNT_ENVELOPPE_FILTER, 0.15f); },
         [](PellixSonTest& t) { return static_cast<double>(t.F().GetAmountEnvFiltre1(0)); }, 13.0},
    };
    for (const SEffet& effet : effets)
    {
        SCOPED_TRACE(effet.what);
        effet.set(*engine);
        // The tolerance grows with the value: about 0.00013 for 0.25 and 0.55 for 5512, so a delay
        // one sample off in that row still fails.
        EXPECT_NEAR(effet.read(*this), effet.expected, 1e-4 * (1.0 + std::fabs(effet.expected)));
    }
}

TEST_F(PellixSonTest, SynthesisModeCodesOutsideTheThreeChangeNothing)
{
    auto engine = MoteurSonore();
    engine->setParameter(P::SYNTH_MODE, 1.0f);
    // This count stands for what the synthesizer has in use. If it is unchanged after a code, no
    // mode was built again.
    const int blocks = S().NbBlocsPris();
    // 7.5 and 3 are just ordinary numbers outside the range, while 2147483648 is the first value
    // too large for a 32-bit int. C++ does not define the conversion of such a float, nor that of
    // an infinity.
    for (float code : {3.0f, -1.0f, 7.5f, 1e30f, -1e30f, std::numeric_limits<float>::infinity(),
                       std::numeric_limits<float>::quiet_NaN(), 2147483648.0f})
    {
        engine->setParameter(P::SYNTH_MODE, code);
        // The first and the last voice, to show that the voices agree.
        for (int v : {0, 31})
            EXPECT_EQ(F().GetModeSynthese(v), std::isnan(code) ? 0 : 1) << code;
        if (std::isnan(code))
        {
            // A NaN counts as 0: mode 0, a real mode; back to 1 for the next codes.
            engine->setParameter(P::SYNTH_MODE, 1.0f);
            continue;
        }
        EXPECT_EQ(S().NbBlocsPris(), blocks) << code;
    }
}

TEST_F(PellixSonTest, HybridCodesAreComparedExactly)
{
    auto engine = MoteurSonore();
    // The links below are read in mode 2. Mode 1 gives another input for the same SOURCE_AUDIO1,
    // as the whole-program test shows.
    engine->setParameter(P::SYNTH_MODE, 2.0f);
    const struct
    {
        float value;
        // The source linked to the mixer input, or -1 for none. Values such as 0.5 and 2 are not
        // rounded to a neighbour: they take the link away.
        int input;
    } cases[] = {{0.0f, 55}, {1.0f, 4}, {0.5f, -1}, {2.0f, -1}, {-1.0f, -1}};
    for (const auto& c : cases)
    {
        engine->setParameter(P::SOURCE_AUDIO1, c.value);
        EXPECT_EQ(F().GetEntreeMixer(12, 0), c.input) << c.value;
    }
    // Noise on the filters is on strictly above 0.5; the mixer links from 0.5.
    engine->setParameter(P::NOISE_ON_FILTER_VN, 0.5f);
    // The two switches differ at exactly 0.5: the noise is still off there, while the mixer link
    // below is already on.
    EXPECT_EQ(F().GetBruitFiltre2(12), -1);
    engine->setParameter(P::NOISE_ON_FILTER_VN, 0.51f);
    EXPECT_EQ(F().GetBruitFiltre2(12), 98);
    engine->setParameter(P::PAD_MIXE_FILTRE_VN, 0.0f);
    EXPECT_EQ(F().GetMixerFiltre2(12), -1);
    engine->setParameter(P::PAD_MIXE_FILTRE_VN, 0.5f);
    EXPECT_EQ(F().GetMixerFiltre2(12), 111);
}

TEST_F(PellixSonTest, AWholeProgramBuildsItsModeWithTheSettingsStoredBeforeIt)
{
    auto engine = MoteurSonore();
    // Starts from a copy of the current program, so the fields not set here hold valid values.
    // They are written by offset into the copy, and the engine hears nothing until the whole chunk
    // is handed over.
    CPellixProgram chunk = engine->GetProgramme();
    chunk.SetFloat(PellixOffset::SYNTH_MODE, 2.0f);
    chunk.SetFloat(PellixOffset::MIXER_OSCA, 0.3f);
    chunk.SetFloat(PellixOffset::MIXER_NOISE, 0.2f);
    chunk.SetFloat(PellixOffset::AMOUNT_ENVELOPPE_FILTER, 1.0f);
    chunk.SetFloat(PellixOffset::SOURCE_AUDIO1, 1.0f);
    chunk.SetFloat(PellixOffset::SOURCE_AUDIO2, 0.0f);
    chunk.SetFloat(PellixOffset::SOURCE_AUDIO3, 1.0f);
    chunk.SetFloat(PellixOffset::PAD_MIXE_FILTRE_HALCYN, 1.0f);
    chunk.SetFloat(PellixOffset::PAD_MIXE_FILTRE_VN, 0.0f);
    chunk.SetFloat(PellixOffset::NOISE_ON_FILTER_HALCYN, 1.0f);
    chunk.SetFloat(PellixOffset::MATRIX_AMOUNT9, 0.75f);
    chunk.SetInt(PellixOffset::MATRIX_LINE_9, (1 << 22) | (1 << 15));  // LFO 1 on both filters' cutoff, osc A
    ASSERT_EQ(engine->setChunkUnencrypted(&chunk, sizeof chunk, false), 0);

    // The settings must reach the mode that the same program builds. If they were applied first
    // and the mode built afterwards with defaults, these links and amounts would be missing.
    for (int v : {0, 19})
    {
        EXPECT_EQ(F().GetModeSynthese(v), 2);
        EXPECT_FLOAT_EQ(F().GetVolumeOscA(v), 0.3f);
        EXPECT_EQ(F().GetEntreeMixer(v, 0), 4);
        EXPECT_EQ(F().GetEntreeMixer(v, 1), 56);
        EXPECT_EQ(F().GetEntreeMixer(v, 2), -1);
        EXPECT_EQ(F().GetMixerFiltre1(v), 111);
        EXPECT_EQ(F().GetMixerFiltre2(v), -1);
        EXPECT_EQ(F().GetBruitFiltre1(v), 98);
        EXPECT_EQ(F().GetFiltre2Vca2(v), 0);
        EXPECT_FLOAT_EQ(F().GetAmountEnvFiltre1(v), 100.0f);
        EXPECT_EQ(F().GetConnexionMatrice(v, 8, 22), 95);
        EXPECT_EQ(F().GetConnexionMatrice(v, 8, 15), 95);
        EXPECT_FLOAT_EQ(F().GetAmountMatrice(v, 8), 0.75f);
    }

    // The same program again: every switch is applied once more, and nothing is
    // connected twice.
    const int blocks = S().NbBlocsPris();
    // Twice in a row, since links added without removing the old ones would raise the count with
    // each pass.
    engine->setProgram(0);
    engine->setProgram(0);
    EXPECT_EQ(S().NbBlocsPris(), blocks);

    // Another program in mode 1: the matrix keeps to its extent there.
    chunk.SetFloat(PellixOffset::SYNTH_MODE, 1.0f);
    ASSERT_EQ(engine->setChunkUnencrypted(&chunk, sizeof chunk, false), 0);
    EXPECT_EQ(F().GetModeSynthese(4), 1);
    EXPECT_EQ(F().GetConnexionMatrice(4, 8, 22), -1);
    EXPECT_EQ(F().GetEntreeMixer(4, 0), 55);
}

TEST_F(PellixSonTest, HostileValuesOnEveryParameterLeaveTheEngineSounding)
{
    auto engine = MoteurSonore();
    const float inf = std::numeric_limits<float>::infinity();
    // 2e9 still fits a 32-bit int and 1e30 does not, so both sides of that limit are tried, next
    // to plain values a little out of range.
    const float hostile[] = {std::numeric_limits<float>::quiet_NaN(), inf, -inf, 1e30f, -1e30f, 3.5f, -2.0f, 2e9f};
    float left[32], right[32];
    float* outputs[2] = {left, right};
    // A held note keeps a voice running during the loop, so the values meet real rendering and not
    // an idle engine.
    Envoie(*engine, 0x90, 64, 100);
    for (int index = 0; index < kPellixNbrParametres; ++index)
    {
        if (index >= P::FICHIER_MENU && index <= P::INSTRUMENT_MENU)
            continue;  // preset selection: the store tests cover it
        for (float value : hostile)
        {
            engine->setParameter(index, value);
            // A block is rendered after each value, because some effects of a bad one would appear
            // only in the audio code.
            engine->processReplacing(nullptr, outputs, 32);
        }
    }
    // A program loaded afterwards sounds again.
    CPellixProgram fresh{};
    // The braces clear the program before the defaults are filled in. Loading it replaces the
    // extreme values the loop left behind.
    fresh.PellixDefaut();
    ASSERT_EQ(engine->setChunkUnencrypted(&fresh, sizeof fresh, false), 0);
    Envoie(*engine, 0x80, 64, 0);
    Envoie(*engine, 0x90, 60, 100);
    const auto out = Joue(*engine, 16384, 256);
    bool finite = true;
    // Both channels are checked from the first sample on, so a NaN left in a filter or a delay
    // line would show.
    for (std::size_t i = 0; i < out.g.size(); ++i)
        finite = finite && std::isfinite(out.g[i]) && std::isfinite(out.d[i]);
    EXPECT_TRUE(finite);
    // The level is taken from the second half alone, which gives the new note time to establish
    // itself.
    EXPECT_GT(analyse::Efficace(std::vector<float>(out.g.begin() + 8192, out.g.end())), 1e-3);
}

TEST_F(PellixSonTest, RenderingThirtyTwoVoicesWithEffectsAllocatesNothing)
{
    auto engine = MoteurSonore();
    PatchJuste(*engine, 2);
    // Code 9 selects 32 voices, as the table of curves shows, so the 32 notes below can sound
    // together.
    engine->setParameter(P::NBR_VOICES, 9.0f);
    engine->setParameter(P::ON_CHORUS, 1.0f);
    engine->setParameter(P::ON_DELAY, 1.0f);
    engine->setParameter(P::DRY_WET_DELAY, 0.3f);
    // As long as the largest block used below, 512 frames, and allocated before the counting
    // starts.
    std::vector<float> left(512), right(512);
    float* outputs[2] = {left.data(), right.data()};
    std::vector<Evenement> notes;
    // Room for more than the 32 events, so that the vector does not move them while it fills.
    notes.reserve(40);
    for (int n = 0; n < 32; ++n)
        notes.emplace_back(0x90, 36 + n, 100, 0);
    Evenement bend(0xE0, 0, 80, 0), wheel(0xB0, 1, 64, 0), off(0x80, 40, 0, 0);
    // The test host records what it is asked: room for it beforehand.
    mHote.mOpcodes.reserve(4096);
    mHote.mValeurs.reserve(4096);
    {
        // Counting covers the life of this object. The events, buffers and host records were
        // prepared above so that an allocation found here belongs to the engine.
        testing_support::AllocationScope scope;
        for (Evenement& note : notes)
            engine->processEvents(note.Liste());
        for (int block = 0; block < 100; ++block)
        {
            engine->processEvents(bend.Liste());
            engine->processEvents(wheel.Liste());
            // The length changes with each block and stays between 1 and 512: block 0 gives 1,
            // block 1 gives 38 and block 14 gives 7.
            engine->processReplacing(nullptr, outputs, 1 + (block * 37) % 512);
        }
        // Key 40 is one of the 32 held, so the release of a note and the adding form of process()
        // are counted too.
        engine->processEvents(off.Liste());
        engine->process(nullptr, outputs, 300);
        EXPECT_EQ(scope.count(), 0u);
    }
    int sounding = 0;
    for (const CVoie& voice : S().mVoie)
        sounding += voice.mJoue != 0 ? 1 : 0;
    // The released voice still counts, as 300 frames do not end its release. With fewer than 32
    // voices at work the test would have measured a lighter load than its name promises.
    EXPECT_EQ(sounding, 32);
}

}  // namespace
