// The host's readers on large inputs: a saved state of N keys read as a
// property list and restored into the probe component through the host, and a
// Standard MIDI File of N channel events loaded into a script. Each should
// take time linear in N (Complexity reports the fit); the time per entry
// grows until the entries no longer fit the caches, then stays level.
#include "platform/cf/PropertyList.h"
#include "tests/tools/auhost/SmfBuilder.h"
#include "tools/auhost/AuHost.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

std::string temporaryFolder()
{
    static const std::string folder = [] {
        char name[] = "/tmp/lumvane-bench-XXXXXX";
        return std::string(mkdtemp(name) != nullptr ? name : "/tmp");
    }();
    return folder;
}

void writeFile(const std::string& path, const void* bytes, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
}

// `base` with `keys` extra number entries, serialised.
CFDataRef stateWithKeys(CFPropertyListRef base, long keys)
{
    CFMutableDictionaryRef state = CFDictionaryCreateMutable();
    for (CFIndex i = 0; i < CFDictionaryGetCount(base); ++i)
        CFDictionarySetValue(state, LvCFDictionaryGetKeyAtIndex(base, i), LvCFDictionaryGetValueAtIndex(base, i));
    for (long i = 0; i < keys; ++i)
    {
        char name[32];
        std::snprintf(name, sizeof name, "extra-%08ld", i);
        CFStringRef key = CFStringCreateWithCString(name);
        const std::int64_t value = i;
        CFNumberRef number = CFNumberCreate(kCFNumberSInt64Type, &value);
        CFDictionarySetValue(state, key, number);
        CFRelease(key);
        CFRelease(number);
    }
    CFDataRef bytes = CFPropertyListCreateData(state);
    CFRelease(state);
    return bytes;
}

void BM_PropertyListRead(benchmark::State& state)
{
    CFMutableDictionaryRef empty = CFDictionaryCreateMutable();
    CFDataRef bytes = stateWithKeys(empty, state.range(0));
    CFRelease(empty);
    for (auto _ : state)
    {
        CFPropertyListRef list = CFPropertyListCreateWithData(bytes, nullptr);
        benchmark::DoNotOptimize(list);
        CFRelease(list);
    }
    CFRelease(bytes);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PropertyListRead)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond)->Complexity();

// The whole restore command: the file read, the property list, the unit.
void BM_HostRestore(benchmark::State& state)
{
    HostSettings settings;
    CAuHost host(settings);
    host.setNotificationSink([](const std::string&) {});
    std::string error;
    if (!host.load(PROBE_PATH, error) || host.open(error) != noErr || host.initialize() != noErr)
    {
        state.SkipWithError(error.c_str());
        return;
    }
    CFPropertyListRef saved = nullptr;
    UInt32 size = sizeof saved;
    AudioUnitGetProperty(host.unit(), kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &saved, &size);
    CFDataRef bytes = stateWithKeys(saved, state.range(0));
    CFRelease(saved);
    const std::string path = temporaryFolder() + "/restore-" + std::to_string(state.range(0)) + ".state";
    writeFile(path, CFDataGetBytePtr(bytes), static_cast<std::size_t>(CFDataGetLength(bytes)));
    CFRelease(bytes);
    for (auto _ : state)
    {
        if (host.restoreState(path, error) != noErr)
        {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    std::remove(path.c_str());
    host.close();
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_HostRestore)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond)->Complexity();

// ---- MIDI files ----

// Format 1: a tempo track with a tempo change every 1000 events' time, and a
// track of `events` notes on and off in running status.
std::string midiFileOf(long events)
{
    using namespace smf_builder;
    std::string tempos;
    for (long i = 0; i < events / 1000 + 1; ++i)
        tempos += tempo(i == 0 ? 0 : 1000 * 60, static_cast<std::uint32_t>(400000 + (i % 5) * 50000));
    std::string notes = event(0, {0x90, 0x3C, 0x64});
    for (long i = 1; i < events; ++i)
        notes += event(60, {0x30 + static_cast<int>(i % 40), i % 2 == 0 ? 100 : 0});
    return header(1, 2, 480) + track(tempos) + track(notes);
}

void BM_MidiFileLoad(benchmark::State& state)
{
    const std::string bytes = midiFileOf(state.range(0));
    const std::string path = temporaryFolder() + "/load-" + std::to_string(state.range(0)) + ".mid";
    writeFile(path, bytes.data(), bytes.size());
    std::vector<ScriptEvent> events;
    for (auto _ : state)
    {
        events.clear();
        std::string error;
        if (!loadMidiFile(path, events, error))
        {
            state.SkipWithError(error.c_str());
            break;
        }
        benchmark::DoNotOptimize(events.data());
    }
    std::remove(path.c_str());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_MidiFileLoad)->Arg(25000)->Arg(100000)->Arg(400000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace
