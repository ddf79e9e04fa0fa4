// The program guard: presets load and chunks arrive on one thread while another
// sends MIDI and renders. The render side never waits; under ThreadSanitizer
// there is no race.
#include "EngineTestSupport.h"

#include <atomic>
#include <thread>

namespace
{

using engine_test::Evenement;
using engine_test::Parametres;
using engine_test::PellixTest;

class PellixThreadsTest : public PellixTest
{
};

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

    CPellixProgram chunk = engine->GetProgramme();
    for (int round = 0; round < 40; ++round)
    {
        engine->SetIndicePreset(0, 0, round % 2, true);
        chunk.SetFloat(PellixOffset::WIDTH_OSC2, 0.01f * static_cast<float>(round));
        engine->setChunkUnencrypted(&chunk, sizeof chunk, false);
        engine->GetEtatMidi();
    }
    // A few more blocks once the loads are over: the last bend wins.
    const int done = blocks.load();
    while (blocks.load() < done + 3)
        std::this_thread::yield();
    stop.store(true);
    render.join();
    EXPECT_EQ(engine->getParameter(PellixParam::WIDTH_OSC2), 0.39f);
    EXPECT_EQ(engine->getParameter(PellixParam::PITCH_WHEEL_CONTROL), (70.0f * 128.0f + 5.0f) / 16384.0f);
}

}  // namespace
