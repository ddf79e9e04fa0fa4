#include "tools/factory/FactoryLibrary.h"

#include "Lumvane/presets/Encoder.h"
#include "Lumvane/presets/PresetVocabulary.h"
#include "engine/Pellix.h"
#include "engine/PellixCourbes.h"
#include "engine/pellixLib.h"
#include "platform/engines/StandInTables.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace factory {

namespace voc = lumvane::vocabulary;
namespace fs = std::filesystem;

namespace {

constexpr const char* kSheetHeader =
    "# The factory library as last measured: each preset's place in its engine's store, the level that meets\n"
    "# the loudness target, its cost and what its held C major chord measures. Made by tools/factory-measure;\n"
    "# the build reads the places and levels back.\n"
    "instrument\tname\tbank\tsubbank\tpreset\tuid\tdigest\tlevel\tcpu\tload\tloudness_db\tpeak_db\tnote_peak_db"
    "\tcentroid_hz\tdecay_s\tsounding_s\ttail_s\ttype\tcharacteristics";

// uids of new ZORVANE presets: a millisecond count from 1 Jan 2009, 1.25 s apart.
constexpr long long kFirstUid = 1230768000000LL;
constexpr long long kUidStep = 1250;

std::vector<std::string> columns(const std::string& line)
{
    std::vector<std::string> parts;
    std::stringstream in(line);
    std::string part;
    while (std::getline(in, part, '\t'))
        parts.push_back(part);
    return parts;
}

bool writeText(const fs::path& path, const std::string& text, std::string& error)
{
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out)
    {
        error = "cannot write " + path.string();
        return false;
    }
    return true;
}

std::string joinCategories(const SDesign& design)
{
    std::string text;
    for (const int c : design.categories)
        text += (text.empty() ? "" : " ") + std::string(voc::kCategories[c]);
    return text;
}

} // namespace

int costClass(double load)
{
    static constexpr double kSteps[4] = {0.02, 0.03, 0.042, 0.055};
    int c = 1;
    for (const double step : kSteps)
        c += load >= step ? 1 : 0;
    return c;
}

SCostFeatures costFeatures(const SFactoryPreset& preset)
{
    namespace P = PellixParam;
    SCostFeatures f;
    if (preset.program.builtIn)
    {
        const CPellixProgram& r = preset.program.record;
        f.mode = static_cast<int>(r.GetParameter(P::SYNTH_MODE));
        const int count = pellixLib::kVoiceCounts[std::clamp(static_cast<int>(r.GetParameter(P::NBR_VOICES)), 0, 9)];
        const bool unison = r.GetParameter(P::UNISSON) >= 0.5f;
        const bool mono = CPellixCourbes::ParamToModeJeux(r.GetParameter(P::MODE_JEUX)) >= 2;
        f.voices = unison ? count : mono ? 1 : std::min(3, count);
        f.chorus = r.GetParameter(P::ON_CHORUS) >= 0.5f;
        f.delay = r.GetParameter(P::ON_DELAY) >= 0.5f;
        return f;
    }
    std::string mode = "poly";
    int count = 8;
    for (const std::string& setting : preset.program.standInSettings)
    {
        if (setting.compare(0, 5, "mode=") == 0)
            mode = setting.substr(5);
        else if (setting.compare(0, 7, "voices=") == 0)
            count = std::atoi(setting.c_str() + 7);
    }
    f.voices = mode == "mono" ? 1 : mode == "unison" ? std::min(count, 8) : std::min(3, count);
    return f;
}

