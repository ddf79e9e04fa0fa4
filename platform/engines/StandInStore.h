// The preset store of a stand-in engine: its banks, sub-banks and presets.
//
// The store lives in the instrument's folder of the product folder,
//   <Application Support>/Quenvar/Brimvale/<Instrument>/
// as one text file per bank: "factory.bank" first, then every other "*.bank" in
// name order. A bank file reads
//
//   # a comment
//   bank Factory | factory
//   subbank Pads
//   preset Warm Pad | Attack=0.6 Release=0.7 mode=poly voices=8 bend=2
//   preset Glass Orbit | uid=U_1104537601250 VecX=0.8
//
// Blank lines and lines starting with '#' are skipped. "bank" comes first and
// once; "| factory" marks a factory bank. Each "subbank" starts a sub-bank, each
// "preset" line is one preset of the last sub-bank: its name, then settings
// "key=value" separated by blanks. Keys are the engine's short parameter names
// (values are plain numbers) and the performance settings "mode" (mono, unison,
// poly), "bend" (semitones, or "linear"), "voices", "step" (a step-size name
// such as T/4) and "sync" (0 or 1), each one the instrument offers; "uid" gives
// the preset's unique id.
//
// Without a readable "factory.bank" the engine keeps its built-in programs.
#pragma once

#include "platform/engines/StandInTables.h"

#include <cstdint>
#include <string>
#include <vector>

namespace standin {

struct SStoreBank
{
    std::string name;
    bool factory = false;
    std::vector<std::string> subBanks;
};

struct SStorePreset
{
    std::string name;
    std::string uid;
    int bank = 0;
    int subBank = 0;
    std::vector<SPresetValue> values; // changes from the table defaults
    int perf[5] = {-1, -1, -1, -1, -1}; // positions of performance types 1..5, -1 to keep
};

// The position among a capability word's choices (types 1 to 4) of the choice
// written `text` in a bank file: "linear" or a range, a mode name, a voice count,
// a step-size name. -1 when the word does not offer it.
int performancePosition(int type, std::uint32_t capability, const std::string& text);

class CStandInStore
{
public:
    // Limits that keep a hostile file small in memory; locations are bytes.
    static constexpr int kMaxBanks = 32;
    static constexpr int kMaxSubBanks = 64;
    static constexpr int kMaxPresetsPerSubBank = 255;
    static constexpr int kMaxNameLength = 127;
    static constexpr long kMaxFileBytes = 2L << 20;

    // The built-in programs of the table.
    static CStandInStore fromTable(const SInstrumentTable& table);

    // Reads the bank files of `folder`. False, with the reason in `error`, when
    // "factory.bank" is missing or unreadable; another bank file that cannot be
    // read is left out, its reason added to `error`.
    bool load(const std::string& folder, const SInstrumentTable& table, std::string& error);

    // Reads one bank file's text as bank number `bank` of this store. False with a
    // reason ("line N: ...") when the text is not a bank; the store is then unchanged.
    bool addBank(const std::string& text, const SInstrumentTable& table, std::string& error);

    const std::vector<SStoreBank>& banks() const { return mBanks; }
    const std::vector<SStorePreset>& presets() const { return mPresets; }

    int presetCount(int bank, int subBank) const;
    // Preset `index` of a sub-bank, or null.
    const SStorePreset* presetAt(int bank, int subBank, int index) const;
    const SStorePreset* presetByUid(const char* uid) const;

    // The store folder of an instrument: <product folder>/<folder name>.
    static std::string folderOf(const SInstrumentTable& table);

private:
    std::vector<SStoreBank> mBanks;
    std::vector<SStorePreset> mPresets;
};

} // namespace standin
