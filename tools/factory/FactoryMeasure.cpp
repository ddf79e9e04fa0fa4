/*
 * Plays presets on their engines, works out the level at which the held chord meets the loudness
 * target, and gathers the figures taken at that level. measurePresets spreads the work over forked
 * child processes, each with engines of its own; results come back through pipes as text lines
 * that encode writes and decode reads. The parent merges them into the library and remakes the
 * programs, since nothing a child changes in memory reaches it. reviewFindings then compares the
 * figures with the designs' categories, and verifyStores reads the written stores back through the
 * engines.
 */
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

// Notes whose peaks the level must leave under the ceiling: every octave from C2
// to C6, struck hard.
constexpr int kPeakNotes[] = {36, 48, 60, 72, 84};

// How far above the ceiling a later play may peak before the level comes down.
constexpr double kPeakSlack = 0.5;

// Whether the last 100 ms of a render lie above -80 dBFS.
bool stillSounding(const SStereo& s)
{
    // A tenth of a second in samples, 4800 at 48 kHz. A shorter render counts as silent, which
    // also keeps the unsigned start index of the loop from wrapping below zero.
    const std::size_t window = static_cast<std::size_t>(0.1 * s.rate);
    if (s.size() < window)
        return false;
    double power = 0.0;
    for (std::size_t i = s.size() - window; i < s.size(); ++i)
        power += 0.5 * (static_cast<double>(s.left[i]) * s.left[i] + static_cast<double>(s.right[i]) * s.right[i]);
    // The mean power is compared directly: 10 * log10(1e-8) is -80, so no logarithm is needed and
    // pure silence is no special case.
    return power / static_cast<double>(window) > 1e-8;
}

// One play's figures together with the samples they were taken from; in both, time 0 is the start
// of the chord.
struct SChordFigures
{
    SAnalysis analysis;
    SStereo signal;
};

// Plays the preset's chord from a fresh selection at a given level. The level is set after the
// selection, so that what the selection loads cannot replace the level under test.
SChordFigures playChord(CEngineBox& box, const SFactoryPreset& p, float level)
{
    box.select(p.place.bank, p.place.subBank, p.place.preset, p.place.uid);
    box.engine().setParameter(levelParameter(p.design.instrument), level);
    SChordFigures figures;
    figures.signal = box.render(chordPhrase(chordRoot(p.design.type)), kLeadIn + kChordSeconds + kTailSeconds);
    if (stillSounding(figures.signal))
    {
        // A long tail: played again to its end, or as far as a tail may go.
        box.select(p.place.bank, p.place.subBank, p.place.preset, p.place.uid);
        // The preset has been selected anew, so the level under test has to be set anew as well.
        box.engine().setParameter(levelParameter(p.design.instrument), level);
        // The longer render replaces the first one whole, so that all figures come from a single
        // unbroken play.
        figures.signal = box.render(chordPhrase(chordRoot(p.design.type)), kLeadIn + kChordSeconds + kLongestTail);
    }
    // The lead-in is dropped: the figures start at the chord.
    const std::size_t skip = static_cast<std::size_t>(kLeadIn * figures.signal.rate);
    // Needs a render at least as long as the lead-in, which both durations above include.
    figures.signal.left.erase(figures.signal.left.begin(), figures.signal.left.begin() + static_cast<long>(skip));
    figures.signal.right.erase(figures.signal.right.begin(), figures.signal.right.begin() + static_cast<long>(skip));
    // With the lead-in cut, the chord runs from 0 to kChordSeconds. The two peak functions below
    // keep their lead-in and pass kLeadIn as the start instead.
    figures.analysis = analyse(figures.signal, 0.0, kChordSeconds, kChordSeconds);
    return figures;
}

// The highest peak of the notes struck hard one after another, twice over on the
// same engine, so that they start from different oscillator phases and states.
double notePeakDb(CEngineBox& box, const SFactoryPreset& p, float level)
{
    box.select(p.place.bank, p.place.subBank, p.place.preset, p.place.uid);
    box.engine().setParameter(levelParameter(p.design.instrument), level);
    std::vector<SMidi> midi;
    double at = kLeadIn;
    for (int pass = 0; pass < 2; ++pass)
        for (const int note : kPeakNotes)
        {
            // Each note has a slot of one second: note-on at full velocity, note-off after 0.7 s,
            // then 0.3 s before the next one.
            midi.push_back({at, {0x90, static_cast<unsigned char>(note), 127}});
            midi.push_back({at + 0.7, {0x80, static_cast<unsigned char>(note), 0}});
            at += 1.0;
        }
    // Five notes in two passes have moved `at` to kLeadIn + 10, so the analysis spans all ten
    // slots; the extra half second is rendered but lies behind them.
    const SStereo s = box.render(midi, at + 0.5);
    return analyse(s, kLeadIn, at, at).peakDb;
}

// One line of ten fields separated by blanks, in the order decode scans them; a new field has to
// go into both. The digest is not among them, because the parent puts its own back.
std::string encode(const SMeasure& m)
{
    char line[256];
    std::snprintf(line, sizeof line, "%.6f %d %.6f %.3f %.3f %.3f %.1f %.3f %.3f %.3f", static_cast<double>(m.level), m.cpu,
                  m.cpuLoad, m.loudnessDb, m.peakDb, m.notePeakDb, m.centroidHz, m.decaySeconds, m.soundingSeconds,
                  m.tailSeconds);
    return line;
}

// Reads a line made by encode. The count of converted fields decides validity: a line cut off
// after nine fields gives n = 9 and is refused, and the caller then drops the partly filled
// measure.
bool decode(const char* text, SMeasure& m)
{
    // The scan format %lf needs a double, while the level is kept as a float.
    double level = 0;
    const int n = std::sscanf(text, "%lf %d %lf %lf %lf %lf %lf %lf %lf %lf", &level, &m.cpu, &m.cpuLoad, &m.loudnessDb,
                              &m.peakDb, &m.notePeakDb, &m.centroidHz, &m.decaySeconds, &m.soundingSeconds,
                              &m.tailSeconds);
    m.level = static_cast<float>(level);
    m.valid = n == 10;
    return m.valid;
}

} // namespace

// The share of one core that the held chord takes: the least of three renders,
// so that other work on the machine counts as little as it can.
double chordLoad(CEngineBox& box, const SFactoryPreset& p, float level)
{
    double least = 1e9;
    for (int run = 0; run < 3; ++run)
    {
        // Selecting and setting the level again gives the three runs the same starting point, so
        // their times can be compared.
        box.select(p.place.bank, p.place.subBank, p.place.preset, p.place.uid);
        box.engine().setParameter(levelParameter(p.design.instrument), level);
        double cpu = 0.0;
        // The same two times that bound the chord are passed for the timing, which leaves the
        // lead-in out of the processor time.
        box.render(chordPhrase(chordRoot(p.design.type)), kLeadIn + kChordSeconds, &cpu, kLeadIn, kLeadIn + kChordSeconds);
        // Were the chord 4 s long, 0.1 s of processor time would be a share of 0.025, which
        // costClass puts in class 2.
        least = std::min(least, cpu / kChordSeconds);
    }
    return least;
}

// The peak of the chord played again on the engine that has just played it.
double chordAgainPeakDb(CEngineBox& box, const SFactoryPreset& p)
{
    // Neither selects nor sets a level: the engine is to go on from the state the last play left.
    // So playChord has to come directly before, at the level under test.
    const SStereo s = box.render(chordPhrase(chordRoot(p.design.type)), kLeadIn + kChordSeconds + 0.5);
    return analyse(s, kLeadIn, kLeadIn + kChordSeconds, kLeadIn + kChordSeconds).peakDb;
}

// One play at the program's own level gives a first correction of the gain; up to four further
// plays then check the corrected level and lower it where peaks still stand out.
SMeasure measurePreset(CEngineBox& box, const SFactoryPreset& p, const std::string& wavFolder)
{
    const float reference = levelValue(p.program);
    const SChordFigures first = playChord(box, p, reference);
    // Corrections are made on the linear gain and not on the level parameter, whose curve is not
    // linear; levelForGain turns the result back.
    double gain = gainOfLevel(p.design.instrument, reference);
    // A silent or non-finite play says nothing about how far to move, so the gain then stays where
    // the program had it.
    if (first.analysis.finite && first.analysis.loudnessDb > -150.0)
    {
        // A chord at -24 dBFS is 6 dB short of the -18 target, which makes a factor of 10^(6/20),
        // about 2.0.
        double change = std::pow(10.0, (kLoudnessTarget - first.analysis.loudnessDb) / 20.0);
        // The braces fix the order: list elements are evaluated left to right, so the chord is
        // repeated before notePeakDb selects the preset anew and plays other notes.
        const double peaks =
            std::max({first.analysis.peakDb, chordAgainPeakDb(box, p), notePeakDb(box, p, reference)});
        // The smaller change wins. With peaks at -6 dB there is room for 4.5 dB up to the ceiling
        // of -1.5, so the chord of the example is raised by 4.5 dB and ends at -19.5 dBFS.
        change = std::min(change, std::pow(10.0, (kPeakCeiling - peaks) / 20.0));
        gain *= change;
    }
    SMeasure m;
    SChordFigures final;
    // Sounds whose phases or modulation start anew each time peak higher on some
    // plays than on others: the level comes down until the plays measured last
    // stay near the ceiling too.
    for (int round = 0; round < 4; ++round)
    {
        // levelForGain stays within 0..1, so a very large gain may not be reached; the figures
        // below come from a play at the level really set.
        m.level = levelForGain(p.design.instrument, gain);
        final = playChord(box, p, m.level);
        m.peakDb = std::max(final.analysis.peakDb, chordAgainPeakDb(box, p));
        m.notePeakDb = notePeakDb(box, p, m.level);
        const double over = std::max(m.peakDb, m.notePeakDb) - kPeakCeiling;
        // Peaks at -1.2 dB lie 0.3 over the ceiling and end the loop. Non-finite output ends it
        // too, because its peaks cannot steer the gain.
        if (!final.analysis.finite || over <= kPeakSlack)
            break;
        // Aims half a decibel below the ceiling: peaks at -0.5 dB are 1.0 over, so the gain falls
        // by 1.5 dB, a factor of 0.84.
        gain *= std::pow(10.0, -(over + kPeakSlack) / 20.0);
    }
    // Timed at the final level, after the loop, so that the load belongs to the same setting as
    // the other figures.
    m.cpuLoad = chordLoad(box, p, m.level);
    m.cpu = costClass(m.cpuLoad);
    m.loudnessDb = final.analysis.loudnessDb;
    m.centroidHz = final.analysis.centroidHz;
    m.decaySeconds = final.analysis.decaySeconds;
    m.soundingSeconds = final.analysis.soundingSeconds;
    m.tailSeconds = final.analysis.tailSeconds;
    m.valid = final.analysis.finite;
    if (!wavFolder.empty())
    {
        const std::string file = wavFolder + "/" + voc::kInstrumentNames[p.design.instrument] + "-" + storeName(p.design.name);
        // The signal of the last round, without its lead-in, so the sound and the picture match
        // the figures stored.
        writeWav(file + ".wav", final.signal);
        char title[160];
        std::snprintf(title, sizeof title, "%s  %s  (%s)  %.1f dBFS RMS, centroid %.0f Hz", voc::kInstrumentNames[p.design.instrument],
                      p.design.name.c_str(), voc::kTypes[p.design.type], m.loudnessDb, m.centroidHz);
        writeSpectrogram(file + ".png", final.signal, title);
    }
    return m;
}

// Forks up to `jobs` children, reads their results one child after another, then remakes the
// programs at the new levels. Results that arrived before a failure stay in the library, but their
// programs are not remade then.
bool measurePresets(SLibrary& library, const std::vector<std::size_t>& indexes, const std::string& dataFolder,
                    int jobs, const std::string& wavFolder, std::string& error)
{
    if (indexes.empty())
        return true;
    // Set before the forks, so that the children inherit it before they make an engine.
    setenv("XDG_DATA_HOME", dataFolder.c_str(), 1);
    // At least one process, and no more than there are presets: 8 jobs for 3 indexes become 3.
    jobs = std::max(1, std::min<int>(jobs, static_cast<int>(indexes.size())));
    // A child inherits unwritten stdio buffers; flushing first leaves nothing in them that two
    // processes could write.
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
            // Made after the fork, so no engine is shared between processes. One engine per
            // instrument serves all presets of the child.
            std::map<int, std::unique_ptr<CEngineBox>> boxes;
            int status = 0;
            // The children deal the indexes out like cards: with 3 jobs and 8 indexes, child 0
            // takes positions 0, 3 and 6, child 1 takes 1, 4 and 7, child 2 takes 2 and 5.
            for (std::size_t k = static_cast<std::size_t>(job); k < indexes.size(); k += static_cast<std::size_t>(jobs))
            {
                const SFactoryPreset& p = library.presets[indexes[k]];
                try
                {
                    // If making the engine throws, the entry stays null and the next preset of
                    // that instrument tries again.
                    auto& box = boxes[p.design.instrument];
                    if (!box)
                        box = std::make_unique<CEngineBox>(p.design.instrument, dataFolder);
                    // The index leads the line, so the parent can place the result whatever order
                    // the lines come in.
                    std::fprintf(out, "%zu %s\n", indexes[k], encode(measurePreset(*box, p, wavFolder)).c_str());
                }
                catch (const std::exception& e)
                {
                    std::fprintf(stderr, "factory: %s: %s\n", p.design.name.c_str(), e.what());
                    // The child goes on with its other presets; its exit status tells the parent
                    // that something failed.
                    status = 1;
                }
            }
            // _Exit runs no destructors and flushes no stdio, so the engines are destroyed and the
            // pipe is closed by hand first. It also leaves the exit handlers inherited from the
            // parent alone.
            boxes.clear();
            std::fclose(out);
            std::_Exit(status);
        }
        // While a write end is open anywhere, the reader meets no end of file. Closing it here,
        // before the next fork, also keeps later children from inheriting it.
        close(pipeFds[1]);
        children.push_back({pid, pipeFds[0]});
    }
    bool ok = true;
    std::size_t got = 0;
    // Each pipe is read to its end before its child is waited for; waiting first could hang on a
    // child that is blocked on a full pipe.
    for (const SChild& child : children)
    {
        std::FILE* in = fdopen(child.fd, "r");
        char line[512];
        while (std::fgets(line, sizeof line, in) != nullptr)
        {
            char* rest = nullptr;
            // strtoul stops at the blank, and `rest` then points at the figures. Lines that do not
            // parse are not counted in `got`, so they show up as missing presets below.
            const unsigned long index = std::strtoul(line, &rest, 10);
            SMeasure m;
            if (index >= library.presets.size() || !decode(rest, m))
                continue;
            // The decoded measure has an empty digest. Without the one kept here, the preset would
            // look changed and be measured again on the next run.
            m.digest = library.presets[index].measure.digest;
            library.presets[index].measure = m;
            ++got;
        }
        std::fclose(in);
        int status = 0;
        waitpid(child.pid, &status, 0);
        // A child that was killed by a signal counts as failed, even if its lines arrived.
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

// Works in two passes, because the categories are judged against the median centroid of the whole
// instrument.
std::vector<std::string> reviewFindings(const SLibrary& library)
{
    std::map<int, std::vector<double>> centroids;
    for (const SFactoryPreset& p : library.presets)
        centroids[p.design.instrument].push_back(p.measure.centroidHz);
    std::map<int, double> median;
    for (auto& [instrument, list] : centroids)
    {
        std::sort(list.begin(), list.end());
        // With an even count this is the upper of the two middle values: 200, 300, 500 and 900 Hz
        // give 500. A list is never empty, as it comes into being with its first value.
        median[instrument] = list[list.size() / 2];
    }
    std::vector<std::string> findings;
    for (const SFactoryPreset& p : library.presets)
    {
        const SMeasure& m = p.measure;
        const std::string who = std::string(voc::kInstrumentNames[p.design.instrument]) + " \"" + p.design.name + "\" (line " +
                                std::to_string(p.design.line) + "): ";
        char text[200];
        if (std::fabs(m.loudnessDb - kLoudnessTarget) > 3.0)
        {
            std::snprintf(text, sizeof text, "loudness %.1f dBFS (level %.2f, chord peak %.1f, note peak %.1f)", m.loudnessDb,
                          static_cast<double>(m.level), m.peakDb, m.notePeakDb);
            findings.push_back(who + text);
        }
        if (m.tailSeconds > 8.0)
            findings.push_back(who + "still sounds 8 s after the chord ends");
        const double mid = median[p.design.instrument];
        for (const int c : p.design.categories)
        {
            const std::string name = voc::kCategories[c];
            std::snprintf(text, sizeof text, "%s, but its centroid %.0f Hz is %s the median %.0f Hz", name.c_str(),
                          m.centroidHz, name == "Dark" ? "above" : "below", mid);
            // A centroid equal to the median gives no finding, so the only preset of an instrument
            // passes as Dark and as Bright.
            if ((name == "Dark" && m.centroidHz > mid) || (name == "Bright" && m.centroidHz < mid))
                findings.push_back(who + text);
            if (name == "Short" && m.decaySeconds > 1.0)
            {
                std::snprintf(text, sizeof text, "Short, but it takes %.2f s to decay by 20 dB", m.decaySeconds);
                findings.push_back(who + text);
            }
            // Both conditions have to hold: a sound that fades during the chord but has a tail of
            // 3 s is not reported.
            if (name == "Long" && m.soundingSeconds < kChordSeconds && m.tailSeconds < 2.0)
            {
                std::snprintf(text, sizeof text, "Long, but it fades within %.2f s of the chord with a %.2f s tail",
                              m.soundingSeconds, m.tailSeconds);
                findings.push_back(who + text);
            }
        }
    }
    return findings;
}

// Gathers one line for each preset that fails and goes on with the next; an engine that cannot be
// made ends the check at once.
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
        // Emptied first, so that the name of the preset before cannot stand in if the engine
        // writes none.
        name[0] = '\0';
        engine.getPresetName(name, p.place.bank, p.place.subBank, p.place.preset);
        // The built-in instruments' stores hold the name as storeName forms it, the others hold
        // the design's name unchanged.
        const std::string expected = isBuiltIn(p.design.instrument) ? storeName(p.design.name) : p.design.name;
        if (p.place.preset >= engine.getNbPreset(p.place.bank, p.place.subBank) || expected != name)
        {
            error += where + ": the store has no such preset (it holds \"" + name + "\")\n";
            continue;
        }
        if (p.design.instrument == 6)
        {
            const auto& store = static_cast<standin::CStandInEngine&>(engine).store();
            // The uid and the place have to lead to the same entry of the store; a uid given twice
            // or moved would differ here.
            if (store.presetByUid(p.place.uid.c_str()) != store.presetAt(p.place.bank, p.place.subBank, p.place.preset))
            {
                error += where + ": uid " + p.place.uid + " names another preset\n";
                continue;
            }
        }
        box->select(p.place.bank, p.place.subBank, p.place.preset, p.place.uid, false);
        for (int type = 1; type <= 5; ++type)
            p.perf[type - 1] = box->engine().getPerfParValue(type);
    }
    return error.empty();
}

} // namespace factory
