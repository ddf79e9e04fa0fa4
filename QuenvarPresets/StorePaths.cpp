/*
 * Builds the paths of the store's nested folders, reads and writes its small name files, and
 * creates, removes and renumbers folders so that an edit cut short can be finished later. Removal
 * first renames a folder out of the numbering, and renumbering passes through bare numbers, so the
 * names on disk show how far an edit got. ParseNumbered reads those names back, and
 * CompleteNumbering uses its results to number the folders from 0 to count - 1. No state is kept
 * between calls.
 */
#include "QuenvarPresets/StorePaths.h"

#include "QuenvarPresets/CCPFileIO.h"
#include "QuenvarPresets/PluginSpecific.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace store_paths {

std::string Join(const PluginSpecific* identity, const std::string& folder, const std::string& name)
{
    return folder + identity->getSeparator() + name;
}

std::string BankPath(const PluginSpecific* identity, int n)
{
    return Join(identity, identity->getSavePath(), CCPFileIO::FICHIER_STRING + std::to_string(n));
}

std::string SubBankPath(const PluginSpecific* identity, const std::string& bankPath, int j)
{
    return Join(identity, bankPath, CCPFileIO::BANQUE_STRING + std::to_string(j));
}

std::string PresetPath(const PluginSpecific* identity, const std::string& bankPath, int j, int k)
{
    return Join(identity, SubBankPath(identity, bankPath, j), CCPFileIO::INSTRUMENT_STRING + std::to_string(k));
}

// Both buffers are emptied first, so they hold empty strings if the file cannot be opened. Only a
// failed open is reported; a failed scan still returns ERR_NO. No buffer size is passed, so each
// buffer must hold whatever ScanString may write.
int ReadNameTokens(PluginSpecific* identity, const std::string& path, char* first, char* second)
{
    first[0] = '\0';
    if (second != nullptr)
        second[0] = '\0';
    std::unique_ptr<CCPFileIO> file(CCPFileIO::GetFileIO(identity));
    const int result = file->Open(path.c_str(), "rb");
    if (result != ERR_NO)
        return result;
    const int firstResult = file->ScanString(first);
    if (second != nullptr && firstResult == ERR_NO)
        file->ScanString(second);
    file->Close();
    return ERR_NO;
}

int WriteNameFile(PluginSpecific* identity, const std::string& path, const char* name, const char* suffix,
                  bool terminator, const char* mode)
{
    std::unique_ptr<CCPFileIO> file(CCPFileIO::GetFileIO(identity));
    int result = file->Open(path.c_str(), mode);
    if (result != ERR_NO)
        return result;
    result = file->Write(name, 1, static_cast<int>(std::strlen(name)));
    if (result == ERR_NO && suffix != nullptr)
        result = file->Write(suffix, 1, static_cast<int>(std::strlen(suffix)));
    // Writes the single null byte of the empty literal: "Default_Bank" takes 12 bytes without it
    // and 13 with it.
    if (result == ERR_NO && terminator)
        result = file->Write("", 1, 1);
    // The file is closed even after a failed write. The first error is the one returned, and a
    // failed close counts as a failed write.
    const int closed = file->Close();
    return result != ERR_NO ? result : closed;
}

int CreateFreshFolder(PluginSpecific* identity, const std::string& folder, const std::string& name,
                      const char* nameFile)
{
    std::unique_ptr<CCPFileIO> file(CCPFileIO::GetFileIO(identity));
    const std::string path = Join(identity, folder, name);
    // A folder with its name file is a finished item and must not be replaced. Anything else under
    // this name is removed to make room.
    if (file->FileExists(Join(identity, path, nameFile).c_str()))
        return ERR_MKDIR;
    if (const int removed = RemoveItem(identity, path); removed != ERR_NO)
        return removed;
    return file->Mkdir(folder.c_str(), name.c_str());
}

int RemoveItem(PluginSpecific* identity, const std::string& path)
{
    std::unique_ptr<CCPFileIO> file(CCPFileIO::GetFileIO(identity));
    int result = file->Rmdir(path.c_str());
    // The path may be a file rather than a folder, so Delete is tried next. An absent item counts
    // as removed, which lets callers clear a name without checking it first.
    if (result != ERR_NO && result != ERR_NOT_FOUND)
        result = file->Delete(path.c_str());
    return result == ERR_NOT_FOUND ? ERR_NO : result;
}

int EnsureSaveFolder(PluginSpecific* identity)
{
    const std::string savePath = identity->getSavePath();
    const std::string separator = identity->getSeparator();
    std::unique_ptr<CCPFileIO> file(CCPFileIO::GetFileIO(identity));
    std::string folder;
    // Starts behind the leading separator, so the path must be absolute. "/a/b" makes "a" in "",
    // then "b" in "/a".
    std::size_t start = separator.size();
    while (start < savePath.size())
    {
        std::size_t end = savePath.find(separator, start);
        if (end == std::string::npos)
            end = savePath.size();
        const std::string component = savePath.substr(start, end - start);
        file->Mkdir(folder.c_str(), component.c_str()); // an existing folder answers ERR_MKDIR
        folder += separator + component;
        start = end + separator.size();
    }
    // The Mkdir results are ignored, so this listing decides whether the save folder is usable.
    const int folders = file->GetNbDir(savePath.c_str());
    return folders < 0 ? folders : ERR_NO;
}

