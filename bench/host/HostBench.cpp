// The host's readers on large inputs: a saved state of N keys read as a
// property list and restored into the probe component through the host, and a
// Standard MIDI File of N channel events loaded into a script. Each should
// take time linear in N (Complexity reports the fit).
#include "platform/cf/PropertyList.h"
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
BENCHMARK(BM_PropertyListRead)->RangeMultiplier(4)->Range(1 << 10, 100000)->Unit(benchmark::kMillisecond)->Complexity();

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
BENCHMARK(BM_HostRestore)->RangeMultiplier(4)->Range(1 << 10, 100000)->Unit(benchmark::kMillisecond)->Complexity();

// ---- MIDI files ----

void putVariable(std::string& out, std::uint32_t value)
{
    char bytes[4];
    int n = 0;
    do
    {
        bytes[n++] = static_cast<char>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (n > 1)
        out.push_back(static_cast<char>(bytes[--n] | 0x80));
    out.push_back(bytes[0]);
}

void putBig(std::string& out, std::uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::string chunk(const char* tag, const std::string& body)
{
    std::string out(tag, 4);
    putBig(out, static_cast<std::uint32_t>(body.size()), 4);
    return out + body;
}

// Format 1: a tempo track with a tempo change every 1000 events' time, and a
// track of `events` notes on and off in running status.
std::string midiFileOf(long events)
{
    std::string tempo;
    for (long i = 0; i < events / 1000 + 1; ++i)
    {
        putVariable(tempo, i == 0 ? 0 : 1000 * 60);
        tempo += std::string("\xFF\x51\x03", 3);
        putBig(tempo, static_cast<std::uint32_t>(400000 + (i % 5) * 50000), 3);
    }
    tempo += std::string("\x00\xFF\x2F\x00", 4);
    std::string notes;
    notes += std::string("\x00\x90\x3C\x64", 4);
    for (long i = 1; i < events; ++i)
    {
        putVariable(notes, 60);
        notes.push_back(static_cast<char>(0x30 + i % 40));
        notes.push_back(static_cast<char>(i % 2 == 0 ? 100 : 0));
    }
    notes += std::string("\x00\xFF\x2F\x00", 4);
    std::string header;
    putBig(header, 1, 2);
    putBig(header, 2, 2);
    putBig(header, 480, 2);
    return chunk("MThd", header) + chunk("MTrk", tempo) + chunk("MTrk", notes);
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
BENCHMARK(BM_MidiFileLoad)->RangeMultiplier(4)->Range(25000, 400000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace
