// The factory library: the designs of the table with their programs, their places
// in the engines' stores, what was measured of them, and everything written from
// them: the engines' stores, the player's factory list and the listening sheet.
//
// The listening sheet (tools/factory/measured.tsv) is also the record of each
// preset's place: a preset keeps its bank, sub-bank, preset number and uid from
// one run to the next, so its ids stay; new presets go to the end of their
// sub-bank, new sub-banks to the end of the bank. A preset whose design changed
// since it was measured (its settings digest differs) is measured again.
#pragma once

#include "tools/factory/FactoryPrograms.h"
#include "tools/factory/FactoryTable.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace juce {
class XmlElement;
}

namespace factory {

struct SMeasure
{
    bool valid = false;
    std::string digest;
    float level = -1.0f;       // the engine's level parameter that meets the loudness target
    int cpu = 0;               // 1..5
    double cpuLoad = 0.0;      // share of one core for the held chord
    double loudnessDb = 0.0;
    double peakDb = 0.0;       // of the chord
    double notePeakDb = 0.0;   // of the loudest single note
    double centroidHz = 0.0;
    double decaySeconds = 0.0;
    double soundingSeconds = 0.0; // from the chord's start until 20 dB below its loudest
    double tailSeconds = 0.0;
};

struct SPlace
{
    int bank = 0, subBank = 0, preset = 0;
    std::string uid;           // ZORVANE only
};

struct SFactoryPreset
{
    SDesign design;
    SProgram program;
    SPlace place;
    SMeasure measure;
    int perf[5] = {0, 0, 0, 0, 0}; // what the engine reports after selection, types 1..5
};

struct SSheetRow
{
    int instrument = 0;
    std::string name;
    SPlace place;
    SMeasure measure;
};

struct SLibrary
{
    std::vector<SFactoryPreset> presets;                // table order
    std::map<int, std::vector<std::string>> subBanks;   // per instrument, by sub-bank number
};

constexpr const char* kBankName = "Factory";
constexpr const char* kDesigner = "Lumvane Factory";
// Loudness target of the held chord, dBFS, and the highest peak allowed.
constexpr double kLoudnessTarget = -18.0;
constexpr double kPeakCeiling = -1.5;

// The cost class 1..5 of a share of one core spent on the held chord: below 2 %,
// 3 %, 4.2 %, 5.5 %, then above (measured on one core of the build machine; the
// classes, not the shares, are what the player shows).
int costClass(double load);

// What a preset's chord costs, as the cost model sees it: the engine mode, the
// voices that sound in the held chord, and whether chorus and echo run.
struct SCostFeatures
{
    int mode = 0;
    int voices = 3;
    bool chorus = false;
    bool delay = false;
};
SCostFeatures costFeatures(const SFactoryPreset& preset);

// The cost class of every preset from a model fitted, per instrument, to the
// measured loads of all of them: a base and a per-voice cost for each mode, and
// the cost of chorus and echo. Single measurements vary from run to run with what
// else the machine does; the fitted cost of a preset's mode, voices and effects
// does not.
void assignCostClasses(SLibrary& library);

// The sub-bank a type goes to.
const char* subBankOfType(int type);

bool readSheet(const std::string& text, std::vector<SSheetRow>& rows, std::string& error);
std::string writeSheet(const SLibrary& library);

// The programs and places of the table's designs; measurements from the sheet
// where the digest still matches. False with the reason for a design whose
// program cannot be made or a sub-bank that overflows.
bool assemble(const STable& table, const std::vector<SSheetRow>& sheet, SLibrary& library, std::string& error);

// (Re)makes a preset's program at the level it was measured for.
bool remakeProgram(SFactoryPreset& preset, std::string& error);

// Writes every store below `dataFolder` (which gets Quenvar/Brimvale/...): the
// built-in instruments' factory bank trees and the stand-in engines' bank files,
// with a user bank file beside each of the latter. False with the reason.
bool writeStores(const SLibrary& library, const std::string& dataFolder, std::string& error);

// The player's factory list: a "PresetList" of one "Preset" per preset.
std::unique_ptr<juce::XmlElement> factoryList(const SLibrary& library);

// The C++ source that embeds `frame` as BinaryPreset::factory_presets.
std::string embeddedSource(const void* frame, std::size_t size);

// The location value of a preset as the encoder packs it, and its id numbers.
void presetIds(int instrument, const SPlace& place, int& id1, int& id2);

} // namespace factory
