/*
 * Builds an instrument's list of banks and presets, either from its compiled-in table or from the
 * text bank files of a folder. For files, control runs from load through readFile to addBank,
 * which hands each preset line to parsePreset and each setting on that line to applySetting. A
 * bank is assembled in locals and appended only once its whole text has parsed, and the first
 * problem found travels back up as a reason string. A bank's number is its place in mBanks;
 * presets sit in one flat list, carry their bank and sub-bank numbers, and are found by scanning
 * that list in order.
 */
#include "platform/engines/StandInStore.h"

#include "Lumvane/contract/PerfParamChoices.h"
#include "platform/engines/TextLines.h"
#include "platform/folders/Folders.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <memory>

namespace standin {

namespace {

constexpr const char* kFactoryFile = "factory.bank";
constexpr const char* kBankSuffix = ".bank";

// "keyword rest": the keyword and the trimmed rest.
bool keyword(const std::string& line, const char* word, std::string& rest)
{
    const std::size_t n = std::strlen(word);
    // The word must end the line or be followed by a blank, so "bank A" matches "bank" and "banks
    // A" does not. A line shorter than the word fails the comparison itself.
    if (line.compare(0, n, word) != 0 || (line.size() > n && line[n] != ' ' && line[n] != '\t'))
        return false;
    rest = trimText(line.substr(n));
    return true;
}

bool validName(const std::string& name)
{
    if (name.empty() || name.size() > static_cast<std::size_t>(CStandInStore::kMaxNameLength))
        return false;
    // The cast keeps bytes above 0x7F, such as those of UTF-8 letters, from counting as negative
    // control characters where char is signed. '|' is refused because it separates a name from
    // what follows it.
    return std::none_of(name.begin(), name.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == '|';
    });
}

bool parseNumber(const std::string& text, float& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an older error would
    // otherwise reject a good number. The end pointer refuses trailing text such as "0.5x", and
    // isfinite refuses "inf" and "nan", which strtod accepts.
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0' || errno != 0 || !std::isfinite(v))
        return false;
    value = static_cast<float>(v);
    return true;
}

} // namespace

int performancePosition(int type, std::uint32_t capability, const std::string& text)
{
    // The result is an index into this list, not the amount: where the word offers 1 to 8 voices,
    // "8" gives 7. The same text can therefore give another position under another capability
    // word.
    const std::vector<perfparam::CChoice> list = perfparam::choices(type, capability);
    for (std::size_t i = 0; i < list.size(); ++i)
    {
        const perfparam::CChoice& choice = list[i];
        bool match = false;
        switch (type)
        {
        case 1:
            // The linear range is held as a special amount, so it can be chosen only by its word;
            // its number is never compared.
            match = choice.amount == perfparam::kLinearRange ? text == "linear" : text == std::to_string(choice.amount);
            break;
        case 2: {
            std::string name = perfparam::modeNames[choice.amount];
            // Only the list's name is lowered, not the text, so a bank file has to write "poly"
            // and "Poly" finds no match.
            std::transform(name.begin(), name.end(), name.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
            match = text == name;
            break;
        }
        case 3: match = text == std::to_string(choice.amount); break;
        case 4: match = text == choice.name; break;
        default: break;
        }
        if (match)
            return static_cast<int>(i);
    }
    return -1;
}

namespace {

// One "key=value" setting of a preset line into `preset`.
bool applySetting(const std::string& key, const std::string& value, const SInstrumentTable& table,
                  SStorePreset& preset, std::string& reason)
{
    static constexpr const char* kPerfKeys[5] = {"bend", "mode", "voices", "step", "sync"};
    // Performance keys are tried before parameter names, so a parameter with one of these five
    // names could not be set from a bank file. A repeated performance key overwrites the earlier
    // position.
    for (int type = 1; type <= 5; ++type)
    {
        if (key != kPerfKeys[type - 1])
            continue;
        const std::uint32_t capability = table.performance.capability[type - 1];
        int position = -1;
        // Type 5 has no choice list here: its position is the written 0 or 1 itself, accepted only
        // when the capability word is not zero.
        if (type == 5)
            position = capability != 0 && (value == "0" || value == "1") ? (value == "1" ? 1 : 0) : -1;
        else
            position = performancePosition(type, capability, value);
        if (position < 0)
        {
            reason = "the instrument offers no " + key + " " + value;
            return false;
        }
        preset.perf[type - 1] = position;
        return true;
    }
    if (key == "uid")
    {
        if (!validName(value) || value.find(' ') != std::string::npos)
        {
            reason = "bad uid";
            return false;
        }
        preset.uid = value;
        return true;
    }
    for (int p = 0; p < table.numParams; ++p)
    {
        if (key != table.params[p].name)
            continue;
        float number = 0.0f;
        if (!parseNumber(value, number))
        {
            reason = "bad value for " + key;
            return false;
        }
        // The value is stored under the parameter's role, not its index, as in the built-in
        // presets. A repeated key adds a second entry after the first.
        preset.values.push_back({table.params[p].role, number});
        return true;
    }
    reason = "unknown setting " + key;
    return false;
}

bool parsePreset(const std::string& rest, const SInstrumentTable& table, SStorePreset& preset, std::string& reason)
{
    const std::size_t bar = rest.find('|');
    // Without a bar, find returns npos and substr takes the whole text, so a line with just a name
    // is a complete preset that changes nothing.
    preset.name = trimText(rest.substr(0, bar));
    if (!validName(preset.name))
    {
        reason = "bad preset name";
        return false;
    }
    if (bar == std::string::npos)
        return true;
    const std::string settings = rest.substr(bar + 1);
    std::size_t at = 0;
    while (at < settings.size())
    {
        const std::size_t start = settings.find_first_not_of(" \t\r", at);
        if (start == std::string::npos)
            break;
        std::size_t end = settings.find_first_of(" \t\r", start);
        if (end == std::string::npos)
            end = settings.size();
        const std::string token = settings.substr(start, end - start);
        at = end;
        const std::size_t equals = token.find('=');
        // The token is split at its first '=', so "=0.5" is refused for its missing key. Blanks
        // around the sign break a setting too: "Attack = 0.6" starts with the token "Attack",
        // which has no '='.
        if (equals == std::string::npos || equals == 0)
        {
            reason = "setting without key=value: " + token;
            return false;
        }
        if (!applySetting(token.substr(0, equals), token.substr(equals + 1), table, preset, reason))
            return false;
    }
    return true;
}

bool readFile(const std::string& path, std::string& text, std::string& reason)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file)
    {
        reason = "cannot open";
        return false;
    }
    char buffer[8192];
    text.clear();
    for (;;)
    {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, file.get());
        text.append(buffer, n);
        // The limit is tested after every block, so reading stops at most one buffer past it. A
        // file of exactly 2097152 bytes still passes.
        if (static_cast<long>(text.size()) > CStandInStore::kMaxFileBytes)
        {
            reason = "file too large";
            return false;
        }
        if (n < sizeof buffer)
            break;
    }
    // A short block ends the loop both at the end of the file and on a read error; only this test
    // tells them apart, so a half-read bank is not parsed.
    if (std::ferror(file.get()) != 0)
    {
        reason = "read error";
        return false;
    }
    return true;
}

