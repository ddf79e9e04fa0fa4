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

// Gives every item whose folder number (GetIndex) differs from its position
// the folder of its position: first renameTemp(from, position) moves each
// such folder to a temporary name, then renameFinal(position) gives it its
// numbered name, so no rename lands on a folder still in use. Indexes follow
// the positions. 0, or the first failing rename's code.
template <typename Item, typename RenameTemp, typename RenameFinal>
int RenumberByPosition(std::vector<Item*>& items, RenameTemp renameTemp, RenameFinal renameFinal)
{
    int result = 0;
    std::vector<char> moved(items.size(), 0);
    for (std::size_t i = 0; i < items.size(); ++i)
    {
        const int from = items[i]->GetIndex();
        if (from != static_cast<int>(i))
        {
            moved[i] = 1;
            const int renamed = renameTemp(from, static_cast<int>(i));
            if (result == 0)
                result = renamed;
            items[i]->SetIndex(static_cast<int>(i));
        }
    }
    for (std::size_t i = 0; i < items.size(); ++i)
    {
        if (moved[i] != 0)
        {
            const int renamed = renameFinal(static_cast<int>(i));
            if (result == 0)
                result = renamed;
        }
    }
    return result;
}

} // namespace store_paths
