// The player's component, Lumvane.so, in the project's host: with an empty
// Application Support tree and with the stand-in engines installed; as the
// command-line tool in processes of its own, and in this process with the render
// thread's heap calls and locks counted.
#include "BundleFolder.h"
#include "HostTestSupport.h"
#include "PlayerComponentSupport.h"
#include "SliceCounts.h"
#include "tools/auhost/AuHost.h"
#include "tools/auhost/HostKeyboard.h"
#include "tools/auhost/HostView.h"

#include "Lumvane/midi/OrvSysex.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <thread>

namespace {

using namespace host_test;

const std::string kPlayer = PLAYER_PATH;
const std::string kEngines = ENGINES_DIR;

int countLines(const std::string& text, const std::string& prefix)
{
    int n = 0;
    for (const std::string& line : lines(text))
        n += line.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
}

class PlayerComponent : public testing_support::TempFoldersTest
{
protected:
    HostRun host(const std::string& arguments) { return runHost(folders, arguments); }
    std::string path(const std::string& name) const { return folders.root() + "/" + name; }

    void installEngines() { installStandInEngines(folders, kEngines); }

    // User presets: "A Dastrel" (instrument 3) sorts before "B Ambrel" (instrument 0).
    void writeUserPresets() { writeUserPresets({{3, "A Dastrel"}, {0, "B Ambrel"}}); }

    // User presets of the instruments given, in that order of names; with
    // values, preset n stores (20 + 7 n + 3 p) / 128 for parameters p 0..14,
    // but Param1..Param4 that of Level (some stand-in engines drive one engine
    // parameter with them).
    void writeUserPresets(const std::vector<std::pair<int, const char*>>& presets, bool withValues = false)
    {
        std::vector<UserPreset> user;
        int n = 0;
        for (const auto& [instrument, name] : presets)
        {
            UserPreset preset{instrument, 0, 0, name, "", "", "", {}};
            for (int param = 0; withValues && param <= 14; ++param)
                preset.stored[param] = static_cast<float>((20 + 7 * n + 3 * (param >= 5 && param <= 8 ? 0 : param)) / 128.0);
            user.push_back(preset);
            ++n;
        }
        host_test::writeUserPresets(folders, user);
    }

    void writeLastPreset(const std::string& id);
};

// "F0 7E 7F 06 01 F7", as the host prints bytes.
std::string printed(const std::vector<std::uint8_t>& bytes)
{
    std::string text;
    char two[4];
    for (const std::uint8_t b : bytes)
    {
        std::snprintf(two, sizeof two, text.empty() ? "%02X" : " %02X", b);
        text += two;
    }
    return text;
}

std::vector<std::uint8_t> parsedHex(const std::string& text)
{
    std::vector<std::uint8_t> bytes;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(word, nullptr, 16)));
    return bytes;
}

// The lines after `prefix`, without it.
std::vector<std::string> withPrefix(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> out;
    for (const std::string& line : lines(text))
        if (line.rfind(prefix, 0) == 0)
            out.push_back(line.substr(prefix.size()));
    return out;
}

TEST_F(PlayerComponent, WithAnEmptyTreeFiveInstrumentsFailAndTheOutputIsSilent)
{
    const std::string wav = path("silent.wav");
    const HostRun run = host("'" + kPlayer + "' info render '" + wav + "' 0.5 --script '0 on 60 100; 0.2 cc 1 90'");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_EQ(countLines(run.out, "Error loading "), 5) << run.out;
    for (const char* name : {"Ambrel", "Cindral", "Seltane", "Dastrel", "zorvane"})
        EXPECT_EQ(countLines(run.out, std::string("Error loading ") + name + " : -43"), 1) << name;
    const auto out = lines(run.out);
    EXPECT_GE(lineIndex(out, "parameters 17"), 0) << run.out;
    EXPECT_GE(lineIndex(out, "channels in=0 out=2"), 0) << run.out;
    // The mod wheel is told to the host; without an instrument it reads back 0.
    EXPECT_GE(lineIndex(out, "notify param-change 15 0.000000"), 0) << run.out;
    const Wav w = readWav(wav);
    ASSERT_EQ(w.left.size(), 22050u);
    EXPECT_EQ(peak(w.left), 0.0);
    EXPECT_FALSE(contains(run.err, "JUCE Assertion failure")) << run.err;
}

