// Editing operations of the preset tree: create, rename, delete, sort and
// copy, and the session files.
#include "QuenvarPresets/PresetTree.h"

#include "QuenvarPresets/CBank.h"
#include "QuenvarPresets/CCPFileIO.h"
#include "QuenvarPresets/CPreset.h"
#include "QuenvarPresets/PluginSpecific.h"
#include "QuenvarPresets/StorePaths.h"

#include <algorithm>
#include <cstring>
#include <memory>

using store_paths::Join;

namespace {

using FilePtr = std::unique_ptr<CCPFileIO>;

// For a position that holds no bank, kept apart from the codes of a failed rename or removal.
constexpr int kErrMissing = -21;

// A requested name: empty (a default name is made) or a single token.
bool isRequestable(const char* name)
{
    return name != nullptr && (name[0] == '\0' || CCPFileIO::IsToken(name));
}

// For the first item of a new list.
bool nothingTaken(const char*)
{
    return false;
}

// Copies the terminator too, so target needs name.size() + 1 bytes. UniqueName caps names at 127
// bytes, which is why callers must supply 128.
void copyName(char* target, const std::string& name)
{
    std::memcpy(target, name.c_str(), name.size() + 1);
}

// In memory, the sub-bank j that a creation has just written: its name and
// its one preset.
CSubBank* newSubBank(PluginSpecific* identity, const std::string& name, const std::string& presetName,
                     const std::string& bankPath, int j)
{
    // Builds objects only: the false tells AddPreset not to create a folder, since
    // CreateSubBankFile has already written it. The caller owns the result until it hands it to
    // AddSubBank.
    auto* subBank = new CSubBank(identity);
    subBank->SetName(name.c_str());
    auto* preset = new CPreset(false);
    preset->SetName(presetName.c_str());
    subBank->AddPreset(preset, bankPath, j, false);
    return subBank;
}

} // namespace

// ---------------------------------------------------------------------------
// Unique names

int PresetTree::UniqueName(const char* requested, const std::function<bool(const char*)>& taken, std::string& result) const
{
    if (!isRequestable(requested))
        return -1;
    // An empty request starts at DEFAULT_NAME with 0 and goes on to 1, 2 and so forth. A request
    // such as Lead is tried bare first, then as Lead0, Lead1. That is why the default case adds
    // counter + 1 and the other adds counter.
    const bool useDefault = requested[0] == '\0';
    const std::string stem = useDefault ? CCPFileIO::DEFAULT_NAME : requested;
    std::string candidate = useDefault ? stem + "0" : stem;
    for (long counter = 0; taken(candidate.c_str()); ++counter)
        candidate = stem + std::to_string(useDefault ? counter + 1 : counter);
    // Measured with the suffix on: a free name of 127 bytes passes, but if it is taken, the added
    // digit makes 128 and the request is refused. The result argument is then left as it was.
    if (candidate.size() > static_cast<std::size_t>(kMaxCreatedName))
        return -1;
    result = candidate;
    return 0;
}

// ---------------------------------------------------------------------------
// Create

int PresetTree::CreerRepertoireFichier(char* bankName, char* subBankName, char* presetName)
{
    std::string name;
    // All three names are checked before BeginEdit, so a refused name costs neither the cache file
    // nor a change on disk. The value in name is thrown away; CreateBank works the names out
    // again.
    if (UniqueName(bankName, [this](const char* c) { return SearchBankName(c) >= 0; }, name) != 0
        || UniqueName(subBankName, nothingTaken, name) != 0 || UniqueName(presetName, nothingTaken, name) != 0)
        return -1;
    if (const int result = BeginEdit(); result != 0)
        return result;
    return EndEdit(CreateBank(bankName, subBankName, presetName));
}

int PresetTree::CreerRepertoireBanque(char* subBankName, char* presetName, int n)
{
    if (n < 0 || n >= GetNbBank())
        return -1;
    const CBank* bank = mBanks[static_cast<std::size_t>(n)];
    std::string name;
    // The sub-bank name has to be unique within this bank only. The preset will be the first of
    // its list, so nothing can clash with it.
    if (UniqueName(subBankName, [bank](const char* c) { return bank->SearchSubBankName(c) >= 0; }, name) != 0
        || UniqueName(presetName, nothingTaken, name) != 0)
        return -1;
    if (const int result = BeginEdit(); result != 0)
        return result;
    return EndEdit(CreateSubBank(subBankName, presetName, n));
}