namespace {

// Solves a small system A x = b (row-major, n x n) by Gaussian elimination with
// partial pivoting; a tiny ridge keeps unmeasured terms at 0.
std::vector<double> solve(std::vector<double> a, std::vector<double> b, int n)
{
    for (int i = 0; i < n; ++i)
        a[static_cast<std::size_t>(i * n + i)] += 1e-9;
    for (int c = 0; c < n; ++c)
    {
        int pivot = c;
        for (int r = c + 1; r < n; ++r)
            if (std::fabs(a[static_cast<std::size_t>(r * n + c)]) > std::fabs(a[static_cast<std::size_t>(pivot * n + c)]))
                pivot = r;
        for (int k = 0; k < n; ++k)
            std::swap(a[static_cast<std::size_t>(c * n + k)], a[static_cast<std::size_t>(pivot * n + k)]);
        std::swap(b[static_cast<std::size_t>(c)], b[static_cast<std::size_t>(pivot)]);
        for (int r = c + 1; r < n; ++r)
        {
            const double factor = a[static_cast<std::size_t>(r * n + c)] / a[static_cast<std::size_t>(c * n + c)];
            for (int k = c; k < n; ++k)
                a[static_cast<std::size_t>(r * n + k)] -= factor * a[static_cast<std::size_t>(c * n + k)];
            b[static_cast<std::size_t>(r)] -= factor * b[static_cast<std::size_t>(c)];
        }
    }
    std::vector<double> x(static_cast<std::size_t>(n), 0.0);
    for (int r = n - 1; r >= 0; --r)
    {
        double sum = b[static_cast<std::size_t>(r)];
        for (int k = r + 1; k < n; ++k)
            sum -= a[static_cast<std::size_t>(r * n + k)] * x[static_cast<std::size_t>(k)];
        x[static_cast<std::size_t>(r)] = sum / a[static_cast<std::size_t>(r * n + r)];
    }
    return x;
}

} // namespace

void assignCostClasses(SLibrary& library)
{
    // Terms per instrument: for modes 0..2 a base and a per-voice cost, then chorus
    // and echo: eight unknowns, fitted by least squares.
    constexpr int kTerms = 8;
    for (int instrument = 0; instrument < voc::kNumInstruments; ++instrument)
    {
        std::vector<double> a(kTerms * kTerms, 0.0), b(kTerms, 0.0);
        const auto terms = [](const SCostFeatures& f) {
            std::vector<double> t(kTerms, 0.0);
            t[static_cast<std::size_t>(2 * f.mode)] = 1.0;
            t[static_cast<std::size_t>(2 * f.mode + 1)] = f.voices;
            t[6] = f.chorus ? 1.0 : 0.0;
            t[7] = f.delay ? 1.0 : 0.0;
            return t;
        };
        for (const SFactoryPreset& p : library.presets)
        {
            if (p.design.instrument != instrument || p.measure.cpuLoad <= 0.0)
                continue;
            const std::vector<double> t = terms(costFeatures(p));
            for (int i = 0; i < kTerms; ++i)
            {
                b[static_cast<std::size_t>(i)] += t[static_cast<std::size_t>(i)] * p.measure.cpuLoad;
                for (int j = 0; j < kTerms; ++j)
                    a[static_cast<std::size_t>(i * kTerms + j)] += t[static_cast<std::size_t>(i)] * t[static_cast<std::size_t>(j)];
            }
        }
        const std::vector<double> x = solve(a, b, kTerms);
        for (SFactoryPreset& p : library.presets)
        {
            if (p.design.instrument != instrument || p.measure.cpuLoad <= 0.0)
                continue;
            const std::vector<double> t = terms(costFeatures(p));
            double load = 0.0;
            for (int i = 0; i < kTerms; ++i)
                load += t[static_cast<std::size_t>(i)] * x[static_cast<std::size_t>(i)];
            p.measure.cpu = costClass(load);
        }
    }
}

const char* subBankOfType(int type)
{
    static const char* const kNames[voc::kNumTypes] = {"",         "Bass",       "Pads",      "Leads",   "Effects",
                                                       "FM",       "Brass",      "Percussive", "Sequences", "Strings",
                                                       "Guitars",  "Organs",     "Pianos"};
    return type > 0 && type < voc::kNumTypes ? kNames[type] : "";
}

void presetIds(int instrument, const SPlace& place, int& id1, int& id2)
{
    Encoder::getInstance()->encodePresetId(instrument, place.bank, place.subBank, place.preset, id1, id2);
}

