// Preset switches on the message thread, host parameter writes and reads on a
// thread of their own and rendering on a render thread, all at once, with the
// stand-in engines. Run under ThreadSanitizer (tests labelled framework-threads).
#include "PlayerFixture.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>

namespace player_test {
namespace {

using testing_support::runMessageLoopUntil;

// The calling thread serves as message thread and switches presets while one thread renders and
// another writes and reads parameters. Beyond what ThreadSanitizer reports, the test checks that
// blocks kept coming, the samples stayed finite and the last switch ended on a matching
// instrument.
TEST(PlayerThreads, SwitchesParameterWritesAndRenderingAtOnce)
{
    TempFolders folders;
    namespace fs = std::filesystem;
    const fs::path product = fs::path(folders.data()) / "Quenvar" / "Brimvale";
    fs::create_directories(product);
    for (const int id : {0, 1, 2, 3, 6})
        fs::copy_file(fs::path(ENGINES_DIR) / bundleName(id), product / bundleName(id));

    std::vector<SPresetDesc> descs;
    // Two presets for each copied bundle, so every preset in the list has an engine to play it.
    // The ids run from P00 and P01 to P60 and P61, ten in all.
    for (const int id : {0, 1, 2, 3, 6})
        for (int index = 0; index < 2; ++index)
            descs.push_back(presetDesc(id, index, "P" + std::to_string(id) + std::to_string(index)));
    // Shared ownership lets the lambda be copied and keeps the list alive for as long as the
    // loader may be called; a captured unique_ptr would make the lambda move-only.
    auto list = std::shared_ptr<juce::XmlElement>(presetList(descs).release());
    CTestPlayer player;
    player.lists = [list](CPresetManager& db) { db.load(list.get()); };
    CFakeHost host;
    host.filter = &player;
    player.initialiseInternal(&host);
    player.prepareToPlay(44100.0, 256); // before the render thread starts: the rate is not shared with it
    IPresetManager& db = *player.getPresetManager();

    std::atomic<bool> stop{false};
    std::atomic<int> blocks{0};
    std::atomic<bool> finite{true};
    std::thread render([&] {
        std::vector<float> left(256), right(256);
        float* channels[2] = {left.data(), right.data()};
        float* noInputs[1] = {nullptr};
        juce::MidiBuffer midi;
        midi.ensureSize(4096);
        int n = 0;
        while (!stop.load())
        {
            midi.clear();
            midi.addEvent(juce::MidiMessage::noteOn(1, 48 + n % 24, 1.0f), n % 200);
            midi.addEvent(juce::MidiMessage::pitchWheel(1, (n * 97) % 16384), 10);
            midi.addEvent(juce::MidiMessage::controllerEvent(1, 7, n % 128), 20);   // Level
            midi.addEvent(juce::MidiMessage::controllerEvent(1, 1, n % 128), 30);   // Mod Wheel
            // Releases the note begun 12 blocks earlier: block 12 starts note 60 and ends note 48,
            // which block 0 started. About twelve notes are therefore held at a time. Position 250
            // lies behind the latest note-on at 199 and inside the 256-sample block.
            midi.addEvent(juce::MidiMessage::noteOff(1, 48 + (n + 12) % 24), 250);
            const AudioSampleBuffer input(noInputs, 0, 256);
            AudioSampleBuffer output(channels, 2, 256);
            output.clear();
            {
                // The flag is read and the block rendered under one hold of the lock, so nobody
                // who takes the same lock can come in between the two.
                const juce::ScopedLock lock(player.callbackLock);
                if (!player.suspended)
                    player.processBlock(input, output, false, midi);
            }
            for (const float v : left)
                if (!std::isfinite(v))
                    finite = false;
            ++n;
            ++blocks;
        }
    });
    std::thread automation([&] {
        int n = 0;
        while (!stop.load())
        {
            player.setParameter(n % 17, static_cast<float>(n % 100) / 100.0f);
            player.getParameter((n + 5) % 17);
            player.getParameterText(n % 17);
            if (n % 50 == 0)
                player.setParameter(26, 0.5f + static_cast<float>(n % 10) / 100.0f);
            ++n;
        }
    });

    const int count = db.getNumPreset();
    ASSERT_EQ(count, 10);
    for (int i = 0; i < 60; ++i)
    {
        // 7 and 10 share no factor, so the indices run 0, 7, 4, 1, 8, 5, 2, 9, 6, 3 and then
        // repeat: 60 turns ask for each preset six times.
        player.setPreset(db.getPreset((i * 7) % count));
        if (i % 3 == 0)
            player.changeToNextPreset(true);
        // The condition is never true, so the loop runs its full 10 ms, delivering the posted
        // next-preset command while the other threads go on.
        runMessageLoopUntil([] { return false; }, 10);
    }
    // Let the last switch be handed over.
    runMessageLoopUntil([&] { return !player.isSwitching(); }, 3000);
    // The threads stop only after the wait above, because a hand-over is completed by rendering.
    stop = true;
    render.join();
    automation.join();

    EXPECT_GT(blocks.load(), 60);
    EXPECT_TRUE(finite.load());
    EXPECT_FALSE(player.isSwitching());
    int id = -1;
    player.getCurrentPreset()->getInstrumentId(id);
    EXPECT_EQ(player.getCurrentInstrument(), player.getInstrument(id));
}

} // namespace
} // namespace player_test