TEST_F(PlayerComponent, TheInstrumentsStartOnceWhateverTheHostAsksFirst)
{
    const std::vector<std::string> firsts = {"get 0 init get 1", "init get 0", "list init"};
    for (const std::string& commands : firsts)
    {
        const HostRun run = host("--no-init '" + kPlayer + "' " + commands);
        ASSERT_EQ(run.code, 0) << commands << "\n" << run.out << run.err;
        EXPECT_EQ(countLines(run.out, "Error loading Ambrel"), 1) << commands << "\n" << run.out;
    }
}

// A host value on an instrument-3 preset reaches the engine parameter that Filter
// Cutoff drives there, and reads back.
TEST_F(PlayerComponent, WithTheStandInEnginesItPlaysAndItsParametersReachTheEngines)
{
    installEngines();
    writeUserPresets();
    const std::string wav = path("played.wav");
    // Controller 21 is Next Preset: from no preset, the first of the list, "A Dastrel".
    const HostRun run = host("'" + kPlayer + "' render '" + wav + "' 1.0 --script '0 cc 21 127; 0.1 on 60 100; 0.8 off 60'"
                             " pump 300 render '" + path("second.wav") + "' 0.2 set 1 0.3 get 1");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_EQ(countLines(run.out, "Error loading "), 0) << run.out;
    const auto out = lines(run.out);
    EXPECT_GE(lineIndex(out, "value 1 0.300000"), 0) << run.out;
    // The switch told the host every macro parameter.
    for (int i = 0; i < 17; ++i)
        EXPECT_GE(lineIndex(out, "notify param-change " + std::to_string(i) + " ", true), 0) << i << "\n" << run.out;
    const Wav w = readWav(wav);
    EXPECT_GT(peak(w.left), 0.01);
}

TEST_F(PlayerComponent, ItsStateIsSavedAndRestoredThroughTheHost)
{
    installEngines();
    const std::string state = path("player.state");
    const HostRun save = host("'" + kPlayer + "' set 0 0.25 save '" + state + "'");
    ASSERT_EQ(save.code, 0) << save.out << save.err;
    EXPECT_TRUE(TempFolders::exists(state));
    const HostRun restore = host("'" + kPlayer + "' restore '" + state + "' get 0");
    ASSERT_EQ(restore.code, 0) << restore.out << restore.err;
    EXPECT_GE(lineIndex(lines(restore.out), "restored " + state), 0) << restore.out;
}

// A class-info file like `base` with `chunk` as the player's state.
void writeWithChunk(const std::string& base, const std::string& chunk, const std::string& path)
{
    const std::string bytes = TempFolders::readFile(base);
    CFDataRef data = CFDataCreate(reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<CFIndex>(bytes.size()));
    auto state = const_cast<CFMutableDictionaryRef>(static_cast<CFDictionaryRef>(CFPropertyListCreateWithData(data, nullptr)));
    CFRelease(data);
    ASSERT_NE(state, nullptr);
    CFDataRef blob = CFDataCreate(reinterpret_cast<const std::uint8_t*>(chunk.data()), static_cast<CFIndex>(chunk.size()));
    CFDictionarySetValue(state, CFSTR("jucePluginState"), blob);
    CFRelease(blob);
    CFDataRef out = CFPropertyListCreateData(state);
    CFRelease(state);
    TempFolders::writeFileAt(path, std::string(reinterpret_cast<const char*>(CFDataGetBytePtr(out)),
                                               static_cast<std::size_t>(CFDataGetLength(out))));
    CFRelease(out);
}

