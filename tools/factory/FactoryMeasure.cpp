#include "tools/factory/FactoryMeasure.h"

#include "Lumvane/presets/PresetVocabulary.h"
#include "platform/engines/StandInEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <sys/wait.h>
#include <unistd.h>

namespace factory {

namespace voc = lumvane::vocabulary;

namespace {

// Notes whose peaks the level must leave under the ceiling: low, middle, high,
// struck hard.
constexpr int kPeakNotes[] = {36, 60, 84};

// Shares of one core at which the cost classes change (each a doubling).
constexpr double kCostSteps[4] = {0.004, 0.008, 0.016, 0.032};

struct SChordFigures
{
    SAnalysis analysis;
    double cpuLoad = 0.0;
    SStereo signal;
};

SChordFigures playChord(CEngineBox& box, const SFactoryPreset& p, float level)
{
    box.select(p.place.bank, p.place.subBank, p.place.preset, p.place.uid);
    box.engine().setParameter(levelParameter(p.design.instrument), level);
    SChordFigures figures;
    double cpu = 0.0;
    figures.signal = box.render(chordPhrase(), kChordSeconds + kTailSeconds, &cpu);
    figures.analysis = analyse(figures.signal, 0.0, kChordSeconds, kChordSeconds);
    figures.cpuLoad = cpu / kChordSeconds;
    return figures;
}

double notePeakDb(CEngineBox& box, const SFactoryPreset& p, float level)
{
    double loudest = -200.0;
    for (const int note : kPeakNotes)
    {
        box.select(p.place.bank, p.place.subBank, p.place.preset, p.place.uid);
        box.engine().setParameter(levelParameter(p.design.instrument), level);
        const SStereo s = box.render(notePhrase(note, 1.0, 127), 2.0);
        loudest = std::max(loudest, analyse(s, 0.0, 1.0, 1.0).peakDb);
    }
    return loudest;
}

std::string encode(const SMeasure& m)
{
    char line[256];
    std::snprintf(line, sizeof line, "%.6f %d %.6f %.3f %.3f %.3f %.1f %.3f %.3f", static_cast<double>(m.level), m.cpu,
                  m.cpuLoad, m.loudnessDb, m.peakDb, m.notePeakDb, m.centroidHz, m.decaySeconds, m.tailSeconds);
    return line;
}

bool decode(const char* text, SMeasure& m)
{
    double level = 0;
    const int n = std::sscanf(text, "%lf %d %lf %lf %lf %lf %lf %lf %lf", &level, &m.cpu, &m.cpuLoad, &m.loudnessDb,
                              &m.peakDb, &m.notePeakDb, &m.centroidHz, &m.decaySeconds, &m.tailSeconds);
    m.level = static_cast<float>(level);
    m.valid = n == 9;
    return m.valid;
}

} // namespace

int costClass(double load)
{
    int c = 1;
    for (const double step : kCostSteps)
        c += load >= step ? 1 : 0;
    return c;
}

SMeasure measurePreset(CEngineBox& box, const SFactoryPreset& p, const std::string& wavFolder)
{
    const float reference = levelValue(p.program);
    const SChordFigures first = playChord(box, p, reference);
    double gain = gainOfLevel(p.design.instrument, reference);
    if (first.analysis.finite && first.analysis.loudnessDb > -150.0)
    {
        double change = std::pow(10.0, (kLoudnessTarget - first.analysis.loudnessDb) / 20.0);
        const double peaks = std::max(first.analysis.peakDb, notePeakDb(box, p, reference));
        change = std::min(change, std::pow(10.0, (kPeakCeiling - peaks) / 20.0));
        gain *= change;
    }
    SMeasure m;
    m.level = levelForGain(p.design.instrument, gain);
    const SChordFigures final = playChord(box, p, m.level);
    m.cpuLoad = final.cpuLoad;
    m.cpu = costClass(final.cpuLoad);
    m.loudnessDb = final.analysis.loudnessDb;
    m.peakDb = final.analysis.peakDb;
    m.notePeakDb = notePeakDb(box, p, m.level);
    m.centroidHz = final.analysis.centroidHz;
    m.decaySeconds = final.analysis.decaySeconds;
    m.tailSeconds = final.analysis.tailSeconds;
    m.valid = final.analysis.finite;
    if (!wavFolder.empty())
    {
        const std::string file = wavFolder + "/" + voc::kInstrumentNames[p.design.instrument] + "-" + storeName(p.design.name);
        writeWav(file + ".wav", final.signal);
        char title[160];
        std::snprintf(title, sizeof title, "%s  %s  (%s)  %.1f dBFS RMS, centroid %.0f Hz", voc::kInstrumentNames[p.design.instrument],
                      p.design.name.c_str(), voc::kTypes[p.design.type], m.loudnessDb, m.centroidHz);
        writeSpectrogram(file + ".png", final.signal, title);
    }
    return m;
}

bool measurePresets(SLibrary& library, const std::vector<std::size_t>& indexes, const std::string& dataFolder,
                    int jobs, const std::string& wavFolder, std::string& error)
{
    if (indexes.empty())
        return true;
    setenv("XDG_DATA_HOME", dataFolder.c_str(), 1);
    jobs = std::max(1, std::min<int>(jobs, static_cast<int>(indexes.size())));
    std::fflush(nullptr);
    struct SChild
    {
        pid_t pid;
        int fd;
    };
    std::vector<SChild> children;
    for (int job = 0; job < jobs; ++job)
    {
        int pipeFds[2];
        if (pipe(pipeFds) != 0)
        {
            error = "cannot make a pipe";
            return false;
        }
        const pid_t pid = fork();
        if (pid < 0)
        {
            error = "cannot start a measuring process";
            return false;
        }
        if (pid == 0)
        {
            close(pipeFds[0]);
            std::FILE* out = fdopen(pipeFds[1], "w");
            std::map<int, std::unique_ptr<CEngineBox>> boxes;
            int status = 0;
            for (std::size_t k = static_cast<std::size_t>(job); k < indexes.size(); k += static_cast<std::size_t>(jobs))
            {
                const SFactoryPreset& p = library.presets[indexes[k]];
                try
                {
                    auto& box = boxes[p.design.instrument];
                    if (!box)
                        box = std::make_unique<CEngineBox>(p.design.instrument, dataFolder);
                    std::fprintf(out, "%zu %s\n", indexes[k], encode(measurePreset(*box, p, wavFolder)).c_str());
                }
                catch (const std::exception& e)
                {
                    std::fprintf(stderr, "factory: %s: %s\n", p.design.name.c_str(), e.what());
                    status = 1;
                }
            }
            boxes.clear();
            std::fclose(out);
            std::_Exit(status);
        }
        close(pipeFds[1]);
        children.push_back({pid, pipeFds[0]});
    }
    bool ok = true;
    std::size_t got = 0;
    for (const SChild& child : children)
    {
        std::FILE* in = fdopen(child.fd, "r");
        char line[512];
        while (std::fgets(line, sizeof line, in) != nullptr)
        {
            char* rest = nullptr;
            const unsigned long index = std::strtoul(line, &rest, 10);
            SMeasure m;
            if (index >= library.presets.size() || !decode(rest, m))
                continue;
            m.digest = library.presets[index].measure.digest;
            library.presets[index].measure = m;
            ++got;
        }
        std::fclose(in);
        int status = 0;
        waitpid(child.pid, &status, 0);
        ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    if (!ok || got != indexes.size())
    {
        error = "measuring failed for " + std::to_string(indexes.size() - got) + " presets";
        return false;
    }
    for (const std::size_t i : indexes)
        if (!remakeProgram(library.presets[i], error))
            return false;
    return true;
}

bool verifyStores(SLibrary& library, const std::string& dataFolder, std::string& error)
{
    setenv("XDG_DATA_HOME", dataFolder.c_str(), 1);
    std::map<int, std::unique_ptr<CEngineBox>> boxes;
    error.clear();
    char name[256];
    for (SFactoryPreset& p : library.presets)
    {
        auto& box = boxes[p.design.instrument];
        try
        {
            if (!box)
                box = std::make_unique<CEngineBox>(p.design.instrument, dataFolder);
        }
        catch (const std::exception& e)
        {
            error += std::string(voc::kInstrumentNames[p.design.instrument]) + ": " + e.what() + "\n";
            return false;
        }
        IQuenvarPlugin& engine = box->engine();
        const std::string where = std::string(voc::kInstrumentNames[p.design.instrument]) + " \"" + p.design.name + "\" at " +
                                  std::to_string(p.place.bank) + "/" + std::to_string(p.place.subBank) + "/" +
                                  std::to_string(p.place.preset);
        name[0] = '\0';
        engine.getPresetName(name, p.place.bank, p.place.subBank, p.place.preset);
        const std::string expected = isBuiltIn(p.design.instrument) ? storeName(p.design.name) : p.design.name;
        if (p.place.preset >= engine.getNbPreset(p.place.bank, p.place.subBank) || expected != name)
        {
            error += where + ": the store has no such preset (it holds \"" + name + "\")\n";
            continue;
        }
        if (p.design.instrument == 6)
        {
            const auto& store = static_cast<standin::CStandInEngine&>(engine).store();
            if (store.presetByUid(p.place.uid.c_str()) != store.presetAt(p.place.bank, p.place.subBank, p.place.preset))
            {
                error += where + ": uid " + p.place.uid + " names another preset\n";
                continue;
            }
        }
        box->select(p.place.bank, p.place.subBank, p.place.preset, p.place.uid);
        for (int type = 1; type <= 5; ++type)
            p.perf[type - 1] = box->engine().getPerfParValue(type);
    }
    return error.empty();
}

} // namespace factory
