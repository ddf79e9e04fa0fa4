// The preset database under load: synthetic databases of 1,000 to 100,000
// presets; the time of one filter change, one sort change and one attribute
// edit, each followed by the result-list rebuild that the next query makes;
// the first query after loading and what the index then holds on the heap.
// Announcements are posted without a message loop (the framework drops them),
// so delivery is not part of the figures.
#include "Lumvane/presets/CPresetManager.h"
#include "Lumvane/presets/PresetFields.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <map>
#include <memory>
#include <random>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

namespace voc = lumvane::vocabulary;

std::unique_ptr<juce::XmlElement> presetElement(int i, std::mt19937& random)
{
    auto preset = std::make_unique<juce::XmlElement>("Preset");
    auto* id = preset->createNewChildElement("PresetId");
    id->setAttribute("id1", static_cast<int>(random() % 100000));
    id->setAttribute("id2", static_cast<int>(random() % 100000));
    id->setAttribute("idj", "");
    id->setAttribute("ids", "F" + juce::String(i).paddedLeft('0', 7));
    auto attribute = [&](const char* name, const juce::String& value) {
        preset->createNewChildElement("PresetAttributes")->setAttribute(name, value);
    };
    attribute("instrument_name", voc::kInstrumentNames[random() % voc::kNumInstruments]);
    attribute("preset_type", voc::kTypes[1 + random() % 12]);
    for (int c = 0, n = 1 + static_cast<int>(random() % 3); c < n; ++c)
        attribute("preset_cat", voc::kCategories[1 + random() % 18]);
    juce::String name;
    for (int c = 0; c < 8; ++c)
        name << juce::String::charToString(static_cast<juce::juce_wchar>((c == 0 ? 'A' : 'a') + random() % 26));
    attribute("preset_name", name + " " + juce::String(i));
    attribute("preset_sdesigner", "Author " + juce::String(static_cast<int>(random() % 50)));
    attribute("cpu_usage", juce::String(static_cast<int>(1 + random() % 5)));
    attribute("available", "yes");
    return preset;
}

std::unique_ptr<juce::XmlElement> presetList(int size, std::mt19937& random)
{
    auto list = std::make_unique<juce::XmlElement>("PresetList");
    // Prepended from the back: appending walks the whole child list each time.
    for (int i = size; --i >= 0;)
        list->prependChildElement(presetElement(i, random).release());
    return list;
}

// Heap bytes in use, small blocks and mapped ones; 0 where unknown.
double heapInUse()
{
#if defined(__GLIBC__)
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
#else
    return 0;
#endif
}

// One database per size, filled once and shared by the benchmarks.
CPresetManager& database(int size)
{
    static std::map<int, std::unique_ptr<CPresetManager>> databases;
    auto& db = databases[size];
    if (db == nullptr)
    {
        db = std::make_unique<CPresetManager>();
        std::mt19937 random(static_cast<unsigned>(size));
        db->load(presetList(size, random).get());
    }
    db->resetFilters();
    if (db->getSortKey() != voc::kPresetName)
        db->sortBy(voc::kPresetName);
    if (db->getSortKey() != voc::kPresetName)
        db->sortBy(voc::kPresetName);
    db->getNumPreset();
    return *db;
}

void BM_FilterChange(benchmark::State& state)
{
    CPresetManager& db = database(static_cast<int>(state.range(0)));
    db.setFilter("instrument_name", "AMBREL", true);
    db.setFilter("instrument_name", "VANTOR", true);
    bool on = false;
    for (auto _ : state)
    {
        on = !on;
        db.setFilter("preset_type", "Bass", on);
        benchmark::DoNotOptimize(db.getNumPreset());
    }
    state.SetComplexityN(state.range(0));
}

void BM_SortChange(benchmark::State& state)
{
    CPresetManager& db = database(static_cast<int>(state.range(0)));
    const int fields[] = {voc::kPresetType, voc::kPresetName, voc::kPresetDesigner, voc::kInstrumentName};
    std::size_t next = 0;
    for (auto _ : state)
    {
        db.sortBy(fields[next++ % 4]);
        benchmark::DoNotOptimize(db.getNumPreset());
    }
    state.SetComplexityN(state.range(0));
}