bool readSheet(const std::string& text, std::vector<SSheetRow>& rows, std::string& error)
{
    rows.clear();
    std::stringstream in(text);
    std::string line;
    int number = 0;
    bool header = false;
    while (std::getline(in, line))
    {
        ++number;
        if (line.empty() || line[0] == '#')
            continue;
        if (!header)
        {
            header = true; // the column names
            continue;
        }
        const std::vector<std::string> c = columns(line);
        if (c.size() < 17)
        {
            error = "measured sheet line " + std::to_string(number) + ": too few columns";
            return false;
        }
        SSheetRow row;
        row.instrument = instrumentOf(c[0]);
        if (row.instrument < 0)
        {
            error = "measured sheet line " + std::to_string(number) + ": unknown instrument " + c[0];
            return false;
        }
        row.name = c[1];
        row.place.bank = std::atoi(c[2].c_str());
        row.place.subBank = std::atoi(c[3].c_str());
        row.place.preset = std::atoi(c[4].c_str());
        row.place.uid = c[5] == "-" ? "" : c[5];
        SMeasure& m = row.measure;
        m.digest = c[6];
        m.level = static_cast<float>(std::atof(c[7].c_str()));
        m.cpu = std::atoi(c[8].c_str());
        m.cpuLoad = std::atof(c[9].c_str());
        m.loudnessDb = std::atof(c[10].c_str());
        m.peakDb = std::atof(c[11].c_str());
        m.notePeakDb = std::atof(c[12].c_str());
        m.centroidHz = std::atof(c[13].c_str());
        m.decaySeconds = std::atof(c[14].c_str());
        m.soundingSeconds = std::atof(c[15].c_str());
        m.tailSeconds = std::atof(c[16].c_str());
        m.cpu = costClass(m.cpuLoad); // the classes may have moved since the sheet was written
        m.valid = m.cpuLoad > 0.0 && m.level >= 0.0f;
        rows.push_back(std::move(row));
    }
    return true;
}

std::string writeSheet(const SLibrary& library)
{
    std::string text = std::string(kSheetHeader) + "\n";
    // By instrument and place, as a reviewer browses a store.
    std::vector<const SFactoryPreset*> order;
    for (const SFactoryPreset& p : library.presets)
        order.push_back(&p);
    std::sort(order.begin(), order.end(), [](const SFactoryPreset* a, const SFactoryPreset* b) {
        const auto key = [](const SFactoryPreset* p) {
            return std::make_tuple(p->design.instrument, p->place.bank, p->place.subBank, p->place.preset);
        };
        return key(a) < key(b);
    });
    for (const SFactoryPreset* p : order)
    {
        const SMeasure& m = p->measure;
        char line[512];
        std::snprintf(line, sizeof line,
                      "%s\t%s\t%d\t%d\t%d\t%s\t%s\t%.4f\t%d\t%.4f\t%.1f\t%.1f\t%.1f\t%.0f\t%.2f\t%.2f\t%.2f\t%s\t%s\n",
                      voc::kInstrumentNames[p->design.instrument], p->design.name.c_str(), p->place.bank,
                      p->place.subBank, p->place.preset, p->place.uid.empty() ? "-" : p->place.uid.c_str(),
                      m.digest.c_str(), static_cast<double>(m.level), m.cpu, m.cpuLoad, m.loudnessDb, m.peakDb,
                      m.notePeakDb, m.centroidHz, m.decaySeconds, m.soundingSeconds, m.tailSeconds, voc::kTypes[p->design.type],
                      joinCategories(p->design).c_str());
        text += line;
    }
    return text;
}

bool remakeProgram(SFactoryPreset& preset, std::string& error)
{
    if (!makeProgram(preset.design, preset.measure.valid ? preset.measure.level : -1.0f, preset.program, error))
    {
        error = "line " + std::to_string(preset.design.line) + " (" + preset.design.name + "): " + error;
        return false;
    }
    return true;
}