// RecoverLevel finds these folders by their stem, so the mark must stay in front of the name and
// must not let ParseNumbered accept the result.
std::string RemovalName(const std::string& name)
{
    return "~" + name;
}

std::string BuildName(const std::string& name)
{
    return ".new" + name;
}

// The rename is the step that counts: after it the item is out of the numbering, even if the
// process stops. A failure to delete the renamed folder is therefore reported through removal,
// while the function returns ERR_NO. An older leftover is cleared first to free the removal name.
int RemoveFolder(PluginSpecific* identity, const std::string& folder, const std::string& name, int& removal)
{
    removal = ERR_NO;
    const std::string removed = Join(identity, folder, RemovalName(name));
    if (const int result = RemoveItem(identity, removed); result != ERR_NO)
        return result;
    std::unique_ptr<CCPFileIO> file(CCPFileIO::GetFileIO(identity));
    if (const int result = file->Rename(folder.c_str(), name.c_str(), RemovalName(name).c_str()); result != ERR_NO)
        return result;
    removal = RemoveItem(identity, removed);
    return ERR_NO;
}

bool ParseNumbered(const std::string& name, const char* prefix, NumberedFolder& folder)
{
    const std::size_t length = std::strlen(prefix);
    const bool bare = !name.empty() && name[0] >= '0' && name[0] <= '9';
    const std::size_t start = bare ? 0 : length;
    if (!bare && name.compare(0, length, prefix) != 0)
        return false;
    // At least one digit and at most nine, so the number fits a long even where that has 32 bits.
    if (name.size() <= start || name.size() > start + 9)
        return false;
    long number = 0;
    for (std::size_t i = start; i < name.size(); ++i)
    {
        if (name[i] < '0' || name[i] > '9')
            return false;
        number = number * 10 + (name[i] - '0');
    }
    // A bare number must be written as to_string writes it: "7" passes, "007" does not. After the
    // prefix, leading zeros are accepted.
    if (bare && std::to_string(number) != name)
        return false;
    folder.name = name;
    folder.number = number;
    folder.bare = bare;
    return true;
}

// Bare numbers below count keep their rank, since an interrupted run gave it to them. The others
// fill the free ranks in order of their old numbers, a bare one first on a tie.
int CompleteNumbering(PluginSpecific* identity, const std::string& folder, const char* prefix,
                      const std::vector<NumberedFolder>& folders)
{
    const std::size_t count = folders.size();
    std::vector<long> rank(count, -1);
    std::vector<char> taken(count, 0);
    for (std::size_t i = 0; i < count; ++i)
    {
        const NumberedFolder& f = folders[i];
        if (f.bare && f.number < static_cast<long>(count))
        {
            rank[i] = f.number;
            taken[static_cast<std::size_t>(f.number)] = 1;
        }
    }
    std::vector<std::size_t> others;
    for (std::size_t i = 0; i < count; ++i)
    {
        if (rank[i] < 0)
            others.push_back(i);
    }
    std::stable_sort(others.begin(), others.end(), [&folders](std::size_t a, std::size_t b) {
        if (folders[a].number != folders[b].number)
            return folders[a].number < folders[b].number;
        return folders[a].bare && !folders[b].bare;
    });
    std::size_t free = 0;
    for (const std::size_t i : others)
    {
        // Cannot run past the end: there are exactly as many free ranks as folders in others.
        while (taken[free] != 0)
            ++free;
        rank[i] = static_cast<long>(free);
        taken[free] = 1;
    }

    std::vector<std::size_t> byRank(count);
    for (std::size_t i = 0; i < count; ++i)
        byRank[static_cast<std::size_t>(rank[i])] = i;
    std::unique_ptr<CCPFileIO> file(CCPFileIO::GetFileIO(identity));
    // All moves to bare numbers come before any prefix is put back. With prefix P and folders 0,
    // P0 and P1, the ranks are 0, 1 and 2; renaming P0 straight to P1 would meet the existing P1.
    // If the run stops midway, the bare names keep their ranks for the next one.
    for (const std::size_t i : byRank)
    {
        const std::string bare = std::to_string(rank[i]);
        if (folders[i].name != prefix + bare && folders[i].name != bare)
        {
            if (const int result = file->Rename(folder.c_str(), folders[i].name.c_str(), bare.c_str()); result != ERR_NO)
                return result;
        }
    }
    for (const std::size_t i : byRank)
    {
        const std::string bare = std::to_string(rank[i]);
        if (folders[i].name != prefix + bare)
        {
            if (const int result = file->Rename(folder.c_str(), bare.c_str(), (prefix + bare).c_str()); result != ERR_NO)
                return result;
        }
    }
    return ERR_NO;
}

} // namespace store_paths
