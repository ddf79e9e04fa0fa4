// Path and name-file helpers shared by the banks and the preset tree.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class PluginSpecific;

namespace store_paths {

// savePath:P<n>
std::string BankPath(const PluginSpecific* identity, int n);
// bankPath:B<j>
std::string SubBankPath(const PluginSpecific* identity, const std::string& bankPath, int j);
// bankPath:B<j>:I<k>
std::string PresetPath(const PluginSpecific* identity, const std::string& bankPath, int j, int k);
// folder:name
std::string Join(const PluginSpecific* identity, const std::string& folder, const std::string& name);

// Opens path for reading ("rb") and reads its first token into first and,
// when second is not null, its second token into second (each holds 256
// bytes; a missing token reads as ""). Result: the open's result.
int ReadNameTokens(PluginSpecific* identity, const std::string& path, char* first, char* second);

// Rewrites path with name, then suffix (may be null), then one zero byte
// when terminator is set. 0, or the failing step's code.
int WriteNameFile(PluginSpecific* identity, const std::string& path, const char* name, const char* suffix,
                  bool terminator, const char* mode = "w");

// Creates folder:name afresh. An existing folder that lacks its name file
// (nameFile) is a leftover and is removed first; one that holds its name file
// belongs to an item and is never touched (ERR_MKDIR).
int CreateFreshFolder(PluginSpecific* identity, const std::string& folder, const std::string& name,
                      const char* nameFile);

// Removes whatever lies at path: a folder with its contents, a file or a
// link (never followed). A missing item counts as removed.
int RemoveItem(PluginSpecific* identity, const std::string& path);

// Creates the save folder and the folders above it when they are missing.
int EnsureSaveFolder(PluginSpecific* identity);

// Takes folder:name out of its list at once, by renaming it to its removal
// name (an older leftover of that name is removed first), then removes it
// with everything in it. Result: 0 when the item is out of its list, else
// the failure, and nothing changed. removal receives the removal's result:
// a failed removal leaves the folder under its removal name, which the next
// load of the tree clears away.
int RemoveFolder(PluginSpecific* identity, const std::string& folder, const std::string& name, int& removal);
// "~" + name: never a numbered folder name, so never listed.
std::string RemovalName(const std::string& name);
// ".new" + name: the folder that a whole bank is written into before it
// takes its numbered name (CBank::CreateBankDirectory).
std::string BuildName(const std::string& name);

// A folder whose name holds a number: <prefix> and 1 to 9 decimal digits,
// or the bare number that the renumbering below gives a folder between its
// two phases (canonical decimal text only).
struct NumberedFolder
{
    std::string name;
    long number = 0;
    bool bare = false;
};
bool ParseNumbered(const std::string& name, const char* prefix, NumberedFolder& folder);

// Gives the folders in folder the names <prefix>0, <prefix>1, ... in the two
// phases of the renumbering below. A bare number keeps its number as its rank
// (the place that an interrupted renumbering meant for it); the others take
// the remaining ranks in the order of their numbers. Stops at the first
// failing rename: 0 or its code. A second run after an interrupted one gives
// every folder the rank the first run gave it.
int CompleteNumbering(PluginSpecific* identity, const std::string& folder, const char* prefix,
                      const std::vector<NumberedFolder>& folders);

// Gives every item whose folder number (GetIndex) differs from its position
// the folder of its position: first renameTemp(from, position) moves each
// such folder to the bare number of its position, then renameFinal(position)
// gives it its numbered name, so no rename lands on a folder still in use.
// An item's index follows once its folder has moved. Stops at the first
// failing rename and returns its code: the folders are then part-way, as
// CompleteNumbering finishes them, and the caller reads the list again from
// the folders. Else 0.
template <typename Item, typename RenameTemp, typename RenameFinal>
int RenumberByPosition(std::vector<Item*>& items, RenameTemp renameTemp, RenameFinal renameFinal)
{
    std::vector<char> moved(items.size(), 0);
    for (std::size_t i = 0; i < items.size(); ++i)
    {
        const int from = items[i]->GetIndex();
        if (from != static_cast<int>(i))
        {
            if (const int renamed = renameTemp(from, static_cast<int>(i)); renamed != 0)
                return renamed;
            moved[i] = 1;
            items[i]->SetIndex(static_cast<int>(i));
        }
    }
    for (std::size_t i = 0; i < items.size(); ++i)
    {
        if (moved[i] != 0)
        {
            if (const int renamed = renameFinal(static_cast<int>(i)); renamed != 0)
                return renamed;
        }
    }
    return 0;
}

} // namespace store_paths