// The first query after loading: the index is built and the result list
// sorted by name. Counters: the heap the database took for it (index_MiB),
// and once every field was sorted by and its values listed (all_MiB).
void BM_FirstQueryAfterLoad(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0));
    std::mt19937 random(static_cast<unsigned>(size));
    const auto list = presetList(size, random);
    double built = 0, everything = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto db = std::make_unique<CPresetManager>();
        db->load(list.get());
        const double before = heapInUse();
        state.ResumeTiming();
        benchmark::DoNotOptimize(db->getNumPreset());
        state.PauseTiming();
        built = heapInUse() - before;
        for (int f = 0; f < voc::kNumFields; ++f)
        {
            db->sortBy(f);
            db->getNumPreset();
            benchmark::DoNotOptimize(db->getValuesForField(sFieldsNames[static_cast<std::size_t>(f)]));
        }
        everything = heapInUse() - before;
        db.reset();
        state.ResumeTiming();
    }
    state.counters["index_MiB"] = built / (1024.0 * 1024.0);
    state.counters["all_MiB"] = everything / (1024.0 * 1024.0);
    state.SetComplexityN(state.range(0));
}

// Times `change` then a query on a database freshly loaded and queried once (index
// and the name order built).
template <typename Change>
void timeFirstChangeAfterLoad(benchmark::State& state, Change change)
{
    const int size = static_cast<int>(state.range(0));
    std::mt19937 random(static_cast<unsigned>(size));
    const auto list = presetList(size, random);
    for (auto _ : state)
    {
        state.PauseTiming();
        auto db = std::make_unique<CPresetManager>();
        db->load(list.get());
        db->getNumPreset();
        state.ResumeTiming();
        change(*db);
        benchmark::DoNotOptimize(db->getNumPreset());
        state.PauseTiming();
        db.reset();
        state.ResumeTiming();
    }
    state.SetComplexityN(state.range(0));
}

// The first filter on a field after the first query.
void BM_FirstFilterAfterLoad(benchmark::State& state)
{
    timeFirstChangeAfterLoad(state, [](CPresetManager& db) { db.setFilter("preset_type", "Bass", true); });
}

// The first sort by another field after the first query.
void BM_FirstSortAfterLoad(benchmark::State& state)
{
    timeFirstChangeAfterLoad(state, [](CPresetManager& db) { db.sortBy(voc::kPresetDesigner); });
}

// Renaming a preset while sorted by name: the name order is rebuilt.
void BM_EditSortField(benchmark::State& state)
{
    CPresetManager& db = database(static_cast<int>(state.range(0)));
    CQPreset* some = db.getPreset(0);
    int value = 0;
    for (auto _ : state)
    {
        db.setAttribute(some, voc::kPresetName, "Renamed " + juce::String(value++));
        benchmark::DoNotOptimize(db.getNumPreset());
    }
    state.SetComplexityN(state.range(0));
}

// An edit of a field that is neither sorted nor filtered on.
void BM_EditOtherField(benchmark::State& state)
{
    CPresetManager& db = database(static_cast<int>(state.range(0)));
    CQPreset* some = db.getPreset(0);
    int value = 0;
    for (auto _ : state)
    {
        db.setAttribute(some, voc::kCpuUsage, juce::String(1 + value++ % 5));
        benchmark::DoNotOptimize(db.getNumPreset());
    }
    state.SetComplexityN(state.range(0));
}

// Adding (and taking away again) a preset: the next query reads the new
// preset and places it in the name order.
void BM_AddPreset(benchmark::State& state)
{
    CPresetManager& db = database(static_cast<int>(state.range(0)));
    std::mt19937 random(5);
    CQPreset* extra = new CQPreset(*presetElement(99999999, random), true);
    for (auto _ : state)
    {
        db.addPreset(extra, false);
        benchmark::DoNotOptimize(db.getNumPreset());
        state.PauseTiming();
        db.removePreset(extra, false);
        db.getNumPreset();
        state.ResumeTiming();
    }
    delete extra;
    state.SetComplexityN(state.range(0));
}

// Loading a list of 1000 presets: no announcement, no rebuild.
void BM_Load1000(benchmark::State& state)
{
    std::mt19937 random(1);
    const auto list = presetList(1000, random);
    for (auto _ : state)
    {
        CPresetManager db;
        db.load(list.get());
        benchmark::DoNotOptimize(db.getIndexBuildCount());
    }
}

#define SIZES RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNLogN)
BENCHMARK(BM_FilterChange)->SIZES;
BENCHMARK(BM_SortChange)->SIZES;
BENCHMARK(BM_FirstQueryAfterLoad)->SIZES->Iterations(3);
BENCHMARK(BM_FirstFilterAfterLoad)->SIZES->Iterations(3);
BENCHMARK(BM_FirstSortAfterLoad)->SIZES->Iterations(3);
BENCHMARK(BM_EditSortField)->SIZES;
BENCHMARK(BM_EditOtherField)->SIZES;
BENCHMARK(BM_AddPreset)->SIZES;
BENCHMARK(BM_Load1000)->Unit(benchmark::kMillisecond);

} // namespace