// The other bank files of a folder, in name order.
std::vector<std::string> otherBankFiles(const std::string& folder)
{
    std::vector<std::string> names;
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), &::closedir);
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir.get()))
    {
        const std::string name = entry->d_name;
        const std::size_t n = std::strlen(kBankSuffix);
        // The factory file is left out because load has already read it as bank 0. Names starting
        // with a dot are hidden files, and the length test needs at least one character before the
        // suffix.
        if (name.size() > n && name.compare(name.size() - n, n, kBankSuffix) == 0 && name != kFactoryFile
            && name[0] != '.')
            names.push_back(name);
    }
    // readdir promises no order, and bank numbers follow the order of reading, so sorting keeps
    // them the same from one load to the next.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

CStandInStore CStandInStore::fromTable(const SInstrumentTable& table)
{
    CStandInStore store;
    for (int b = 0; b < table.numBanks; ++b)
    {
        SStoreBank bank;
        bank.name = table.banks[b].name;
        bank.factory = table.banks[b].factory;
        for (int s = 0; s < table.banks[b].numSubBanks; ++s)
            bank.subBanks.emplace_back(table.banks[b].subBanks[s]);
        store.mBanks.push_back(std::move(bank));
    }
    for (int p = 0; p < table.numPresets; ++p)
    {
        const SPreset& source = table.presets[p];
        SStorePreset preset;
        preset.name = source.name;
        preset.uid = source.uid;
        preset.bank = source.bank;
        preset.subBank = source.subBank;
        preset.values.assign(source.values, source.values + source.numValues);
        if (source.polyMode >= 0 && table.performance.capability[1] != 0)
        {
            int position = 0;
            // The table names a mode, but perf holds a position among the offered modes, so the
            // offered modes below it are counted. With word 7, mode 2 gives position 2; with word
            // 5 (modes 0 and 2) it would give 1. The mode itself is not tested, so the table must
            // name an offered one.
            for (int mode = 0; mode < source.polyMode; ++mode)
                position += (table.performance.capability[1] >> mode & 1u) != 0 ? 1 : 0;
            preset.perf[1] = position;
        }
        store.mPresets.push_back(std::move(preset));
    }
    return store;
}

