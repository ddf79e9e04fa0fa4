// The program guard: presets load and chunks arrive on one thread while another
// sends MIDI and renders. The render side never waits; under ThreadSanitizer
// there is no race.
#include "EngineTestSupport.h"

#include "engine/PellixSonHalcyn.h"

#include <cmath>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{

using engine_test::Evenement;
using engine_test::Parametres;
using engine_test::PellixTest;

class PellixThreadsTest : public PellixTest
{
};

// One thread alternates preset loads with whole-chunk writes while the other plays and renders.
// The final values show that the last chunk and a later bend both took effect.
TEST_F(PellixThreadsTest, PresetLoadsWhileRendering)
{
    ControlMidiVide();
    Magasin({{"Alpha", false,
              {{"Keys",
                {{"One", Parametres("Alpha", "Keys", "One", "WIDTH_OSC1 1.0e-01\nSYNTH_MODE 1.0e+00\n")},
                 {"Two", Parametres("Alpha", "Keys", "Two", "WIDTH_OSC1 2.0e-01\n")}}}}}});
    auto engine = Moteur();
    mHote.mTemps = false;  // the host's records are not shared between threads
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};

    CPellixProgram chunk = engine->GetProgramme();  // read before another thread renders
    // The buffers and events belong to this thread alone. The engine is shared, and so are the two
    // atomics, which also end the loop.
    std::thread render([&] {
        std::vector<float> left(44), right(44);
        float* outputs[2] = {left.data(), right.data()};
        Evenement note(0x90, 60, 100, 3), off(0x80, 60, 0, 20), bend(0xE0, 5, 70, 9), wheel(0xB0, 1, 90, 12);
        while (!stop.load())
        {
            engine->processEvents(note.Liste());
            engine->processEvents(bend.Liste());
            engine->processEvents(wheel.Liste());
            engine->processEvents(off.Liste());
            engine->processReplacing(nullptr, outputs, 44);
            blocks.fetch_add(1);
        }
    });

    for (int round = 0; round < 40; ++round)
    {
        engine->SetIndicePreset(0, 0, round % 2, true);
        // `chunk` is a private copy, so editing it doesn't touch the program being rendered. The
        // last round, 39, leaves 0.39 in it.
        chunk.SetFloat(PellixOffset::WIDTH_OSC2, 0.01f * static_cast<float>(round));
        engine->setChunkUnencrypted(&chunk, sizeof chunk, false);
        engine->GetEtatMidi();
    }
    // A few more blocks once the loads are over: the last bend wins.
    const int done = blocks.load();
    // The iteration under way may have sent its bend before the last chunk arrived. The one after
    // it runs entirely after the loads, and the third is a margin. Stopping at once could leave
    // the pitch wheel value of the chunk.
    while (blocks.load() < done + 3)
        std::this_thread::yield();
    stop.store(true);
    render.join();
    EXPECT_EQ(engine->getParameter(PellixParam::WIDTH_OSC2), 0.39f);
    // A bend has two seven-bit halves, the low one first: 70 * 128 + 5 = 8965 out of 16384.
    EXPECT_EQ(engine->getParameter(PellixParam::PITCH_WHEEL_CONTROL), (70.0f * 128.0f + 5.0f) / 16384.0f);
}

}  // namespace

