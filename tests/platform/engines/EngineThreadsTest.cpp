// A stand-in engine rendering on one thread while another sets its parameters,
// presets, performance values and sample rate: no data race (this test also runs
// under the thread sanitizer) and the output stays finite.
#include "Lumvane/contract/EngineBundle.h"
#include "Lumvane/contract/EngineHost.h"
#include "bundles/BundleFolder.h"
#include "common/TempFolders.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace {

// The parameter is a bundle's folder name. It locates the bundle under ENGINES_DIR and is also the
// name the loader is asked for.
class EngineThreads : public testing::TestWithParam<const char*>
{
};

TEST_P(EngineThreads, ParametersMoveWhileTheEngineRenders)
{
    // Declared before the bundle, so the temporary folders are destroyed only after the bundle
    // object.
    testing_support::TempFolders folders;
    testing_support::installBundle(folders, std::string(ENGINES_DIR) + "/" + GetParam(), GetParam());
    CEngineBundle bundle;
    IQuenvarPlugin* engine = nullptr;
    ASSERT_EQ(loadEngineBundle(GetParam(), CEngineHost::callback, bundle, engine), 0);
    ASSERT_NE(engine, nullptr);
    CEngineHost::setEstimatedTempo(128.0);
    engine->setSampleRate(44100.0f);

    // These atomics are the only data the two threads exchange directly. All other sharing goes
    // through the engine, which is what the test puts under load.
    std::atomic<bool> stop{false};
    std::atomic<bool> finite{true};
    std::atomic<int> slices{0};
    std::thread renderer([&] {
        float left[44], right[44];
        float* outputs[2] = {left, right};
        int slice = 0;
        while (!stop.load())
        {
            // The event and its list live until the end of the iteration, so they outlast both the
            // dispatch and the process call that follows it.
            VstMidiEvent event {};
            event.type = kVstMidiType;
            event.byteSize = 24;
            // The slice renders 1 + slice % 44 frames, so this offset is its last frame: slice 43
            // renders 44 frames with the event at frame 43.
            event.deltaFrames = slice % 44;
            const bool on = slice % 40 == 0;
            // Slice 0 sends key 48 at velocity 100, slice 20 sends 0x90 with velocity 0, which
            // MIDI treats as a note-off, and the slices between send pitch bends.
            event.midiData[0] = static_cast<char>(on || slice % 40 == 20 ? 0x90 : 0xE0);
            event.midiData[1] = static_cast<char>(on ? 48 + slice % 24 : slice % 128);
            event.midiData[2] = static_cast<char>(on ? 100 : 0);
            VstEvents events {};
            events.numEvents = 1;
            events.events[0] = reinterpret_cast<VstEvent*>(&event);
            engine->dispatch(effProcessEvents, 0, 0, &events, 0.0f);
            engine->process(nullptr, outputs, 1 + slice % 44);
            for (int i = 0; i < 1 + slice % 44; ++i)
                if (!std::isfinite(left[i]) || !std::isfinite(right[i]))
                    finite.store(false);
            ++slice;
            // Published after the samples are checked, so the count covers finished slices only.
            slices.store(slice);
        }
    });

    // Both sides run together: the message side keeps going until the render side
    // has played a good number of slices.
    while (slices.load() == 0)
        std::this_thread::yield();
    // Ends once both hold: 300 rounds here and 3000 slices there. Neither side can finish its work
    // before the other has really run beside it.
    for (int round = 0; round < 300 || slices.load() < 3000; ++round)
    {
        // Also the divisor for the read after the loop, so it must not be zero.
        const int count = engine->getNumParameters();
        for (int index = 0; index < count; index += 7)
            engine->setParameter(index, static_cast<float>((index + round) % 10) / 10.0f);
        (void)engine->getParameter(round % count);
        engine->setPreset(0, round % 2, round % 3);
        engine->setPresetByUid("U_1104537601250");
        engine->setPerfParValue(1 + round % 5, round % 4);
        int voices = 0;
        bool unison = false;
        engine->getPolyphony(voices, unison);
        engine->adaptCurrentProgram(true, round % 2 == 0);
        // Rounds 50 and 250 switch to 48000, round 150 back to 44100, each time while slices are
        // being rendered.
        if (round % 100 == 50)
            engine->setSampleRate(round % 200 == 50 ? 48000.0f : 44100.0f);
        std::this_thread::yield();
    }
    // The renderer holds references to the engine and to locals here, so it has to be joined
    // before the engine is closed.
    stop.store(true);
    renderer.join();
    EXPECT_TRUE(finite.load());
    engine->dispatch(effClose, 0, 0, engine, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(StandIn, EngineThreads,
                         testing::Values("ambrel.plugin", "Cindral.plugin", "seltane.plugin", "dastrel.plugin",
                                         "zorvane.plugin"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // part from the dot on is cut: ambrel.plugin becomes ambrel.
                             std::string name(info.param);
                             return name.substr(0, name.find('.'));
                         });

} // namespace
