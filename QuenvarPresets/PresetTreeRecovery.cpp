// Putting the folders right: the recovery that every walk of the folders
// runs first, and the repair pass.
#include "QuenvarPresets/PresetTree.h"

#include "QuenvarPresets/CBank.h"
#include "QuenvarPresets/CCPFileIO.h"
#include "QuenvarPresets/PluginSpecific.h"
#include "QuenvarPresets/StorePaths.h"

#include <algorithm>
#include <memory>
#include <strings.h>

using store_paths::Join;

namespace {

using FilePtr = std::unique_ptr<CCPFileIO>;

// A folder that an interrupted edit leaves and nothing lists: an item's
// folder under its removal name, or a bank folder being written whole.
bool isLeftover(const std::string& name, const char* prefix)
{
    store_paths::NumberedFolder folder;
    // The stems come from the naming functions, called with an empty name. What follows a stem
    // must be the prefix and digits: "~" + prefix + "3" is a leftover, while "~3" parses as a bare
    // number and is passed over.
    for (const std::string& stem : {store_paths::RemovalName(""), store_paths::BuildName("")})
    {
        if (name.compare(0, stem.size(), stem) == 0 && store_paths::ParseNumbered(name.substr(stem.size()), prefix, folder)
            && !folder.bare)
            return true;
    }
    return false;
}

} // namespace

// ---------------------------------------------------------------------------
// Recovery

void PresetTree::RecoverFolders()
{
    // Works from the top down. Each level is put in order and numbered without gaps before it is
    // counted, because the paths below it are built from the indexes 0 to count - 1. A level that
    // fails does not stop the walk: its result is not used here.
    const std::string savePath = mPluginSpecific->getSavePath();
    // The cache file's temporary files lie beside the save folder.
    RemoveTemporaryFiles(savePath.substr(0, savePath.rfind(mPluginSpecific->getSeparator())));
    RecoverLevel(savePath, CCPFileIO::FICHIER_STRING, CCPFileIO::PRESET_NAME);
    const int banks = CBank::GetNbBank(mPluginSpecific);
    for (int n = 0; n < banks; ++n)
    {
        const std::string bankPath = getBankPath(n);
        RecoverLevel(bankPath, CCPFileIO::BANQUE_STRING, CCPFileIO::BANQUE_NAME);
        const int subBanks = CBank::GetNbSubBankFile(mPluginSpecific, bankPath);
        for (int j = 0; j < subBanks; ++j)
        {
            RecoverLevel(store_paths::SubBankPath(mPluginSpecific, bankPath, j), CCPFileIO::INSTRUMENT_STRING,
                         CCPFileIO::INSTRUMENT_NAME);
            // Presets are the lowest level: no numbered folders are expected inside, so only
            // temporary files are looked for.
            const int presets = CBank::GetNbPrstFile(mPluginSpecific, bankPath, j);
            for (int k = 0; k < presets; ++k)
                RemoveTemporaryFiles(store_paths::PresetPath(mPluginSpecific, bankPath, j, k));
        }
    }
}

// Sorts the folders below this one into leftovers, foreign folders, unfinished items and real
// items, then closes the gaps among the real ones. nameFile is looked for inside each numbered
// folder, not in this folder. A folder with a bare number counts as an item too, so a renumbering
// that was cut short is finished here.
int PresetTree::RecoverLevel(const std::string& folder, const char* prefix, const char* nameFile)
{
    RemoveTemporaryFiles(folder);
    int result = 0;
    std::vector<store_paths::NumberedFolder> items;
    for (const std::string& name : ListNames(folder, Listed::folders, result))
    {
        const std::string path = Join(mPluginSpecific, folder, name);
        store_paths::NumberedFolder found;
        if (isLeftover(name, prefix))
            store_paths::RemoveItem(mPluginSpecific, path);
        else if (!store_paths::ParseNumbered(name, prefix, found))
            continue; // not the store's: left alone
        else if (!HasEntry(path, nameFile))
            store_paths::RemoveItem(mPluginSpecific, path); // a creation cut short
        else
            items.push_back(found);
    }
    // A failed listing gives no names, so nothing has been removed at this point and there is
    // nothing to number.
    if (result != 0)
        return result;
    return store_paths::CompleteNumbering(mPluginSpecific, folder, prefix, items);
}

// Best effort: a folder that cannot be listed gives no names, and a failed delete is not reported,
// so recovery goes on either way.
void PresetTree::RemoveTemporaryFiles(const std::string& folder)
{
    int result = 0;
    for (const std::string& name : ListNames(folder, Listed::files, result))
    {
        if (CCPFileIO::IsTemporaryName(name))
            FilePtr(CCPFileIO::GetFileIO(mPluginSpecific))->Delete(Join(mPluginSpecific, folder, name).c_str());
    }
}

