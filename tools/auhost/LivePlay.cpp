/*
 * Plays the host's unit through the default sound output, with connected MIDI inputs and a script
 * as sources. MIDI threads push messages into a ring; the audio callback empties it into the unit
 * and renders one slice. Meanwhile playLive pumps the component's messages on the calling thread
 * until the time is up. LiveState ties these threads together, so it has to outlive the callbacks
 * that hold its address.
 */
#include "tools/auhost/LivePlay.h"

#include <RtAudio.h>
#include <RtMidi.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>

namespace {

// Keyboard messages from the MIDI threads to the audio thread. Every open input
// has a thread of its own: the producers take turns, the audio thread never waits.
struct MidiRing
{
    static constexpr std::size_t kSize = 1024;
    std::array<std::array<unsigned char, 3>, kSize> slots{};
    std::atomic<std::size_t> head{0}, tail{0};
    std::mutex producers;

    void push(const std::vector<unsigned char>& m)
    {
        const std::lock_guard<std::mutex> turn(producers);
        const std::size_t h = head.load(std::memory_order_relaxed);
        // head and tail only ever grow, and their difference is the fill: head 1030 and tail 6
        // make 1024, so the ring is full and the message is dropped. Only channel messages, status
        // 0x80 to 0xEF, are let in.
        if (h - tail.load(std::memory_order_acquire) >= kSize || m.empty() || m[0] < 0x80 || m[0] >= 0xF0)
            return;
        auto& slot = slots[h % kSize];
        // Short messages are padded with zero, so a program change C0 05 is stored as C0 05 00.
        for (std::size_t i = 0; i < 3; ++i)
            slot[i] = i < m.size() ? m[i] : 0;
        // The release store publishes the slot only after it is filled; pop's acquire load of head
        // pairs with it.
        head.store(h + 1, std::memory_order_release);
    }

    bool pop(std::array<unsigned char, 3>& m)
    {
        const std::size_t t = tail.load(std::memory_order_relaxed);
        if (t == head.load(std::memory_order_acquire))
            return false;
        m = slots[t % kSize];
        // tail moves on only after the copy, because from then on a producer may overwrite the
        // slot.
        tail.store(t + 1, std::memory_order_release);
        return true;
    }
};

// While the stream runs, nextEvent and position belong to the audio callback alone. failures is
// atomic because playLive reads it from another thread.
struct LiveState
{
    CAuHost* host = nullptr;
    const std::vector<ScriptEvent>* events = nullptr;
    std::size_t nextEvent = 0;
    double position = 0;
    MidiRing midi;
    std::atomic<int> failures{0};
};

int audioCallback(void* outputBuffer, void*, unsigned int frames, double, RtAudioStreamStatus, void* userData)
{
    auto* state = static_cast<LiveState*>(userData);
    auto* out = static_cast<float*>(outputBuffer);
    std::array<unsigned char, 3> m;
    while (state->midi.pop(m))
        state->host->sendMidi(m[0], m[1], m[2], 0);
    AudioBufferList list{};
    list.mNumberBuffers = 2;
    list.mBuffers[0] = AudioBuffer{1, frames * 4u, out};
    // The two channels lie one after the other: with 512 frames the right one starts at float 512,
    // and each takes 2048 bytes. This relies on the non-interleaved float format requested in
    // playLive.
    list.mBuffers[1] = AudioBuffer{1, frames * 4u, out + frames};
    if (state->host->renderSlice(state->host->transport(), *state->events, state->nextEvent, state->position, frames,
                                 list) != noErr)
        state->failures.fetch_add(1, std::memory_order_relaxed);
    // The position advances even after a failed render, so script events keep their times, and
    // returning 0 keeps the stream running.
    state->position += frames;
    return 0;
}

void midiCallback(double, std::vector<unsigned char>* message, void* userData)
{
    if (message != nullptr)
        static_cast<LiveState*>(userData)->midi.push(*message);
}

} // namespace

bool playLive(CAuHost& host, const LiveRequest& request, std::string& error)
{
    std::vector<RtAudio::Api> apis;
    RtAudio::getCompiledApi(apis);
    std::unique_ptr<RtAudio> audio;
    // The first API in this order that is compiled in and reports a device wins; one that throws
    // is passed over for the next.
    for (RtAudio::Api api : {RtAudio::LINUX_ALSA, RtAudio::LINUX_PULSE, RtAudio::UNIX_JACK})
    {
        if (std::find(apis.begin(), apis.end(), api) == apis.end())
            continue;
        try
        {
            auto candidate = std::make_unique<RtAudio>(api);
            candidate->showWarnings(false);
            if (candidate->getDeviceCount() > 0)
            {
                audio = std::move(candidate);
                break;
            }
        }
        catch (const std::exception&)
        {
        }
    }
    if (audio == nullptr)
    {
        error = "no audio output device: live play is not available here (render to a file instead)";
        return false;
    }

    LiveState state;
    state.host = &host;
    state.events = &request.events;

    // Declared after `state` and so destroyed before it: the inputs' callbacks hold its address.
    std::vector<std::unique_ptr<RtMidiIn>> inputs;
    try
    {
        RtMidiIn probe;
        const unsigned ports = probe.getPortCount();
        for (unsigned i = 0; i < ports; ++i)
        {
            // A negative midiPort opens every input; otherwise just the one with that index.
            if (request.midiPort >= 0 && static_cast<unsigned>(request.midiPort) != i)
                continue;
            auto in = std::make_unique<RtMidiIn>();
            in->setCallback(midiCallback, &state);
            in->ignoreTypes(true, true, true);
            in->openPort(i, "auhost");
            std::printf("midi input %u: %s\n", i, in->getPortName(i).c_str());
            inputs.push_back(std::move(in));
        }
    }
    catch (const std::exception& e)
    {
        // Inputs opened before the exception stay in use, and play goes on without the rest.
        std::printf("no MIDI input: %s\n", e.what());
    }
    if (inputs.empty())
        std::printf("no MIDI keyboard connected: playing the script only\n");

    RtAudio::StreamParameters output;
    output.deviceId = audio->getDefaultOutputDevice();
    output.nChannels = 2;
    RtAudio::StreamOptions options;
    options.flags = RTAUDIO_NONINTERLEAVED;
    unsigned int frames = host.settings().framesPerSlice;
    try
    {
        audio->openStream(&output, nullptr, RTAUDIO_FLOAT32, static_cast<unsigned>(host.settings().sampleRate), &frames,
                          audioCallback, &state, &options);
        // openStream may change `frames`. Fewer than configured will do, but more would exceed the
        // slice size the unit was set up for: with 512 configured, 256 plays and 1024 is refused.
        if (frames > host.settings().framesPerSlice)
        {
            error = "the sound card wants " + std::to_string(frames) + " frames per slice; use --frames";
            audio->closeStream();
            return false;
        }
        audio->startStream();
    }
    catch (const std::exception& e)
    {
        error = std::string("cannot open the audio output: ") + e.what();
        return false;
    }
    std::printf("playing live for %.1f s\n", request.seconds);
    std::fflush(stdout);
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(request.seconds);
    while (std::chrono::steady_clock::now() < until)
        host.pump(10);
    try
    {
        audio->stopStream();
        audio->closeStream();
    }
    catch (const std::exception&)
    {
    }
    // Failed slices are only reported; the result stays true.
    if (state.failures.load() > 0)
        std::printf("render failed in %d slices\n", state.failures.load());
    return true;
}