// The player's preferences naming the preset it starts on.
void PlayerComponent::writeLastPreset(const std::string& id)
{
    TempFolders::writeFileAt(preferencesPath(folders), frameOf("<TmPrefs><lastpreset presetid=\"" + id + "\"/></TmPrefs>"));
}

// A state saved in one process restores in a new one: the preset, the 17 values,
// the tune and the performance values; the new process's own state then reads
// the same.
TEST_F(PlayerComponent, AStateSavedInOneProcessRestoresInAnother)
{
    installEngines();
    writeUserPresets();
    const std::string base = path("base.state"), crafted = path("crafted.state");
    const std::string first = path("first.state"), second = path("second.state");
    // Each process starts without the preferences of the one before (its last preset, its tune).
    const auto removePreferences = [&] { std::filesystem::remove(folders.config() + "/Quenvar/Brimvale/plugin_demo.prefs"); };
    ASSERT_EQ(host("'" + kPlayer + "' save '" + base + "'").code, 0);
    std::string attributes = "preset_identifier=\"U3_0_0\"";
    for (int i = 0; i < 17; ++i)
        attributes += " " + std::to_string(i) + "=\"0." + std::to_string(i + 10) + "\"";
    attributes += " tune=\"0.625\" preset_range=\"3\" preset_polyphony=\"5\" preset_polymode=\"1\" preset_step=\"2\""
                  " preset_sync=\"-1\"";
    writeWithChunk(base, makeChunk("<TessmoorChunk " + attributes + "/>"), crafted);

    removePreferences();
    const HostRun save = host("'" + kPlayer + "' restore '" + crafted + "' set 2 0.35 save '" + first + "'");
    ASSERT_EQ(save.code, 0) << save.out << save.err;
    const std::string saved = textOf(chunkOf(first));
    ASSERT_FALSE(saved.empty());
    for (const char* expected : {"preset_identifier=\"U3_0_0\"", " 2=\"0.349999994\"", " 3=\"0.129999995\"", " tune=\"0.625\"",
                                 " preset_range=\"3\" preset_polyphony=\"5\" preset_polymode=\"1\" preset_step=\"2\""
                                 " preset_sync=\"-1\""})
        EXPECT_TRUE(contains(saved, expected)) << expected << "\n" << saved;

    // A new process, started on no preset; the host reads the restored value too.
    removePreferences();
    const HostRun restore = host("'" + kPlayer + "' restore '" + first + "' get 2 save '" + second + "'");
    ASSERT_EQ(restore.code, 0) << restore.out << restore.err;
    EXPECT_GT(lineIndex(lines(restore.out), "value 2 0.350000"), lineIndex(lines(restore.out), "restored " + first))
        << restore.out;
    EXPECT_EQ(textOf(chunkOf(second)), saved);
}

TEST_F(PlayerComponent, TheViewShowsTheEditorPage)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "needs an X display";
    const std::string shot = path("view.png");
    const HostRun run = host("'" + kPlayer + "' view 0.3 --twice --screenshot '" + shot + "'");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_GE(lineIndex(lines(run.out), "view pane 700 700"), 0) << run.out;
    EXPECT_FALSE(contains(run.err, "JUCE Assertion failure")) << run.err;
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    ASSERT_TRUE(readPng(shot, width, height, rgb));
    EXPECT_EQ(width, 700);
    EXPECT_EQ(height, 700);
    // The dark page, its title in light text on the bar at the top.
    EXPECT_GT(countBrighter(rgb, width, 8, 4, 90, 20, 450), 40);
    EXPECT_LT(brightness(rgb, width, 350, 400), 200);
}