// Errs towards true, because RecoverLevel removes the whole folder when the answer is false.
bool PresetTree::HasEntry(const std::string& folder, const char* name)
{
    if (FilePtr(CCPFileIO::GetFileIO(mPluginSpecific))->FileExists(Join(mPluginSpecific, folder, name).c_str()) != 0)
        return true;
    // There, but not a readable file, or a folder that cannot be listed:
    // still an item's, never removed.
    int result = 0;
    // A failed listing proves nothing about the entry, so it counts as present.
    const std::vector<std::string> names = ListNames(folder, Listed::all, result);
    return result != 0 || std::find(names.begin(), names.end(), name) != names.end();
}

// ---------------------------------------------------------------------------
// Repair pass

std::vector<std::string> PresetTree::ListNames(const std::string& folder, Listed kind, int& result)
{
    FilePtr file(CCPFileIO::GetFileIO(mPluginSpecific));
    // With null slots this counts the entries, otherwise it fills the slots. Either way a negative
    // answer is an error code.
    const auto list = [&](int count, char** slots) {
        switch (kind)
        {
        case Listed::files:
            return slots == nullptr ? file->GetNbFiles(folder.c_str()) : file->GetFileList(folder.c_str(), count, slots);
        case Listed::folders:
            return slots == nullptr ? file->GetNbDir(folder.c_str()) : file->GetDirList(folder.c_str(), count, slots);
        case Listed::all:
            break;
        }
        if (slots != nullptr)
            return file->GetAllList(folder.c_str(), count, slots);
        // The total is the sum of two counts, so an error has to be returned by itself: 5 files
        // and a folder count of -1 must give -1, not 4.
        const int files = file->GetNbFiles(folder.c_str());
        const int folders = file->GetNbDir(folder.c_str());
        return files < 0 ? files : folders < 0 ? folders : files + folders;
    };
    // The names are copied out before returning because mFileList is shared by all listings.
    // RecoverLevel, for one, calls HasEntry inside its loop, which may list another folder into
    // the same slots. The copies also let callers delete entries while they loop.
    std::vector<std::string> names;
    // One listing into the tree's slots serves the folders that fit them;
    // larger ones are counted and listed again into slots of their own.
    int listed = list(kFileListSlots, mFileList);
    char** slots = mFileList;
    // Both vectors must outlive the block below: slots may point into extra, and extra into
    // storage, until the names are copied.
    std::vector<char> storage;
    std::vector<char*> extra;
    // A full set of slots means either an exact fit or a list that was cut off, and the two look
    // the same, so both are counted again.
    if (listed == kFileListSlots)
    {
        const int count = list(0, nullptr);
        // Holds the answer if the count is zero or an error, since the second listing is then
        // skipped.
        listed = count;
        if (count > 0)
        {
            // One zeroed block holds all the names, with slot i starting at i * kFileListSlotSize.
            // The pointer array gives it the same shape as mFileList.
            storage.assign(static_cast<std::size_t>(count) * kFileListSlotSize, '\0');
            extra.resize(static_cast<std::size_t>(count));
            for (int i = 0; i < count; ++i)
                extra[static_cast<std::size_t>(i)] = storage.data() + static_cast<std::size_t>(i) * kFileListSlotSize;
            slots = extra.data();
            listed = list(count, slots);
        }
    }
    result = listed < 0 ? listed : 0;
    if (listed <= 0)
        return names;
    for (int i = 0; i < listed; ++i)
        names.emplace_back(slots[i]);
    return names;
}

