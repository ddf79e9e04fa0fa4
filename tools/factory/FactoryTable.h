// The table of factory sound designs (tools/factory/sounds.txt): one row per
// preset, with the recipes that rows start from.
//
//   # a comment
//   recipe PELLIX warm-pad: a=saw b=saw bfine=7 cut=900 att=1.2 rel=2 chorus=0.5
//   PELLIX | Pad | Velvet Dusk | Soft Long | slow pad under ballads | warm-pad cut=700
//
// A row's columns: instrument, type, name, characteristics (blank or comma
// separated), what the sound is for, settings. Settings are "key=value" words and
// recipe names; a recipe brings its own settings where its name stands and later
// words override earlier ones. A recipe may start from other recipes of its
// instrument.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace factory {

constexpr int kNameMaxLength = 20;

struct SDesign
{
    int instrument = 0;               // 0..6
    int type = 0;                     // 1..12, an entry of the type list
    std::string name;
    std::vector<int> categories;      // 1..3 entries of the characteristic list
    std::string purpose;
    std::map<std::string, std::string> settings; // recipes resolved
    int line = 0;                     // of the table
};

struct STable
{
    std::vector<SDesign> designs;     // in table order
};

// Reads the table. False with "line N: reason" in `error` for the first fault:
// an unknown instrument, type, characteristic or recipe, a bad or repeated name,
// a row with the wrong number of columns, a recipe that starts from itself.
bool parseTable(const std::string& text, STable& table, std::string& error);

// The instrument id of a display name ("VANTOR"), or -1.
int instrumentOf(const std::string& name);

// The name as the engine stores know it: blanks become '_'.
std::string storeName(const std::string& name);

// A stable digest of a design's sound: its instrument and settings.
std::string settingsDigest(const SDesign& design);

} // namespace factory