bool CStandInStore::addBank(const std::string& text, const SInstrumentTable& table, std::string& error)
{
    if (static_cast<int>(mBanks.size()) >= kMaxBanks)
    {
        error = "too many banks";
        return false;
    }
    const int bankNumber = static_cast<int>(mBanks.size());
    SStoreBank bank;
    std::vector<SStorePreset> presets;
    bool haveBank = false;
    int inSubBank = 0;
    CTextLines lines(text);
    auto fail = [&](const std::string& reason) {
        error = "line " + std::to_string(lines.number()) + ": " + reason;
        return false;
    };
    for (std::string line; lines.next(line);)
    {
        std::string rest;
        if (keyword(line, "bank", rest))
        {
            if (haveBank)
                return fail("a second bank");
            const std::size_t bar = rest.find('|');
            bank.name = trimText(rest.substr(0, bar));
            if (!validName(bank.name))
                return fail("bad bank name");
            if (bar != std::string::npos)
            {
                // A bar with nothing after it is refused as well, since the trimmed rest is then
                // empty and not "factory".
                if (trimText(rest.substr(bar + 1)) != "factory")
                    return fail("unknown bank flag");
                bank.factory = true;
            }
            haveBank = true;
        }
        else if (!haveBank)
        {
            return fail("the file does not start with a bank");
        }
        else if (keyword(line, "subbank", rest))
        {
            if (!validName(rest))
                return fail("bad sub-bank name");
            if (static_cast<int>(bank.subBanks.size()) >= kMaxSubBanks)
                return fail("too many sub-banks");
            bank.subBanks.push_back(rest);
            inSubBank = 0;
        }
        else if (keyword(line, "preset", rest))
        {
            if (bank.subBanks.empty())
                return fail("a preset before any sub-bank");
            if (inSubBank >= kMaxPresetsPerSubBank)
                return fail("too many presets in one sub-bank");
            SStorePreset preset;
            std::string reason;
            if (!parsePreset(rest, table, preset, reason))
                return fail(reason);
            preset.bank = bankNumber;
            // The preset belongs to the latest sub-bank: after the first "subbank" line the size
            // is 1 and the number 0. The earlier test for an empty list keeps this from becoming
            // -1.
            preset.subBank = static_cast<int>(bank.subBanks.size()) - 1;
            presets.push_back(std::move(preset));
            ++inSubBank;
        }
        else
        {
            return fail("unknown line");
        }
    }
    if (!haveBank)
    {
        error = "no bank";
        return false;
    }
    // Nothing in the store changes before this point, so every failing return above leaves it as
    // it was. The bank lands at index bankNumber, which its presets already carry.
    mBanks.push_back(std::move(bank));
    for (SStorePreset& preset : presets)
        mPresets.push_back(std::move(preset));
    return true;
}

bool CStandInStore::load(const std::string& folder, const SInstrumentTable& table, std::string& error)
{
    // Loading fills a fresh store that replaces this one at the end, so a bad factory file leaves
    // the present banks in place.
    CStandInStore store;
    std::string text, reason;
    const std::string factory = folder + "/" + kFactoryFile;
    if (!readFile(factory, text, reason) || !store.addBank(text, table, reason))
    {
        error = factory + ": " + reason;
        return false;
    }
    error.clear();
    for (const std::string& name : otherBankFiles(folder))
    {
        const std::string path = folder + "/" + name;
        // A refused file takes no number: if the second of three files fails, the third becomes
        // bank 1. The load still succeeds, so a caller has to look at the error text even when the
        // result is true.
        if (!readFile(path, text, reason) || !store.addBank(text, table, reason))
            error += (error.empty() ? "" : "\n") + path + ": " + reason;
    }
    *this = std::move(store);
    return true;
}

int CStandInStore::presetCount(int bank, int subBank) const
{
    return static_cast<int>(std::count_if(mPresets.begin(), mPresets.end(), [&](const SStorePreset& p) {
        return p.bank == bank && p.subBank == subBank;
    }));
}

const SStorePreset* CStandInStore::presetAt(int bank, int subBank, int index) const
{
    int k = 0;
    for (const SStorePreset& preset : mPresets)
    {
        if (preset.bank != bank || preset.subBank != subBank)
            continue;
        // The counter advances on presets of this sub-bank only, so the index is local to it. A
        // negative or too large index matches nothing and gives null. The pointer refers into
        // mPresets and is valid only until the store changes.
        if (k++ == index)
            return &preset;
    }
    return nullptr;
}

const SStorePreset* CStandInStore::presetByUid(const char* uid) const
{
    // Presets without an id hold an empty one, so an empty search text would otherwise find the
    // first of them. Among equal ids the earliest preset wins, which puts the factory bank first.
    if (uid == nullptr || *uid == '\0')
        return nullptr;
    for (const SStorePreset& preset : mPresets)
        if (preset.uid == uid)
            return &preset;
    return nullptr;
}

std::string CStandInStore::folderOf(const SInstrumentTable& table)
{
    return platform::folders::productFolder() + "/" + table.folder;
}

} // namespace standin