// Leaves one file, keptFile, and the numbered folders in this folder. Unlike the nameFile of
// RecoverLevel, keptFile belongs to the folder itself and not to those below it. Each change sets
// mRebuild, which CheckRootDir reads at the end. On a failed listing count stays 0 and the error
// is returned, so the callers do not go down further.
int PresetTree::RepairLevel(const std::string& folder, const char* keptFile, const char* defaultContent, const char* prefix,
                            int& count)
{
    count = 0;
    FilePtr file(CCPFileIO::GetFileIO(mPluginSpecific));
    int result = 0;
    bool kept = false;
    for (const std::string& name : ListNames(folder, Listed::files, result))
    {
        const std::string path = Join(mPluginSpecific, folder, name);
        // A kept file that cannot be read (a link, a pipe) goes like the others.
        if (name == keptFile && file->FileExists(path.c_str()))
        {
            kept = true;
            continue;
        }
        file->Delete(path.c_str());
        mRebuild = true;
    }
    // Must come before the write: after a failed listing kept is false although the file may
    // exist, and mode "wb" would replace its content with the default.
    if (result != 0)
        return result;
    if (!kept)
    {
        store_paths::WriteNameFile(mPluginSpecific, Join(mPluginSpecific, folder, keptFile), defaultContent, nullptr, false, "wb");
        mRebuild = true;
    }

    std::vector<std::string> folders = ListNames(folder, Listed::folders, result);
    if (result != 0)
        return result;
    if (folders.empty())
    {
        file->Mkdir(folder.c_str(), (std::string(prefix) + "0").c_str());
        mRebuild = true;
        folders.push_back(std::string(prefix) + "0");
    }
    // Bare numbers are the folders of an interrupted renumbering: numbered
    // again with the others, not removed.
    std::vector<store_paths::NumberedFolder> numbered;
    for (const std::string& name : folders)
    {
        store_paths::NumberedFolder found;
        if (store_paths::ParseNumbered(name, prefix, found))
        {
            numbered.push_back(found);
        }
        else
        {
            file->Rmdir(Join(mPluginSpecific, folder, name).c_str());
            mRebuild = true;
        }
    }
    // Looks for a missing number. With folders 0 and 2 the count is 2, so the name for rank 1 is
    // wanted and not found. A bare number or a number with leading zeros also fails the exact
    // comparison.
    for (std::size_t rank = 0; rank < numbered.size(); ++rank)
    {
        const std::string wanted = prefix + std::to_string(rank);
        if (std::none_of(numbered.begin(), numbered.end(), [&wanted](const auto& f) { return f.name == wanted; }))
            mRebuild = true;
    }
    // mRebuild may still be set from another level. That does no harm, as CompleteNumbering
    // renames nothing when the names are already right.
    if (mRebuild)
        store_paths::CompleteNumbering(mPluginSpecific, folder, prefix, numbered);
    count = static_cast<int>(numbered.size());
    return 0;
}

// Goes through the whole tree before looking at mRebuild, so one change at any depth is enough to
// remove the cache file.
int PresetTree::CheckRootDir()
{
    int count = 0;
    if (RepairLevel(mPluginSpecific->getSavePath(), CCPFileIO::MIDICONTROL, "", CCPFileIO::FICHIER_STRING, count) == 0)
    {
        for (int n = 0; n < count; ++n)
            CheckBankDir(n);
    }
    if (mRebuild)
        RemoveCacheFile();
    return 0;
}

int PresetTree::CheckBankDir(int n)
{
    int count = 0;
    if (RepairLevel(getBankPath(n), CCPFileIO::PRESET_NAME, "Default_Bank", CCPFileIO::BANQUE_STRING, count) == 0)
    {
        for (int j = 0; j < count; ++j)
            CheckSubBankDir(n, j);
    }
    return 0;
}

int PresetTree::CheckSubBankDir(int n, int j)
{
    int count = 0;
    const std::string folder = store_paths::SubBankPath(mPluginSpecific, getBankPath(n), j);
    if (RepairLevel(folder, CCPFileIO::BANQUE_NAME, "Default_SubBank", CCPFileIO::INSTRUMENT_STRING, count) == 0)
    {
        for (int k = 0; k < count; ++k)
            CheckPresetDir(n, j, k);
    }
    return 0;
}

// A preset folder holds files only, so every folder found in it is removed. Its files are handled
// here and not by RepairLevel, because more than one kind is kept.
int PresetTree::CheckPresetDir(int n, int j, int k)
{
    const std::string folder = store_paths::PresetPath(mPluginSpecific, getBankPath(n), j, k);
    FilePtr file(CCPFileIO::GetFileIO(mPluginSpecific));
    int result = 0;
    for (const std::string& name : ListNames(folder, Listed::folders, result))
    {
        file->Rmdir(Join(mPluginSpecific, folder, name).c_str());
        mRebuild = true;
    }
    bool hasName = false;
    bool hasParameters = false;
    for (const std::string& name : ListNames(folder, Listed::files, result))
    {
        const std::string path = Join(mPluginSpecific, folder, name);
        const bool readable = file->FileExists(path.c_str()) != 0;
        if (name == CCPFileIO::INSTRUMENT_NAME && readable)
            hasName = true;
        else if (name == CCPFileIO::PARAMETERS_NAME && readable)
            hasParameters = true;
        else if (!readable || ::strncasecmp(name.c_str(), CCPFileIO::SINGLE_NAME, 5) != 0)
        {
            file->Delete(path.c_str());
            mRebuild = true;
        }
    }
    // Without a listing both flags are false, and writing the defaults could overwrite good files.
    // Returning 0 lets the other presets be checked.
    if (result != 0)
        return 0;
    // Only what is missing is written: a surviving name or parameter file is kept.
    if (!hasName)
    {
        store_paths::WriteNameFile(mPluginSpecific, Join(mPluginSpecific, folder, CCPFileIO::INSTRUMENT_NAME), "Default_Preset",
                                   nullptr, false, "wb");
        mRebuild = true;
    }
    if (!hasParameters)
    {
        store_paths::WriteNameFile(mPluginSpecific, Join(mPluginSpecific, folder, CCPFileIO::PARAMETERS_NAME), "", nullptr, false,
                                   "wb");
        mRebuild = true;
    }
    return 0;
}