// In this process: the render thread takes the callback lock once per slice and
// calls the heap never, with a preset switch carried out while it renders.
TEST_F(PlayerComponent, RenderingTakesOnlyTheCallbackLockAndNoHeapAcrossASwitch)
{
    installEngines();
    writeUserPresets();
    prepareDisplay(); // the start-up splash may open a window
    CAuHost auHost{HostSettings()};
    std::string error;
    ASSERT_TRUE(auHost.load(kPlayer, error)) << error;
    std::vector<std::string> notifications;
    auHost.setNotificationSink([&](const std::string& line) { notifications.push_back(line); });
    ASSERT_EQ(auHost.open(error), noErr) << error;
    ASSERT_EQ(auHost.initialize(), noErr);

    CAuHost::RenderRequest request;
    request.seconds = 2.0;
    ASSERT_TRUE(parseScript("0 on 60 100; 0.2 cc 21 127; 0.3 bend 12000; 0.4 cc 1 80; 0.5 cc 7 60; 0.9 off 60; "
                            "1.0 cc 21 0; 1.1 cc 21 127; 1.2 on 64 90; 1.8 off 64",
                            request.events, error))
        << error;
    CSliceCounts counts;
    // The slices with the Next Preset presses: the message thread switches while
    // the following slices render.
    request.sliceHook = counts.hook([](std::size_t slice) {
        if (slice == 18 || slice == 95)
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
    });
    std::vector<float> left, right;
    ASSERT_EQ(auHost.render(request, left, right), noErr);
    auHost.close();

    EXPECT_GT(counts.slices, 150u);
    EXPECT_GT(peak(left), 0.01);
    EXPECT_RENDER_THREAD_WAS_CLEAN(counts);
    // Both switches told the host the macro values (Decay among them, which nothing else moves).
    int levelChanges = 0;
    for (const std::string& line : notifications)
        levelChanges += line.rfind("notify param-change 12 ", 0) == 0 ? 1 : 0;
    EXPECT_GE(levelChanges, 2);
}

