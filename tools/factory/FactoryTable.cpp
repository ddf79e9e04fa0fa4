/*
 * Turns the text table of sound designs into checked records whose settings are fully expanded.
 * parseTable first gathers recipes and raw rows from the whole text, then validates the rows in
 * order and has resolve flatten each row's settings and recipe names into one map. The digest is
 * computed from that flattened map, so it also changes when a recipe behind a design changes its
 * resulting settings.
 */
#include "tools/factory/FactoryTable.h"

#include "Lumvane/presets/PresetVocabulary.h"
#include "platform/engines/TextLines.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <set>

namespace factory {

namespace voc = lumvane::vocabulary;

namespace {

using standin::trimText;

// Yields one part more than there are separators, empty parts included: "a||b" gives three parts
// and an empty text gives one. The column count in parseTable relies on this.
std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t at = 0;
    for (;;)
    {
        const std::size_t end = text.find(separator, at);
        parts.push_back(trimText(text.substr(at, end == std::string::npos ? std::string::npos : end - at)));
        if (end == std::string::npos)
            return parts;
        at = end + 1;
    }
}

// Words separated by blanks (and commas when `commas`).
std::vector<std::string> words(const std::string& text, bool commas)
{
    std::vector<std::string> list;
    std::string word;
    // The added blank closes the last word, so nothing needs flushing after the loop. Runs of
    // separators produce no empty words.
    for (const char c : text + " ")
    {
        if (c == ' ' || c == '\t' || (commas && c == ','))
        {
            if (!word.empty())
                list.push_back(word);
            word.clear();
        }
        else
        {
            word += c;
        }
    }
    return list;
}

// The search starts at 1, so entry 0 of a list is never accepted from the table and a text equal
// to it counts as unknown. The comparison is exact, including case.
int indexIn(const char* const* list, int count, const std::string& text)
{
    for (int i = 1; i < count; ++i)
        if (text == list[i])
            return i;
    return -1;
}

// Letters, digits, blanks and a little punctuation: every character reads back
// through the stores' token rules once blanks are '_'.
bool validName(const std::string& name)
{
    // The empty test has to come first, because front() and back() need at least one character.
    // The length is counted in bytes.
    if (name.empty() || name.size() > static_cast<std::size_t>(kNameMaxLength) || name.front() == ' '
        || name.back() == ' ' || name.find("  ") != std::string::npos)
        return false;
    // Ranges are spelled out so that the locale has no say. '_' is refused, which keeps "A B" and
    // "A_B" from ending up as the same name in storeName.
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '-'
            || c == '\'' || c == '.' || c == '&' || c == '+' || c == '!';
    });
}

struct SRecipe
{
    std::vector<std::string> words;
    int line = 0;
};

using Recipes = std::map<std::string, SRecipe>; // key: instrument id and name

// The id in the key gives each instrument its own recipe names, so two instruments may both have a
// "warm-pad" and neither can reach the other's.
std::string recipeKey(int instrument, const std::string& name)
{
    return std::to_string(instrument) + ":" + name;
}

// Applies `list` (settings and recipe names) to `settings`.
bool resolve(const std::vector<std::string>& list, int instrument, const Recipes& recipes,
             std::map<std::string, std::string>& settings, std::set<std::string>& open, std::string& reason)
{
    // Words are applied from left to right, descending into a recipe where its name stands. If
    // warm-pad holds cut=900, "warm-pad cut=700" ends with 700 but "cut=700 warm-pad" ends with
    // 900. On failure `settings` may be partly filled, so the caller must discard it.
    for (const std::string& word : list)
    {
        const std::size_t equals = word.find('=');
        if (equals != std::string::npos)
        {
            if (equals == 0 || equals + 1 == word.size())
            {
                reason = "setting without key or value: " + word;
                return false;
            }
            // The split is at the first '=', so a value may itself contain one.
            settings[word.substr(0, equals)] = word.substr(equals + 1);
            continue;
        }
        const std::string key = recipeKey(instrument, word);
        const auto recipe = recipes.find(key);
        if (recipe == recipes.end())
        {
            reason = "unknown recipe " + word;
            return false;
        }
        // `open` holds the recipes being expanded on the current path. Finding the key there means
        // a cycle, direct or through other recipes, which would otherwise recurse without end.
        if (!open.insert(key).second)
        {
            reason = "recipe " + word + " starts from itself";
            return false;
        }
        if (!resolve(recipe->second.words, instrument, recipes, settings, open, reason))
            return false;
        // Taken off the path again, so that the same recipe may appear twice side by side.
        open.erase(key);
    }
    return true;
}

} // namespace

int instrumentOf(const std::string& name)
{
    for (int i = 0; i < voc::kNumInstruments; ++i)
        if (name == voc::kInstrumentNames[i])
            return i;
    return -1;
}

std::string storeName(const std::string& name)
{
    std::string token = name;
    std::replace(token.begin(), token.end(), ' ', '_');
    return token;
}