int PresetTree::CreerRepertoireInstrument(char* presetName, int n, int j)
{
    // The range check leaves out the All position, because a new preset needs a real folder to go
    // into.
    const CSubBank* subBank = n >= 0 && n < GetNbBank() ? mBanks[static_cast<std::size_t>(n)]->GetSubBankAt(j) : nullptr;
    std::string name;
    if (subBank == nullptr
        || UniqueName(presetName, [subBank](const char* c) { return subBank->SearchPresetName(c) >= 0; }, name) != 0)
        return -1;
    if (const int result = BeginEdit(); result != 0)
        return result;
    return EndEdit(CreatePreset(presetName, n, j));
}

// The bank comes to disk whole, with its sub-bank and preset, before it is
// sorted into place: an interruption leaves either no bank or all of it.
int PresetTree::CreateBank(char* bankName, char* subBankName, char* presetName)
{
    std::string name, subName, firstName;
    if (UniqueName(bankName, [this](const char* c) { return SearchBankName(c) >= 0; }, name) != 0
        || UniqueName(subBankName, nothingTaken, subName) != 0 || UniqueName(presetName, nothingTaken, firstName) != 0)
        return -1;
    // The new folder takes the number after the last one, so no existing bank has to move until
    // the sort.
    const int n = GetNbBank();
    auto bank = std::make_unique<CBank>(mPluginSpecific);
    bank->SetName(name.c_str());
    if (const int result = MakeBankFolder(name.c_str(), n, bank.get(), subName.c_str(), firstName.c_str()); result != 0)
        return result;
    const std::string bankPath = getBankPath(n);
    // Repeats in memory what MakeBankFolder has just written, with false so that nothing is
    // created on disk a second time.
    bank->AddSubBank(newSubBank(mPluginSpecific, subName, firstName, bankPath, 0), bankPath, false);
    AddBank(bank.release(), false);
    // The caller gets the final names once the bank is on disk and before the sort, so they are
    // set even when the sort fails and Resync returns an error.
    copyName(bankName, name);
    copyName(subBankName, subName);
    copyName(presetName, firstName);
    if (const int sorted = SortBanks(); sorted != 0)
        return Resync(sorted);
    NotifyPresetList();
    NotifySubBankList();
    NotifyBankList();
    return 0;
}

// As a bank: the sub-bank's folder is complete, its preset in it, before its
// name file makes it an item.
int PresetTree::CreateSubBank(char* subBankName, char* presetName, int n)
{
    if (n < 0 || n >= GetNbBank())
        return -1;
    CBank* bank = mBanks[static_cast<std::size_t>(n)];
    std::string name, firstName;
    if (UniqueName(subBankName, [bank](const char* c) { return bank->SearchSubBankName(c) >= 0; }, name) != 0
        || UniqueName(presetName, nothingTaken, firstName) != 0)
        return -1;
    const std::string bankPath = getBankPath(n);
    const int j = bank->GetNbSubBank();
    // The disk comes first: on failure the bank in memory is unchanged and both name arguments
    // keep what the caller passed.
    if (const int result = bank->CreateSubBankFile(name.c_str(), bankPath, j, firstName.c_str()); result != 0)
        return result;
    bank->AddSubBank(newSubBank(mPluginSpecific, name, firstName, bankPath, j), bankPath, false);
    copyName(subBankName, name);
    copyName(presetName, firstName);
    // A failed sort leaves the numbers on disk in doubt, so Resync reads everything again. It
    // deletes the banks, so the local bank pointer must not be used after it.
    if (const int sorted = bank->Sort(bankPath); sorted != 0)
        return Resync(sorted);
    // Sorting may have changed the positions stored in the All bank's presets. CreateBank has no
    // such call because SortBanks refreshes by itself.
    RefreshBankAll();
    NotifyPresetList();
    NotifySubBankList();
    return 0;
}

int PresetTree::CreatePreset(char* presetName, int n, int j)
{
    if (n < 0 || n >= GetNbBank())
        return -1;
    CSubBank* subBank = mBanks[static_cast<std::size_t>(n)]->GetSubBankAt(j);
    if (subBank == nullptr)
        return -1;
    std::string name;
    if (UniqueName(presetName, [subBank](const char* c) { return subBank->SearchPresetName(c) >= 0; }, name) != 0)
        return -1;
    const std::string bankPath = getBankPath(n);
    auto preset = std::make_unique<CPreset>(false);
    preset->SetName(name.c_str());
    // The tree takes the preset over only if AddPreset succeeds in creating its folder. Until the
    // release below, the unique_ptr frees it on failure.
    if (const int result = subBank->AddPreset(preset.get(), bankPath, j, true); result != 0)
        return result;
    preset.release();
    copyName(presetName, name);
    if (const int sorted = subBank->Sort(bankPath, j); sorted != 0)
        return Resync(sorted);
    RefreshBankAll();
    NotifyPresetList();
    return 0;
}