namespace
{

// The engine with its own sound: modes, routing, matrix, voices and whole
// programs change on one thread while another sends notes and renders.
TEST_F(PellixThreadsTest, RewiringWhileRendering)
{
    namespace P = PellixParam;
    ControlMidiVide();
    auto son = std::make_unique<CPellixSonHalcyn>();
    // The engine takes ownership of the generator. This pointer is kept to inspect the voices at
    // the end and is valid as long as the engine lives.
    CPellixSonHalcyn* generator = son.get();
    auto engine = std::make_unique<Pellix>(&engine_test::HoteEssai::Callback, &mIdentite, std::move(son));
    mHote.mTemps = false;  // the host's records are not shared between threads
    engine->setParameter(P::NBR_VOICES, 9.0f);
    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    // Goes from true to false and never back, so one bad sample in the left channel of any block
    // is remembered until the end.
    std::atomic<bool> finite{true};

    CPellixProgram chunk = engine->GetProgramme();  // read before another thread renders
    std::thread render([&] {
        std::vector<float> left(44), right(44);
        float* outputs[2] = {left.data(), right.data()};
        int n = 0;
        while (!stop.load())
        {
            // The released key is the one pressed 20 passes earlier: at n = 25, key 65 goes down
            // and key 45, pressed at n = 5, comes up. About twenty keys are thus held at once,
            // unless AllNoteOff intervenes.
            Evenement on(0x90, 40 + n % 40, 100, 3), off(0x80, 40 + (n + 20) % 40, 0, 30), bend(0xE0, 5, 60 + n % 8, 9),
                wheel(0xB0, 1, n % 128, 12);
            engine->processEvents(on.Liste());
            engine->processEvents(bend.Liste());
            engine->processEvents(wheel.Liste());
            engine->processEvents(off.Liste());
            // The host's automation on the render thread, too.
            engine->setParameter(P::CUTOFF_FILTER, 0.3f + 0.001f * static_cast<float>(n % 100));
            engine->setParameter(P::MATRIX_AMOUNT5, 0.01f * static_cast<float>(n % 100));
            engine->processReplacing(nullptr, outputs, 44);
            for (float x : left)
                if (!std::isfinite(x))
                    finite.store(false);
            blocks.fetch_add(1);
            ++n;
            // A device asks for blocks at intervals; a loop that never pauses would
            // keep the guard to itself.
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    });

    for (int round = 0; round < 120; ++round)
    {
        // The settings below change with different periods, so modes, routing and voice handling
        // move in and out of step and meet in many combinations.
        const int mode = round % 3;
        engine->setParameter(P::SYNTH_MODE, static_cast<float>(mode));
        engine->setParameter(P::SOURCE_AUDIO1, static_cast<float>(round % 2));
        engine->setParameter(P::NOISE_ON_FILTER_HALCYN, round % 4 < 2 ? 1.0f : 0.0f);
        engine->setParameter(P::FILTRE_VN_FILTRE_HALCYN, round % 5 < 2 ? 1.0f : 0.0f);
        // The eleven matrix lines must have consecutive indices for this to work. The
        // multiplication is unsigned and wraps, which scatters the 24 bits kept: round 0 clears a
        // line and round 1 writes 0x3779B1.
        engine->setIntParameter(P::MATRIX_LINE_1 + round % 11, (round * 2654435761u) & 0xFFFFFF);
        engine->setParameter(P::WHEEL_FREQ_A, round % 2 == 0 ? 1.0f : 0.0f);
        engine->setParameter(P::POLY_ENV_FILTER, 0.1f * static_cast<float>(round % 3));
        engine->setParameter(P::UNISSON, round % 7 == 0 ? 1.0f : 0.0f);
        engine->setParameter(P::MODE_JEUX, static_cast<float>(round % 4));
        engine->setParameter(P::ON_DELAY, 1.0f);
        engine->setParameter(P::ON_CHORUS, round % 2 == 0 ? 1.0f : 0.0f);
        engine->getParameter(P::PITCH_WHEEL_CONTROL);
        if (round % 10 == 0)
        {
            // The chunk brings its own mode, which may differ from the one set above. It holds
            // until the next round sets the mode again. The last chunk comes at round 110, so the
            // loop still has the final word.
            chunk.SetFloat(PellixOffset::SYNTH_MODE, static_cast<float>((round / 10) % 3));
            engine->setChunkUnencrypted(&chunk, sizeof chunk, false);
        }
        // Rounds 5, 45 and 85 switch to 48000, and rounds 25, 65 and 105 back to 44100, while
        // blocks are being rendered.
        if (round % 20 == 5)
            engine->setSampleRate(round % 40 == 5 ? 48000.0f : 44100.0f);
        if (round % 15 == 0)
            engine->AllNoteOff();
    }
    const int done = blocks.load();
    while (blocks.load() < done + 3)
        std::this_thread::yield();
    stop.store(true);
    render.join();

    EXPECT_TRUE(finite.load());
    const int mode = generator->Interface().GetModeSynthese(0);
    // A mode change has to reach all 32 voices, including those not sounding. The last round is
    // 119, so the mode is 2.
    for (int v = 0; v < 32; ++v)
        EXPECT_EQ(generator->Interface().GetModeSynthese(v), mode) << v;
    EXPECT_EQ(mode, 119 % 3);
}

}  // namespace

namespace
{

// A generator that holds a whole-program change halfway, so that the render
// thread meets a busy guard.
class CSonRetenu : public engine_test::CSonEssai
{
public:
    void AppliqueParametre(int index, float value, const CPellixProgram& record, float tempo) override
    {
        // Only this parameter is held. The render thread in the test never sets it, so it cannot
        // be caught in the wait itself.
        if (index == PellixParam::WIDTH_OSC1 && mRetenir.load())
        {
            // Announced before waiting, so the test knows that the change is stopped halfway with
            // the guard taken.
            mRetenu.store(true);
            while (mRetenir.load())
                std::this_thread::yield();
        }
        CSonEssai::AppliqueParametre(index, value, record, tempo);
    }
    // Counts calls without passing them on, so the test can tell when a kept request is finally
    // carried out.
    void AllNoteOff() override { mAllNoteOffsRendu.fetch_add(1); }