// The player with the simulated controller keyboard on the last of the host's
// three outputs, from the command line: found, configured, told the player's
// values at connection and on every preset change; the keyboard's controllers
// drive the parameters they are mapped to; Next Preset switches once a press.
TEST_F(PlayerComponent, TheControllerKeyboardFollowsThePlayer)
{
    installEngines();
    // Named to sort after every factory preset; the player starts on the first.
    writeUserPresets({{2, "Zzz 0 Seltane"}, {3, "Zzz A Dastrel"}, {0, "Zzz B Ambrel"}}, true);
    writeLastPreset("U2_0_0");
    std::string gets;
    for (int param = 0; param <= 14; ++param)
        gets += " get " + std::to_string(param);
    // Next Preset (CC 21): pressed, held, still above the middle, released, pressed.
    const HostRun run = host("--keyboard 3 '" + kPlayer + "' render '" + path("a.wav") + "' 3" + gets + " render '"
                             + path("b.wav") + "' 1 --script '0.1 cc 21 127; 0.4 cc 21 127; 0.7 cc 21 100'" + gets
                             + " render '" + path("c.wav") + "' 1 --script '0.1 cc 21 0; 0.4 cc 21 127'" + gets
                             + " keyboard-cc 74 100 keyboard-cc 7 64 render '" + path("d.wav") + "' 0.3 get 1 get 0");
    ASSERT_EQ(run.code, 0) << run.out << run.err;
    EXPECT_FALSE(contains(run.err, "JUCE Assertion failure")) << run.err;

    const std::vector<std::string> sent = withPrefix(run.out, "midi-out ");
    const std::string identityRequest = printed(orv::identityRequest());
    ASSERT_GE(sent.size(), 3u) << run.out;
    EXPECT_EQ(std::vector<std::string>(sent.begin(), sent.begin() + 3),
              (std::vector<std::string>{"0 " + identityRequest, "1 " + identityRequest, "2 " + identityRequest}));
    // What reached the keyboard, each message with the player's value of its
    // parameter: as the host reads it after the connection (no switch yet), as
    // the player told the host during a render with a switch (the host prints
    // those lines after the messages of that render).
    std::vector<std::vector<std::uint8_t>> toKeyboard;
    std::vector<std::pair<int, int>> sentIn; // render, parameter (-1 none)
    std::vector<std::map<int, double>> told(5);
    std::vector<double> readAfterConnection;
    int renders = 0;
    for (const std::string& line : lines(run.out))
    {
        double value = 0;
        int param = 0;
        if (line.rfind("rendered ", 0) == 0)
            ++renders;
        else if (std::sscanf(line.c_str(), "notify param-change %d %lf", &param, &value) == 2 && renders < 5)
            told[static_cast<std::size_t>(renders)][param] = value;
        else if (renders == 1 && std::sscanf(line.c_str(), "value %d %lf", &param, &value) == 2)
            readAfterConnection.push_back(value);
        else if (line.rfind("midi-out 2 ", 0) == 0 && line != "midi-out 2 " + identityRequest)
        {
            toKeyboard.push_back(parsedHex(line.substr(11)));
            const std::vector<std::uint8_t>& m = toKeyboard.back();
            const int item = m.size() == 10 && m[5] == orv::kGroupItemValue ? m[7] : -1;
            sentIn.emplace_back(renders, item == 48 ? 0 : item);
        }
    }
    const auto playerValue = [&](std::size_t at) {
        const auto [render, param] = sentIn[at];
        if (render == 0)
            return readAfterConnection.at(static_cast<std::size_t>(param));
        const std::map<int, double>& values = told.at(static_cast<std::size_t>(render));
        return values.count(param) != 0 ? values.at(param) : -1.0;
    };
    ASSERT_EQ(readAfterConnection.size(), 15u) << run.out;

    // Configuration request; values; octave request; LEDs off; the values of
    // two presets; the LEDs off as the unit closes.
    ASSERT_EQ(toKeyboard.size(), 1u + 15u + 1u + 8u + 15u + 15u + 8u) << run.out;
    EXPECT_EQ(toKeyboard[0], orv::deviceMessage(orv::kGroupControllerNumber, orv::kRequest, {0}));
    EXPECT_EQ(toKeyboard[16], orv::deviceMessage(orv::kGroupOctaveShift, orv::kRequest, {}));
    for (int led = 0; led < 8; ++led)
    {
        const auto off = orv::deviceMessage(orv::kGroupLedState, orv::kSet, {99 + led, 0});
        EXPECT_EQ(toKeyboard[17 + static_cast<std::size_t>(led)], off);
        EXPECT_EQ(toKeyboard[55 + static_cast<std::size_t>(led)], off);
    }
    const std::size_t rounds[] = {1, 25, 40};
    for (std::size_t round = 0; round < 3; ++round)
        for (int param = 0; param <= 14; ++param)
        {
            SCOPED_TRACE("round " + std::to_string(round) + " parameter " + std::to_string(param));
            const std::size_t at = rounds[round] + static_cast<std::size_t>(param);
            const std::vector<std::uint8_t>& message = toKeyboard[at];
            std::vector<std::uint8_t> expected =
                orv::deviceMessage(orv::kGroupItemValue, orv::kSet, {param == 0 ? 48 : param, 0});
            ASSERT_EQ(message.size(), expected.size());
            expected[expected.size() - 2] = message[message.size() - 2];
            EXPECT_EQ(message, expected);
            // The player's value x 127 (as the host prints it, to six places).
            const double scaled = playerValue(at) * 127.0;
            const int value = message[message.size() - 2];
            EXPECT_LE(value, scaled + 0.001);
            EXPECT_GT(value, scaled - 1.001);
        }
    // The next presets' stored values ((27 + 3 p) / 128, (34 + 3 p) / 128) reached the keyboard.
    EXPECT_EQ(toKeyboard[25 + 11][8], static_cast<int>((27 + 3 * 11) / 128.0 * 127.0));
    EXPECT_EQ(toKeyboard[40 + 11][8], static_cast<int>((34 + 3 * 11) / 128.0 * 127.0));

    // The keyboard's knobs: CC 74 is Filter Cutoff, CC 7 Level.
    const std::vector<std::string> read = withPrefix(run.out, "value ");
    ASSERT_EQ(read.size(), 47u);
    EXPECT_EQ(read[45], "1 0.787402");
    EXPECT_EQ(read[46], "0 0.503937");
    EXPECT_EQ(lines(run.out).back(),
              "keyboard summary identity-requests=1 item-values=45 leds=16 octave-sets=0 channel-sets=0");
}