// ---------------------------------------------------------------------------
// Rename

int PresetTree::SetBankFileName(char* name, int n)
{
    if (n < 0 || n >= GetNbBank() || !CCPFileIO::IsToken(name))
        return -1;
    RemoveCacheFile();
    // The name file is rewritten whole, so the type word has to be written again. Without it, the
    // next walk would read a renamed factory bank as a user bank.
    const char* suffix = mBanks[static_cast<std::size_t>(n)]->IsUser() ? nullptr : " FACTORY";
    return store_paths::WriteNameFile(mPluginSpecific, Join(mPluginSpecific, getBankPath(n), CCPFileIO::PRESET_NAME), name,
                                      suffix, true, "wb");
}

int PresetTree::SetSubBankFileName(char* name, int n, int j)
{
    if (!CCPFileIO::IsToken(name) || n < 0 || n >= GetNbBank())
        return -1;
    RemoveCacheFile();
    const std::string path = Join(mPluginSpecific, store_paths::SubBankPath(mPluginSpecific, getBankPath(n), j),
                                  CCPFileIO::BANQUE_NAME);
    return store_paths::WriteNameFile(mPluginSpecific, path, name, nullptr, true, "wb");
}

int PresetTree::SetPresetFileName(char* name, int n, int j, int k)
{
    if (!CCPFileIO::IsToken(name) || n < 0 || n >= GetNbBank())
        return -1;
    RemoveCacheFile();
    const std::string path = Join(mPluginSpecific, store_paths::PresetPath(mPluginSpecific, getBankPath(n), j, k),
                                  CCPFileIO::INSTRUMENT_NAME);
    return store_paths::WriteNameFile(mPluginSpecific, path, name, nullptr, true, "wb");
}

int PresetTree::EcritureNomFichier(char* name, int n)
{
    // Unlike creation, a rename adds no number when another bank already has the name. It changes
    // the file first and the object after, so a failed write leaves the old name in memory.
    if (n < 0 || n >= GetNbBank() || !CCPFileIO::IsToken(name))
        return -1;
    if (const int result = BeginEdit(); result != 0)
        return result;
    if (const int result = SetBankFileName(name, n); result != 0)
        return EndEdit(result);
    mBanks[static_cast<std::size_t>(n)]->SetName(name);
    // The new name can move the bank, so n may stand for another bank from here on.
    if (const int sorted = SortBanks(); sorted != 0)
        return EndEdit(Resync(sorted));
    NotifyBankList();
    return EndEdit(0);
}

int PresetTree::EcritureNomBanque(char* name, int n, int j)
{
    CBank* bank = n >= 0 && n < GetNbBank() ? mBanks[static_cast<std::size_t>(n)] : nullptr;
    CSubBank* subBank = bank != nullptr ? bank->GetSubBankAt(j) : nullptr;
    if (subBank == nullptr || !CCPFileIO::IsToken(name))
        return -1;
    if (const int result = BeginEdit(); result != 0)
        return result;
    if (const int result = SetSubBankFileName(name, n, j); result != 0)
        return EndEdit(result);
    subBank->SetName(name);
    // The sort renumbers the sub-bank folders to match the new name's place, so j may point to
    // another sub-bank afterwards.
    if (const int sorted = bank->Sort(getBankPath(n)); sorted != 0)
        return EndEdit(Resync(sorted));
    RefreshBankAll();
    NotifySubBankList();
    return EndEdit(0);
}