    std::atomic<bool> mRetenir{false};
    std::atomic<bool> mRetenu{false};
    std::atomic<int> mAllNoteOffsRendu{0};
};

TEST_F(PellixThreadsTest, ChangesARenderThreadCannotMakeNowWaitForItsNextBlock)
{
    namespace P = PellixParam;
    ControlMidiVide();
    auto son = std::make_unique<CSonRetenu>();
    CSonRetenu* generator = son.get();
    auto engine = std::make_unique<Pellix>(&engine_test::HoteEssai::Callback, &mIdentite, std::move(son));
    mHote.mTemps = false;
    std::vector<float> left(64), right(64);
    float* outputs[2] = {left.data(), right.data()};

    // The two threads take turns through this counter: 1 after the first block, 2 once the changes
    // are kept, 3 when the held program change is over, 4 at the end.
    std::atomic<int> step{0};
    std::thread render([&] {
        engine->processReplacing(nullptr, outputs, 64);  // this thread renders
        step.store(1);
        while (!generator->mRetenu.load())
            std::this_thread::yield();
        // The guard is busy: nothing waits, everything is kept.
        engine->setParameter(P::CUTOFF_FILTER, 0.25f);
        // Both values arrive while the guard is busy; the later one, 0.75, must be what remains.
        engine->setParameter(P::CUTOFF_FILTER, 0.75f);
        engine->setIntParameter(P::MATRIX_LINE_3, 0x123);
        // Sets an integer parameter through the float call. It is kept like the others and must
        // read back as the integer 5.
        engine->setParameter(P::MATRIX_LINE_4, 5.0f);
        engine->AllNoteOff();
        engine->processReplacing(nullptr, outputs, 64);  // silence, nothing applied
        step.store(2);
        while (step.load() != 3)
            std::this_thread::yield();
        engine->processReplacing(nullptr, outputs, 64);  // the kept changes, in order
        step.store(4);
    });

    while (step.load() != 1)
        std::this_thread::yield();
    // The render thread is just polling mRetenu at this point, so the log can be read here without
    // a race.
    generator->Appliques();
    // Must be set before the program thread starts. Otherwise the change could pass without
    // stopping, mRetenu would stay false and the render thread would spin for ever.
    generator->mRetenir.store(true);
    std::thread program([&] { engine->setProgram(0); });
    while (step.load() != 2)
        std::this_thread::yield();
    // The request was made but must not have reached the generator yet. A fatal check would return
    // with two joinable threads, whose destructors end the process.
    EXPECT_EQ(generator->mAllNoteOffsRendu.load(), 0);
    generator->mRetenir.store(false);
    program.join();
    // Taken after the join, when the program change has logged all its parameters, and before step
    // 3 lets the render thread add the kept ones.
    const int before = static_cast<int>(generator->mApplications.size());
    step.store(3);
    render.join();

    const std::vector<int> applied = generator->Appliques();
    ASSERT_GE(static_cast<int>(applied.size()), before + 3);
    // The kept changes come last, in the order in which they were asked for.
    EXPECT_EQ(std::vector<int>(applied.end() - 3, applied.end()),
              (std::vector<int>{P::CUTOFF_FILTER, P::MATRIX_LINE_3, P::MATRIX_LINE_4}));
    EXPECT_EQ(generator->mAllNoteOffsRendu.load(), 1);
    EXPECT_EQ(engine->getParameter(P::CUTOFF_FILTER), 0.75f);
    EXPECT_EQ(engine->getIntParameter(P::MATRIX_LINE_3), 0x123);
    EXPECT_EQ(engine->getIntParameter(P::MATRIX_LINE_4), 5);
}

}  // namespace