bool assemble(const STable& table, const std::vector<SSheetRow>& sheet, SLibrary& library, std::string& error)
{
    library = SLibrary{};
    std::map<std::string, const SSheetRow*> known;
    for (const SSheetRow& row : sheet)
        known[std::to_string(row.instrument) + ":" + row.name] = &row;

    std::map<int, std::map<int, int>> subBankOfTypeFor; // instrument -> type -> sub-bank
    std::map<int, std::map<int, std::vector<std::pair<int, std::size_t>>>> members; // instrument -> sub-bank -> (old index, preset)
    for (const SDesign& design : table.designs)
    {
        SFactoryPreset preset;
        preset.design = design;
        const auto row = known.find(std::to_string(design.instrument) + ":" + design.name);
        if (row != known.end() && row->second->measure.digest == settingsDigest(design))
            preset.measure = row->second->measure;
        else
            preset.measure = SMeasure{};
        preset.measure.digest = settingsDigest(design);
        if (!remakeProgram(preset, error))
            return false;
        library.presets.push_back(std::move(preset));
    }
    // Each instrument's sub-banks: a type keeps the number the sheet gives its
    // presets; numbers left unused close up; new types follow in type order.
    std::map<int, std::map<int, int>> oldSubBankOf; // instrument -> type -> number in the sheet
    std::map<std::string, const SFactoryPreset*> byName;
    for (const SFactoryPreset& p : library.presets)
        byName[std::to_string(p.design.instrument) + ":" + p.design.name] = &p;
    for (const SSheetRow& row : sheet)
    {
        const auto p = byName.find(std::to_string(row.instrument) + ":" + row.name);
        if (p == byName.end() || row.place.bank != 0)
            continue;
        auto& types = oldSubBankOf[row.instrument];
        const bool taken = std::any_of(types.begin(), types.end(),
                                       [&](const auto& entry) { return entry.second == row.place.subBank; });
        if (types.count(p->second->design.type) == 0 && !taken)
            types[p->second->design.type] = row.place.subBank;
    }
    for (const auto& [instrument, types] : oldSubBankOf)
    {
        std::vector<std::pair<int, int>> order; // (old number, type)
        for (const auto& [type, sub] : types)
            order.emplace_back(sub, type);
        std::sort(order.begin(), order.end());
        for (std::size_t i = 0; i < order.size(); ++i)
            subBankOfTypeFor[instrument][order[i].second] = static_cast<int>(i);
    }
    for (int type = 1; type < voc::kNumTypes; ++type)
        for (const SFactoryPreset& p : library.presets)
            if (p.design.type == type)
            {
                auto& types = subBankOfTypeFor[p.design.instrument];
                if (types.count(type) == 0)
                {
                    const int next = static_cast<int>(types.size());
                    types[type] = next;
                }
            }

    // Presets within a sub-bank: old ones by their old number, new ones after them
    // in table order.
    long long lastUid = kFirstUid - kUidStep;
    for (const SSheetRow& row : sheet)
        if (row.place.uid.compare(0, 2, "U_") == 0)
            lastUid = std::max(lastUid, std::atoll(row.place.uid.c_str() + 2));
    for (std::size_t i = 0; i < library.presets.size(); ++i)
    {
        SFactoryPreset& p = library.presets[i];
        const int sub = subBankOfTypeFor[p.design.instrument][p.design.type];
        const auto row = known.find(std::to_string(p.design.instrument) + ":" + p.design.name);
        const auto& old = oldSubBankOf[p.design.instrument];
        const auto oldSub = old.find(p.design.type);
        const bool same = row != known.end() && row->second->place.bank == 0 && oldSub != old.end()
                       && row->second->place.subBank == oldSub->second;
        members[p.design.instrument][sub].emplace_back(same ? row->second->place.preset : 1 << 20, i);
        if (row != known.end() && !row->second->place.uid.empty())
            p.place.uid = row->second->place.uid;
    }
    for (auto& [instrument, subs] : members)
    {
        auto& names = library.subBanks[instrument];
        names.assign(subBankOfTypeFor[instrument].size(), "");
        for (const auto& [type, sub] : subBankOfTypeFor[instrument])
            names[static_cast<std::size_t>(sub)] = subBankOfType(type);
        for (auto& [sub, list] : subs)
        {
            std::stable_sort(list.begin(), list.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            if (list.size() > 255)
            {
                error = std::string(voc::kInstrumentNames[instrument]) + " sub-bank " + names[static_cast<std::size_t>(sub)] +
                        " holds more than 255 presets";
                return false;
            }
            for (std::size_t k = 0; k < list.size(); ++k)
            {
                SFactoryPreset& p = library.presets[list[k].second];
                p.place.bank = 0;
                p.place.subBank = sub;
                p.place.preset = static_cast<int>(k);
            }
        }
    }
    for (SFactoryPreset& p : library.presets)
        if (p.design.instrument == 6 && p.place.uid.empty())
        {
            lastUid += kUidStep;
            p.place.uid = "U_" + std::to_string(lastUid);
        }
    return true;
}

bool writeStores(const SLibrary& library, const std::string& dataFolder, std::string& error)
{
    const fs::path product = fs::path(dataFolder) / "Quenvar" / "Brimvale";
    std::error_code ec;
    for (const auto& [instrument, subBanks] : library.subBanks)
    {
        std::vector<const SFactoryPreset*> sorted;
        for (const SFactoryPreset& p : library.presets)
            if (p.design.instrument == instrument)
                sorted.push_back(&p);
        std::sort(sorted.begin(), sorted.end(), [](const SFactoryPreset* a, const SFactoryPreset* b) {
            return std::make_pair(a->place.subBank, a->place.preset) < std::make_pair(b->place.subBank, b->place.preset);
        });
        if (isBuiltIn(instrument))
        {
            const fs::path bank = product / (instrument == 4 ? "Vantor" : "Halcyn") / "save" / "P0";
            fs::remove_all(bank, ec);
            if (!writeText(bank / "NomPreset", std::string(kBankName) + " FACTORY", error))
                return false;
            for (std::size_t s = 0; s < subBanks.size(); ++s)
                if (!writeText(bank / ("B" + std::to_string(s)) / "NomBanque", subBanks[s], error))
                    return false;
            for (const SFactoryPreset* p : sorted)
            {
                const fs::path folder = bank / ("B" + std::to_string(p->place.subBank)) / ("I" + std::to_string(p->place.preset));
                const std::string name = storeName(p->design.name);
                std::vector<SPellixAttribut> attributes = {{voc::kFieldNames[voc::kPresetType], voc::kTypes[p->design.type]}};
                for (const int c : p->design.categories)
                    attributes.push_back({voc::kFieldNames[voc::kPresetCat], voc::kCategories[c]});
                if (!writeText(folder / "NomInstrument", name, error)
                    || !writeText(folder / "Parametres",
                                  PellixTexteParametres(p->program.record, kBankName,
                                                        subBanks[static_cast<std::size_t>(p->place.subBank)].c_str(),
                                                        name.c_str(), attributes),
                                  error))
                    return false;
            }
            continue;
        }
        const standin::SInstrumentTable* table = standin::instrumentTable(instrument);
        std::string text = std::string("# The factory presets of ") + table->name + ", made by the generator from tools/factory/sounds.txt.\n";
        text += std::string("bank ") + kBankName + " | factory\n";
        for (std::size_t s = 0; s < subBanks.size(); ++s)
        {
            text += "subbank " + subBanks[s] + "\n";
            for (const SFactoryPreset* p : sorted)
            {
                if (p->place.subBank != static_cast<int>(s))
                    continue;
                text += "preset " + p->design.name + " |";
                if (!p->place.uid.empty())
                    text += " uid=" + p->place.uid;
                for (const std::string& setting : p->program.standInSettings)
                    text += " " + setting;
                text += "\n";
            }
        }
        const fs::path folder = product / table->folder;
        if (!writeText(folder / "factory.bank", text, error)
            || !writeText(folder / "user.bank",
                          "# Your own presets of this instrument.\nbank User\nsubbank User\npreset Init |\n", error))
            return false;
    }
    return true;
}

std::unique_ptr<juce::XmlElement> factoryList(const SLibrary& library)
{
    auto list = std::make_unique<juce::XmlElement>("PresetList");
    for (const SFactoryPreset& p : library.presets)
    {
        auto* preset = list->createNewChildElement("Preset");
        int id1 = 0, id2 = 0;
        presetIds(p.design.instrument, p.place, id1, id2);
        auto* id = preset->createNewChildElement("PresetId");
        id->setAttribute("id1", id1);
        id->setAttribute("id2", id2);
        id->setAttribute("idj", juce::String(p.place.uid));
        id->setAttribute("ids", "F" + juce::String(id2) + juce::String(id1));

        // Fields in name order, as the preset model keeps them.
        std::multimap<std::string, std::string> fields;
        fields.emplace(voc::kFieldNames[voc::kInstrumentName], voc::kInstrumentNames[p.design.instrument]);
        fields.emplace(voc::kFieldNames[voc::kPresetType], voc::kTypes[p.design.type]);
        for (const int c : p.design.categories)
            fields.emplace(voc::kFieldNames[voc::kPresetCat], voc::kCategories[c]);
        fields.emplace(voc::kFieldNames[voc::kPresetName], p.design.name);
        fields.emplace(voc::kFieldNames[voc::kPresetDesigner], kDesigner);
        fields.emplace(voc::kFieldNames[voc::kAvailable], voc::kYes);
        fields.emplace(voc::kFieldNames[voc::kCpuUsage], std::to_string(p.measure.cpu));
        for (int type = 1; type <= 5; ++type)
        {
            static constexpr int kField[5] = {voc::kPresetRange, voc::kPresetPolymode, voc::kPresetPolyphony,
                                              voc::kPresetStep, voc::kPresetSync};
            fields.emplace(voc::kFieldNames[kField[type - 1]], std::to_string(p.perf[type - 1]));
        }
        for (const auto& [name, value] : fields)
            preset->createNewChildElement("PresetAttributes")
                ->setAttribute(juce::Identifier(name.c_str()), juce::String::fromUTF8(value.c_str()));
        for (const auto& [macro, engine] : p.program.associations)
        {
            auto* association = preset->createNewChildElement("Parameter");
            association->setAttribute("param1", macro);
            association->setAttribute("param2", engine);
        }
        for (const auto& [macro, value] : p.program.knobs)
        {
            auto* snap = preset->createNewChildElement("paramsnap");
            snap->setAttribute("param", macro);
            snap->setAttribute("val", static_cast<double>(value));
        }
    }
    return list;
}

std::string embeddedSource(const void* frame, std::size_t size)
{
    std::string text =
        "// Made by the factory generator (tools/factory) from tools/factory/sounds.txt; do not edit.\n"
        "#include \"Lumvane/presets/BinaryPreset.h\"\n\n"
        "namespace {\n\nconst unsigned char kFactoryPresets[] = {\n";
    const auto* bytes = static_cast<const unsigned char*>(frame);
    for (std::size_t i = 0; i < size; ++i)
    {
        char item[8];
        std::snprintf(item, sizeof item, "%u,", bytes[i]);
        text += item;
        if (i % 24 == 23)
            text += '\n';
    }
    text += "\n};\n\n} // namespace\n\nnamespace BinaryPreset {\n\n"
            "const char* factory_presets = reinterpret_cast<const char*>(kFactoryPresets);\n"
            "const int factory_presetsSize = static_cast<int>(sizeof(kFactoryPresets));\n\n"
            "} // namespace BinaryPreset\n";
    return text;
}

} // namespace factory