int PresetTree::EcritureNomInstrument(char* name, int n, int j, int k)
{
    CBank* bank = n >= 0 && n < GetNbBank() ? mBanks[static_cast<std::size_t>(n)] : nullptr;
    CSubBank* subBank = bank != nullptr ? bank->GetSubBankAt(j) : nullptr;
    // Each level is resolved before the next, so a wrong position ends as a null preset and the
    // call returns before the cache file is touched.
    CPreset* preset = subBank != nullptr ? subBank->GetPresetAt(k) : nullptr;
    if (preset == nullptr || !CCPFileIO::IsToken(name))
        return -1;
    if (const int result = BeginEdit(); result != 0)
        return result;
    if (const int result = SetPresetFileName(name, n, j, k); result != 0)
        return EndEdit(result);
    preset->SetName(name);
    if (const int sorted = subBank->Sort(getBankPath(n), j); sorted != 0)
        return EndEdit(Resync(sorted));
    RefreshBankAll();
    NotifyPresetList();
    return EndEdit(0);
}

// ---------------------------------------------------------------------------
// Delete
//
// An item leaves its list with the rename of its folder to its removal name
// (store_paths::RemoveFolder). When that rename fails nothing has changed and
// the failure is returned. A removal that fails after it leaves the renamed
// folder, not listed, for the next walk to clear: the delete is done and the
// cache file is left out, so that the next construction walks.

int PresetTree::DeleteBankFile(int n)
{
    // Removes the folder alone; the bank stays in mBanks and the other folders keep their numbers.
    if (n < 0 || n >= GetNbBank())
        return kErrMissing;
    int removal = ERR_NO;
    const int taken = store_paths::RemoveFolder(mPluginSpecific, mPluginSpecific->getSavePath(),
                                                CCPFileIO::FICHIER_STRING + std::to_string(n), removal);
    return taken != ERR_NO ? taken : removal;
}

int PresetTree::RemoveBankKeepingVisible(int n)
{
    if (n < 0 || n >= GetNbBank())
        return kErrMissing;
    int removal = ERR_NO;
    if (const int taken = store_paths::RemoveFolder(mPluginSpecific, mPluginSpecific->getSavePath(),
                                                    CCPFileIO::FICHIER_STRING + std::to_string(n), removal);
        taken != ERR_NO)
        return taken;
    // Reached once the folder has left the list on disk, even if deleting it then failed. A
    // nonzero return can therefore go with a shorter list, and DeleteBank compares the count to
    // tell the two cases apart.
    delete mBanks[static_cast<std::size_t>(n)];
    mBanks.erase(mBanks.begin() + n);
    return removal;
}

void PresetTree::RemoveBank(int n)
{
    RemoveBankKeepingVisible(n);
}

int PresetTree::DeleteBank(int n)
{
    if (const int result = BeginEdit(); result != 0)
        return result;
    if (n >= 0 && n < GetNbBank())
    {
        const int before = GetNbBank();
        const int removed = RemoveBankKeepingVisible(n);
        // An unchanged count means the rename failed and nothing moved, so the error goes back
        // without a resync.
        if (GetNbBank() == before)
            return EndEdit(removed);
        // With 4 banks, a rename that works and a removal that fails leave 3 banks and this flag
        // set. The call still returns 0, but EndEdit writes no cache file.
        mLeftBehind = removed != 0;
    }
    // Closes the gap in the numbers: after bank 1 of 4 is gone, folders 0, 2 and 3 become 0, 1 and
    // 2. An n out of range also gets here and just sorts.
    if (const int sorted = SortBanks(); sorted != 0)
        return EndEdit(Resync(sorted));
    NotifyBankList();
    return EndEdit(0);
}

int PresetTree::DeleteSubBank(int n, int j)
{
    if (n < 0 || n >= GetNbBank())
        return -1;
    CBank* bank = mBanks[static_cast<std::size_t>(n)];
    const std::string bankPath = getBankPath(n);
    if (const int result = BeginEdit(); result != 0)
        return result;
    if (bank->GetSubBankAt(j) != nullptr)
    {
        const int before = bank->GetNbSubBank();
        const int removed = bank->RemoveSubBankAt(bankPath, j);
        // Same test as in DeleteBank: the count, not the returned code, tells whether the sub-bank
        // left the list.
        if (bank->GetNbSubBank() == before)
            return EndEdit(removed);
        mLeftBehind = removed != 0;
    }
    if (const int sorted = bank->Sort(bankPath); sorted != 0)
        return EndEdit(Resync(sorted));
    RefreshBankAll();
    NotifySubBankList();
    return EndEdit(0);
}

