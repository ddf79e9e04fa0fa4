/*
 * Acts as a small plugin host around one instrument's engine: it creates the engine, selects
 * presets on it, plays MIDI into it slice by slice and collects the stereo output. A box keeps one
 * engine at a time; select normally replaces it, while render carries on from whatever state the
 * engine is in, so a selection belongs before each independent render. The phrase functions build
 * the event lists that render takes.
 */
#include "tools/factory/FactoryRender.h"

#include "engine/PellixIdentite.h"
#include "engine/pellixLib.h"
#include "platform/engines/StandInEngine.h"
#include "platform/engines/StandInStore.h"
#include "tools/factory/FactoryPrograms.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <stdexcept>

namespace factory {

namespace {

constexpr double kRate = 44100.0;
constexpr int kSlice = 44;

// Static because the callback hands out its address, which must stay valid after the call returns.
// One copy serves the engines of all boxes, and each request writes the same values.
VstTimeInfo sTime{};

std::intptr_t host(AEffect*, std::int32_t opcode, std::int32_t, std::intptr_t, void* ptr, float)
{
    switch (opcode)
    {
    case audioMasterVersion:
        return 7;
    case audioMasterGetTime:
        sTime.sampleRate = kRate;
        sTime.tempo = 120.0;
        sTime.flags = kVstTempoValid;
        return reinterpret_cast<std::intptr_t>(&sTime);
    case audioMasterGetVendorString:
        // Fifteen bytes are the fourteen letters and the closing zero.
        std::memcpy(ptr, "QuenvarLumvane", 15);
        return 0;
    default:
        return 0;
    }
}

// Counts processor time of the calling thread only, so waiting and parallel jobs do not inflate a
// measurement.
double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

const char* rootOf(int instrument)
{
    return instrument == 4 ? "Quenvar:Brimvale:Vantor" : "Quenvar:Brimvale:Halcyn";
}

} // namespace

CEngineBox::CEngineBox(int instrument, const std::string& dataFolder) : mInstrument(instrument)
{
    if (isBuiltIn(instrument))
    {
        mIdentity = MakePellixIdentity(rootOf(instrument), "");
        mEngine = new pellixLib(host, mIdentity.get());
    }
    else
    {
        const standin::SInstrumentTable* table = standin::instrumentTable(instrument);
        standin::CStandInStore store;
        std::string error;
        // A throw here leaves no engine behind: the destructor does not run for a half-built box,
        // and the engine is created only after the store has loaded.
        if (!store.load(dataFolder + "/Quenvar/Brimvale/" + table->folder, *table, error))
            throw std::runtime_error(error);
        mEngine = new standin::CStandInEngine(*table, std::move(store), host);
    }
    mEngine->setSampleRate(static_cast<float>(kRate));
}

namespace {

// Ends an engine as the player's slots do: the bundle engines delete themselves on
// effClose, the built-in engine's adapter is deleted by its owner after it.
void closeEngine(int instrument, IQuenvarPlugin* engine)
{
    engine->dispatch(effClose, 0, 0, engine, 0.0f);
    if (isBuiltIn(instrument))
        delete static_cast<pellixLib*>(engine);
}

} // namespace

CEngineBox::~CEngineBox()
{
    // This body runs before the members are destroyed, so the built-in engine is closed while the
    // identity it points to still exists.
    closeEngine(mInstrument, mEngine);
}

void CEngineBox::select(int bank, int subBank, int preset, const std::string& uid, bool fresh)
{
    // A fresh engine: nothing of the preset before it sounds on, not even an echo,
    // and every selection plays the same voices from the same state.
    if (fresh)
    {
        if (isBuiltIn(mInstrument))
        {
            closeEngine(mInstrument, mEngine);
            mEngine = new pellixLib(host, mIdentity.get());
        }
        else
        {
            auto* old = static_cast<standin::CStandInEngine*>(mEngine);
            // The store is taken over in memory before closing, because the old engine deletes
            // itself on close. The table stays a reference and must outlive that engine.
            standin::CStandInStore store = old->store();
            const standin::SInstrumentTable& table = old->table();
            closeEngine(mInstrument, old);
            mEngine = new standin::CStandInEngine(table, std::move(store), host);
        }
        mEngine->setSampleRate(static_cast<float>(kRate));
    }
    // Instrument 6 ignores the three place numbers; the others ignore the uid.
    if (mInstrument == 6)
        mEngine->setPresetByUid(uid.c_str());
    else
        mEngine->setPreset(bank, subBank, preset);
}

SStereo CEngineBox::render(const std::vector<SMidi>& midi, double seconds, double* cpuSeconds, double timedFrom,
                           double timedTo)
{
    SStereo out;
    out.rate = kRate;
    const std::size_t frames = static_cast<std::size_t>(seconds * kRate);
    out.left.resize(frames);
    out.right.resize(frames);
    std::vector<SMidi> events = midi;
    // Stable, so messages with equal times reach the engine in the caller's order.
    std::stable_sort(events.begin(), events.end(), [](const SMidi& a, const SMidi& b) { return a.time < b.time; });
    std::size_t next = 0;
    const std::size_t from = std::min(frames, static_cast<std::size_t>(timedFrom * kRate));
    const std::size_t to = std::min(frames, static_cast<std::size_t>(timedTo * kRate));
    double start = threadSeconds();
    for (std::size_t at = 0; at < frames; at += kSlice)
    {
        // Timing starts at the first slice boundary at or after `from`: 0.5 s is frame 22050, so
        // the clock is read at frame 22088 (502 * 44).
        if (cpuSeconds != nullptr && at >= from && at < from + kSlice)
            start = threadSeconds();
        if (cpuSeconds != nullptr && at >= to && at < to + kSlice)
            *cpuSeconds = threadSeconds() - start;
        const long n = static_cast<long>(std::min<std::size_t>(kSlice, frames - at));
        // Sends what falls before the end of this slice, with its offset inside it: an event at
        // 0.5 s is frame 22050, sent in the slice at 22044 with deltaFrames 6. Events at or beyond
        // the last frame are not sent.
        while (next < events.size() && static_cast<std::size_t>(events[next].time * kRate) < at + static_cast<std::size_t>(n))
        {
            VstMidiEvent event{};
            event.type = kVstMidiType;
            event.byteSize = 24;
            event.deltaFrames = static_cast<std::int32_t>(
                std::max<long>(0, static_cast<long>(events[next].time * kRate) - static_cast<long>(at)));
            std::memcpy(event.midiData, events[next].bytes, 3);
            VstEvents list{};
            list.numEvents = 1;
            list.events[0] = reinterpret_cast<VstEvent*>(&event);
            mEngine->dispatch(effProcessEvents, 0, 0, &list, 0.0f);
            ++next;
        }
        float* channels[2] = {out.left.data() + at, out.right.data() + at};
        mEngine->process(nullptr, channels, n);
    }
    // No slice starts at or after a `to` that equals the frame count, so a range reaching the end
    // is closed here.
    if (cpuSeconds != nullptr && to >= frames)
        *cpuSeconds = threadSeconds() - start;
    return out;
}

// With the defaults, notes 60, 64 and 67 start at 0.3 s and end at 2.3 s. The root must not exceed
// 120, or the fifth leaves the MIDI range.
std::vector<SMidi> chordPhrase(int root, double holdSeconds, int velocity)
{
    std::vector<SMidi> midi;
    for (const int note : {root, root + 4, root + 7})
        midi.push_back({kLeadIn, {0x90, static_cast<unsigned char>(note), static_cast<unsigned char>(velocity)}});
    for (const int note : {root, root + 4, root + 7})
        midi.push_back({kLeadIn + holdSeconds, {0x80, static_cast<unsigned char>(note), 0}});
    return midi;
}

int chordRoot(int type)
{
    return type == 1 ? 36 : 60; // Bass
}

// The velocity must be 1 to 127, since MIDI reads a note-on with velocity 0 as a note-off.
std::vector<SMidi> notePhrase(int note, double holdSeconds, int velocity)
{
    return {{kLeadIn, {0x90, static_cast<unsigned char>(note), static_cast<unsigned char>(velocity)}},
            {kLeadIn + holdSeconds, {0x80, static_cast<unsigned char>(note), 0}}};
}

} // namespace factory