std::string settingsDigest(const SDesign& design)
{
    // 64-bit FNV-1a over the instrument and the sorted settings.
    std::uint64_t h = 1469598103934665603ull;
    // The cast keeps bytes above 127 from being sign-extended into the hash. The closing 0xFF
    // marks where a text ends, so "ab" then "c" does not feed the same bytes as "a" then "bc".
    auto add = [&h](const std::string& text) {
        for (const char c : text)
        {
            h ^= static_cast<unsigned char>(c);
            h *= 1099511628211ull;
        }
        h ^= 0xFF;
        h *= 1099511628211ull;
    };
    // Name, type, characteristics and purpose stay out, so editing them keeps the digest. The
    // instrument must be a valid index here.
    add(voc::kInstrumentNames[design.instrument]);
    for (const auto& [key, value] : design.settings)
    {
        add(key);
        add(value);
    }
    char text[17];
    // Sixteen digits with leading zeros, plus the closing zero, fill the buffer exactly.
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

// Faults in recipe lines are found in the first pass, so they are reported ahead of a row fault
// that stands earlier in the table.
bool parseTable(const std::string& text, STable& table, std::string& error)
{
    Recipes recipes;
    struct SRow
    {
        std::vector<std::string> columns;
        int line;
    };
    std::vector<SRow> rows;

    auto fail = [&](int line, const std::string& reason) {
        error = "line " + std::to_string(line) + ": " + reason;
        return false;
    };
    standin::CTextLines lines(text);
    for (std::string line; lines.next(line);)
    {
        const int lineNumber = lines.number();
        if (line.compare(0, 7, "recipe ") == 0)
        {
            const std::size_t colon = line.find(':');
            // A colon cannot lie within the first seven characters, which matched "recipe ", so
            // the subtraction does not wrap. Without a colon the head is empty and the next test
            // rejects the line.
            const std::vector<std::string> head = words(line.substr(7, colon == std::string::npos ? 0 : colon - 7), false);
            if (colon == std::string::npos || head.size() != 2)
                return fail(lineNumber, "a recipe reads: recipe INSTRUMENT name: settings");
            const int instrument = instrumentOf(head[0]);
            if (instrument < 0)
                return fail(lineNumber, "unknown instrument " + head[0]);
            // resolve would take a word containing '=' for a setting and never look up such a
            // recipe.
            if (head[1].find('=') != std::string::npos)
                return fail(lineNumber, "bad recipe name " + head[1]);
            const std::string key = recipeKey(instrument, head[1]);
            if (recipes.count(key) != 0)
                return fail(lineNumber, "recipe " + head[1] + " given twice");
            recipes[key] = {words(line.substr(colon + 1), false), lineNumber};
            continue;
        }
        rows.push_back({split(line, '|'), lineNumber});
    }

    // Recipes are checked when a row uses them, so one defined later still serves.
    std::vector<SDesign> designs;
    std::set<std::string> names;
    for (const SRow& row : rows)
    {
        if (row.columns.size() != 6)
            return fail(row.line, "a row has six columns: instrument | type | name | characteristics | for | settings");
        SDesign design;
        design.line = row.line;
        design.instrument = instrumentOf(row.columns[0]);
        if (design.instrument < 0)
            return fail(row.line, "unknown instrument " + row.columns[0]);
        design.type = indexIn(voc::kTypes, voc::kNumTypes, row.columns[1]);
        if (design.type < 0)
            return fail(row.line, "unknown type " + row.columns[1]);
        design.name = row.columns[2];
        if (!validName(design.name))
            return fail(row.line, "bad name \"" + design.name + "\" (1 to 20 letters, digits, blanks, - ' . & + !)");
        // Names need to be unique within one instrument only; the id in front lets two instruments
        // share a name.
        if (!names.insert(std::to_string(design.instrument) + ":" + design.name).second)
            return fail(row.line, "name \"" + design.name + "\" given twice for " + row.columns[0]);
        for (const std::string& word : words(row.columns[3], true))
        {
            const int category = indexIn(voc::kCategories, voc::kNumCategories, word);
            if (category < 0)
                return fail(row.line, "unknown characteristic " + word);
            if (std::find(design.categories.begin(), design.categories.end(), category) != design.categories.end())
                return fail(row.line, "characteristic " + word + " given twice");
            design.categories.push_back(category);
        }
        // Checked after the loop, so an unknown or repeated word is reported before a wrong count.
        if (design.categories.empty() || design.categories.size() > 3)
            return fail(row.line, "a preset has one to three characteristics");
        design.purpose = row.columns[4];
        if (design.purpose.empty())
            return fail(row.line, "say what the sound is for");
        // Each row starts with an empty path. An empty settings column passes and leaves the map
        // empty.
        std::set<std::string> open;
        std::string reason;
        if (!resolve(words(row.columns[5], false), design.instrument, recipes, design.settings, open, reason))
            return fail(row.line, reason);
        designs.push_back(std::move(design));
    }
    // The caller's table is replaced only once every row has passed; after a failure it still
    // holds what it held before.
    table.designs = std::move(designs);
    return true;
}

} // namespace factory