int PresetTree::DeletePreset(int n, int j, int k)
{
    // A missing bank or sub-bank counts as nothing to delete: the result is 0 and the cache file
    // stays.
    if (n < 0 || n >= GetNbBank())
        return 0;
    CSubBank* subBank = mBanks[static_cast<std::size_t>(n)]->GetSubBankAt(j);
    if (subBank == nullptr)
        return 0;
    const std::string bankPath = getBankPath(n);
    if (const int result = BeginEdit(); result != 0)
        return result;
    if (subBank->GetPresetAt(k) != nullptr)
    {
        const int before = subBank->GetNbPresets();
        const int removed = subBank->RemovePresetAt(bankPath, j, k);
        if (subBank->GetNbPresets() == before)
            return EndEdit(removed);
        mLeftBehind = removed != 0;
    }
    if (const int sorted = subBank->Sort(bankPath, j); sorted != 0)
        return EndEdit(Resync(sorted));
    RefreshBankAll();
    NotifyPresetList();
    return EndEdit(0);
}

// ---------------------------------------------------------------------------
// Sort

bool PresetTree::CompareBanks::operator()(const CBank* a, const CBank* b) const
{
    // Factory banks before user banks, each group by name.
    if (a->IsUser() != b->IsUser())
        return !a->IsUser();
    // Compares bytes, so in ASCII Zed comes before alpha. Equal names give false both ways, as
    // sorting requires, and stable_sort then keeps their order.
    return std::strcmp(a->GetName(), b->GetName()) < 0;
}

int PresetTree::SortBanks()
{
    // The list is ordered first, because SortFiles numbers the folders by position in it. The All
    // bank is refreshed last, so that its stored positions are the new ones.
    std::stable_sort(mBanks.begin(), mBanks.end(), CompareBanks());
    const int result = SortFiles();
    RefreshBankAll();
    return result;
}

int PresetTree::Sort()
{
    if (const int result = BeginEdit(); result != 0)
        return result;
    if (const int sorted = SortBanks(); sorted != 0)
        return EndEdit(Resync(sorted));
    return EndEdit(0);
}

int PresetTree::SortFiles()
{
    // Renames in two phases so that no folder lands on a number still in use. To swap banks 0 and
    // 1, they first become bare 1 and bare 0, and then each gets its prefix back under the new
    // number.
    return store_paths::RenumberByPosition(
        mBanks, [this](int from, int to) { return RenameFileTemp(from, to); }, [this](int n) { return RenameFile(n); });
}

int PresetTree::RenameFileTemp(int from, int to)
{
    FilePtr file(CCPFileIO::GetFileIO(mPluginSpecific));
    return file->Rename(mPluginSpecific->getSavePath().c_str(), (CCPFileIO::FICHIER_STRING + std::to_string(from)).c_str(),
                        std::to_string(to).c_str());
}

int PresetTree::RenameFile(int n)
{
    FilePtr file(CCPFileIO::GetFileIO(mPluginSpecific));
    return file->Rename(mPluginSpecific->getSavePath().c_str(), std::to_string(n).c_str(),
                        (CCPFileIO::FICHIER_STRING + std::to_string(n)).c_str());
}

// ---------------------------------------------------------------------------
// Copy

int PresetTree::CopyPresetFile(int n, int j, int m, int l)
{
    CBank* from = n >= 0 && n < GetNbBank() ? mBanks[static_cast<std::size_t>(n)] : nullptr;
    CBank* to = m >= 0 && m < GetNbBank() ? mBanks[static_cast<std::size_t>(m)] : nullptr;
    CSubBank* source = from != nullptr ? from->GetSubBankAt(j) : nullptr;
    CSubBank* target = to != nullptr ? to->GetSubBankAt(l) : nullptr;
    if (source == nullptr || target == nullptr)
        return 0;
    if (const int result = BeginEdit(); result != 0)
        return result;
    FilePtr file(CCPFileIO::GetFileIO(mPluginSpecific));
    // Copies are numbered after the target's last preset: with 3 there and 2 to copy, they become
    // 3 and 4. The lists in memory do not change during the loop, so it also ends when source and
    // target are the same sub-bank.
    const int before = target->GetNbPresets();
    for (int i = 0; i < source->GetNbPresets(); ++i)
    {
        const std::string sourcePath = store_paths::PresetPath(mPluginSpecific, getBankPath(n), j, i);
        const std::string targetPath = store_paths::PresetPath(mPluginSpecific, getBankPath(m), l, before + i);
        file->CopyDir(sourcePath.c_str(), targetPath.c_str());
    }
    // From here the four pointers taken at the top are dead, so the target is looked up again by m
    // and l once the walk has rebuilt the tree.
    DestroyBanks();
    int result = BuildTreeFile(true);
    if (CBank* bank = m < GetNbBank() ? mBanks[static_cast<std::size_t>(m)] : nullptr)
    {
        if (CSubBank* subBank = bank->GetSubBankAt(l); subBank != nullptr)
        {
            const int sorted = subBank->Sort(getBankPath(m), l);
            // The walk's failure is kept in preference to the sort's, since it came first.
            if (result == 0)
                result = sorted;
        }
    }
    RefreshBankAll();
    NotifySubBankList();
    // The walk wrote its cache before the sort, in the old order. EndEdit replaces it with the
    // sorted tree, or removes it on failure.
    return EndEdit(result);
}