// In this process, with the probe engine as instrument 0: the keyboard is found
// and configured through SysEx in the host's MIDI while notes are played, and
// the engine receives the notes and none of the SysEx; the render thread stays
// clean meanwhile.
TEST_F(PlayerComponent, TheKeyboardsSysExNeverReachesTheEngines)
{
    const std::string probePath = testing_support::installBundle(folders, PROBE_BUNDLE, "ambrel.plugin");
    prepareDisplay(); // the start-up and connect splashes may open windows
    CAuHost auHost{HostSettings()};
    std::string error;
    ASSERT_TRUE(auHost.load(kPlayer, error)) << error;
    std::vector<std::string> notifications;
    auHost.setNotificationSink([&](const std::string& line) { notifications.push_back(line); });
    CHostKeyboard keyboard(auHost, HostKeyboardSettings());
    ASSERT_TRUE(keyboard.attach(error)) << error;
    ASSERT_EQ(auHost.open(error), noErr) << error;
    ASSERT_EQ(auHost.initialize(), noErr);

    CAuHost::RenderRequest request;
    request.seconds = 3.0;
    ASSERT_TRUE(parseScript("0.5 on 60 100; 0.6 off 60; 2.7 on 62 90; 2.8 off 62", request.events, error)) << error;
    CSliceCounts counts;
    const auto countSlice = counts.hook();
    const UInt32 frames = auHost.settings().framesPerSlice;
    request.sliceHook = [&](bool before) {
        if (before)
            keyboard.beforeSlice(frames); // the host's delivery, not counted
        countSlice(before);
    };
    std::vector<float> left, right;
    ASSERT_EQ(auHost.render(request, left, right), noErr);
    CProbeLog* log = testing_support::probeLogOf(probePath);
    ASSERT_NE(log, nullptr);
    std::vector<std::vector<int>> events;
    for (int i = 0; i < log->count; ++i)
        if (log->calls[i].kind == EProbeCall::kDispatch && log->calls[i].a == effProcessEvents)
        {
            const VstMidiEvent& e = log->calls[i].event;
            // The start preset's load resets each channel (sustain off, all notes off).
            const int status = static_cast<unsigned char>(e.midiData[0]);
            const int controller = static_cast<unsigned char>(e.midiData[1]);
            if (e.type == kVstMidiType && (status & 0xF0) == 0xB0 && (controller == 64 || controller == 123))
                continue;
            events.push_back({e.type, static_cast<unsigned char>(e.midiData[0]), static_cast<unsigned char>(e.midiData[1])});
        }
    auHost.close();
    const auto use = reinterpret_cast<LumvaneUseHostMidiPortsProc>(auHost.symbol("LumvaneUseHostMidiPorts"));
    if (use != nullptr)
        use(nullptr); // the keyboard's outputs go with it

    EXPECT_GE(keyboard.keyboard().itemValueSets().size(), 15u) << "configured through SysEx: " << keyboard.summary();
    EXPECT_EQ(events, (std::vector<std::vector<int>>{
                          {kVstMidiType, 0x90, 60}, {kVstMidiType, 0x80, 60}, {kVstMidiType, 0x90, 62}, {kVstMidiType, 0x80, 62}}));
    EXPECT_RENDER_THREAD_WAS_CLEAN(counts);
}

} // namespace
