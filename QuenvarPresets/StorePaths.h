// Path and name-file helpers shared by the banks and the preset tree.
#pragma once

#include <string>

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

} // namespace store_paths