int PresetTree::CopySubBankFile(int n, int m)
{
    CBank* from = n >= 0 && n < GetNbBank() ? mBanks[static_cast<std::size_t>(n)] : nullptr;
    CBank* to = m >= 0 && m < GetNbBank() ? mBanks[static_cast<std::size_t>(m)] : nullptr;
    if (from == nullptr || to == nullptr)
        return 0;
    if (const int result = BeginEdit(); result != 0)
        return result;
    FilePtr file(CCPFileIO::GetFileIO(mPluginSpecific));
    // Copied sub-banks go after the existing ones: with 2 in the target and 3 in the source, the
    // new folders are numbered 2, 3 and 4.
    const int before = to->GetNbSubBank();
    for (int i = 0; i < from->GetNbSubBank(); ++i)
    {
        const std::string sourcePath = store_paths::SubBankPath(mPluginSpecific, getBankPath(n), i);
        const std::string targetPath = store_paths::SubBankPath(mPluginSpecific, getBankPath(m), before + i);
        file->CopyDir(sourcePath.c_str(), targetPath.c_str());
    }
    DestroyBanks();
    int result = BuildTreeFile(true);
    if (CBank* bank = m < GetNbBank() ? mBanks[static_cast<std::size_t>(m)] : nullptr)
    {
        // The copies stand at the end of the list, so the bank is sorted to bring them into name
        // order, and its folders are renumbered with it.
        const int sorted = bank->Sort(getBankPath(m));
        if (result == 0)
            result = sorted;
    }
    RefreshBankAll();
    NotifySubBankList();
    return EndEdit(result);
}

// ---------------------------------------------------------------------------
// Sessions

int PresetTree::CheckSessionFileLaunch()
{
    FilePtr file(CCPFileIO::GetFileIO(mPluginSpecific));
    const std::string sessionFile = mPluginSpecific->getSessionFileName();
    // When the session file is there, it is consumed and the cache file is left in place.
    // Otherwise the cache file is deleted, which makes the next construction walk the folders.
    if (file->Open(sessionFile.c_str(), "rb") == ERR_NO)
    {
        file->Close();
        file->Delete(sessionFile.c_str());
        return 0;
    }
    const std::string treeFile = mPluginSpecific->getTreeFileName();
    const int opened = file->Open(treeFile.c_str(), "rb");
    if (opened == ERR_NO || mRebuild)
    {
        file->Close();
        file->Delete(treeFile.c_str());
        // Returns 0 if the cache file was there. With mRebuild set and no cache file, the caller
        // gets the failure of the open.
        return opened;
    }
    return 0;
}

int PresetTree::CreateMSF(int i)
{
    // Folds the different write errors into -1, so callers see just 0 or -1.
    return store_paths::WriteNameFile(mPluginSpecific, mPluginSpecific->getMSF() + std::to_string(i), "", nullptr, false)
                   == ERR_NO
               ? 0
               : -1;
}

int PresetTree::IsMSFExisting(int i)
{
    return FilePtr(CCPFileIO::GetFileIO(mPluginSpecific))->FileExists((mPluginSpecific->getMSF() + std::to_string(i)).c_str());
}

int PresetTree::RemoveMSF(int i)
{
    FilePtr file(CCPFileIO::GetFileIO(mPluginSpecific));
    // The result of the deletion is ignored, so removing a file that does not exist also returns
    // 0.
    file->Delete((mPluginSpecific->getMSF() + std::to_string(i)).c_str());
    return 0;
}

int PresetTree::RemoveSessionFile(int i)
{
    FilePtr file(CCPFileIO::GetFileIO(mPluginSpecific));
    file->Delete((mPluginSpecific->getRunningFile() + std::to_string(i)).c_str());
    return 0;
}
