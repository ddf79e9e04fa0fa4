// Editing operations of the preset tree: create, rename, delete, sort and
// copy, the session files and the repair pass.
#include "QuenvarPresets/PresetTree.h"

#include "QuenvarPresets/CBank.h"
#include "QuenvarPresets/CCPFileIO.h"
#include "QuenvarPresets/CPreset.h"
#include "QuenvarPresets/PluginSpecific.h"
#include "QuenvarPresets/StorePaths.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <strings.h>

using store_paths::Join;

namespace {

using FilePtr = std::unique_ptr<CCPFileIO>;

constexpr int kErrMissing = -21;

// A requested name: empty (a default name is made) or a single token.
bool isRequestable(const char* name)
{
    return name != nullptr && (name[0] == '\0' || CCPFileIO::IsToken(name));
}

void copyName(char* target, const std::string& name)
{
    std::memcpy(target, name.c_str(), name.size() + 1);
}

// "<prefix><decimal>" with at least one digit and nothing else.
bool numberedName(const std::string& name, const char* prefix, long& number)
{
    const std::size_t length = std::strlen(prefix);
    if (name.size() <= length || name.compare(0, length, prefix) != 0 || name.size() > length + 9)
        return false;
    number = 0;
    for (std::size_t i = length; i < name.size(); ++i)
    {
        if (name[i] < '0' || name[i] > '9')
            return false;
        number = number * 10 + (name[i] - '0');
    }
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// Unique names

int PresetTree::UniqueName(const char* requested, const std::function<bool(const char*)>& taken, std::string& result) const
{
    if (!isRequestable(requested))
        return -1;
    const bool useDefault = requested[0] == '\0';
    const std::string stem = useDefault ? CCPFileIO::DEFAULT_NAME : requested;
    std::string candidate = useDefault ? stem + "0" : stem;
    for (long counter = 0; taken(candidate.c_str()); ++counter)
        candidate = stem + std::to_string(useDefault ? counter + 1 : counter);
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
    if (!isRequestable(subBankName) || !isRequestable(presetName)
        || UniqueName(bankName, [this](const char* c) { return SearchBankName(c) >= 0; }, name) != 0)
        return -1;
    BeginEdit();
    return EndEdit(CreateBank(bankName, subBankName, presetName));
}

int PresetTree::CreerRepertoireBanque(char* subBankName, char* presetName, int n)
{
    if (n < 0 || n >= GetNbBank() || !isRequestable(presetName))
        return -1;
    const CBank* bank = mBanks[static_cast<std::size_t>(n)];
    std::string name;
    if (UniqueName(subBankName, [bank](const char* c) { return bank->SearchSubBankName(c) >= 0; }, name) != 0)
        return -1;
    BeginEdit();
    return EndEdit(CreateSubBank(subBankName, presetName, n));
}

int PresetTree::CreerRepertoireInstrument(char* presetName, int n, int j)
{
    const CSubBank* subBank = n >= 0 && n < GetNbBank() ? mBanks[static_cast<std::size_t>(n)]->GetSubBankAt(j) : nullptr;
    std::string name;
    if (subBank == nullptr
        || UniqueName(presetName, [subBank](const char* c) { return subBank->SearchPresetName(c) >= 0; }, name) != 0)
        return -1;
    BeginEdit();
    return EndEdit(CreatePreset(presetName, n, j));
}

int PresetTree::CreateBank(char* bankName, char* subBankName, char* presetName)
{
    std::string name;
    if (UniqueName(bankName, [this](const char* c) { return SearchBankName(c) >= 0; }, name) != 0)
        return -1;
    auto bank = std::make_unique<CBank>(mPluginSpecific);
    bank->SetName(name.c_str());
    if (const int result = AddBank(bank.get(), true); result != 0)
        return result;
    bank.release();
    int result = SortBanks();
    const int position = SearchBankName(name.c_str());
    if (result == 0)
    {
        result = CreateSubBank(subBankName, presetName, position);
        if (result != 0)
        {
            // Take the half-made bank away again.
            RemoveBankKeepingVisible(position);
            SortBanks();
        }
    }
    if (result == 0)
        copyName(bankName, name);
    RefreshBankAll();
    NotifyBankList();
    return result;
}

int PresetTree::CreateSubBank(char* subBankName, char* presetName, int n)
{
    if (n < 0 || n >= GetNbBank())
        return -1;
    CBank* bank = mBanks[static_cast<std::size_t>(n)];
    std::string name;
    if (UniqueName(subBankName, [bank](const char* c) { return bank->SearchSubBankName(c) >= 0; }, name) != 0)
        return -1;
    const std::string bankPath = getBankPath(n);
    auto subBank = std::make_unique<CSubBank>(mPluginSpecific);
    subBank->SetName(name.c_str());
    if (const int result = bank->AddSubBank(subBank.get(), bankPath, true); result != 0)
        return result;
    subBank.release();
    int result = bank->Sort(bankPath);
    const int position = bank->SearchSubBankName(name.c_str());
    if (result == 0)
    {
        result = CreatePreset(presetName, n, position);
        if (result != 0)
        {
            bank->RemoveSubBankAt(bankPath, position);
            bank->Sort(bankPath);
        }
    }
    if (result == 0)
        copyName(subBankName, name);
    RefreshBankAll();
    NotifySubBankList();
    return result;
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
    if (const int result = subBank->AddPreset(preset.get(), bankPath, j, true); result != 0)
        return result;
    preset.release();
    const int result = subBank->Sort(bankPath, j);
    copyName(presetName, name);
    RefreshBankAll();
    NotifyPresetList();
    return result;
}

// ---------------------------------------------------------------------------
// Rename

int PresetTree::SetBankFileName(char* name, int n)
{
    if (n < 0 || n >= GetNbBank() || !CCPFileIO::IsToken(name))
        return -1;
    RemoveCacheFile();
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
    if (n < 0 || n >= GetNbBank() || !CCPFileIO::IsToken(name))
        return -1;
    BeginEdit();
    if (const int result = SetBankFileName(name, n); result != 0)
        return EndEdit(result);
    mBanks[static_cast<std::size_t>(n)]->SetName(name);
    const int result = SortBanks();
    NotifyBankList();
    return EndEdit(result);
}

int PresetTree::EcritureNomBanque(char* name, int n, int j)
{
    CBank* bank = n >= 0 && n < GetNbBank() ? mBanks[static_cast<std::size_t>(n)] : nullptr;
    CSubBank* subBank = bank != nullptr ? bank->GetSubBankAt(j) : nullptr;
    if (subBank == nullptr || !CCPFileIO::IsToken(name))
        return -1;
    BeginEdit();
    if (const int result = SetSubBankFileName(name, n, j); result != 0)
        return EndEdit(result);
    subBank->SetName(name);
    const int result = bank->Sort(getBankPath(n));
    RefreshBankAll();
    NotifySubBankList();
    return EndEdit(result);
}

int PresetTree::EcritureNomInstrument(char* name, int n, int j, int k)
{
    CBank* bank = n >= 0 && n < GetNbBank() ? mBanks[static_cast<std::size_t>(n)] : nullptr;
    CSubBank* subBank = bank != nullptr ? bank->GetSubBankAt(j) : nullptr;
    CPreset* preset = subBank != nullptr ? subBank->GetPresetAt(k) : nullptr;
    if (preset == nullptr || !CCPFileIO::IsToken(name))
        return -1;
    BeginEdit();
    if (const int result = SetPresetFileName(name, n, j, k); result != 0)
        return EndEdit(result);
    preset->SetName(name);
    const int result = subBank->Sort(getBankPath(n), j);
    RefreshBankAll();
    NotifyPresetList();
    return EndEdit(result);
}

// ---------------------------------------------------------------------------
// Delete

int PresetTree::DeleteBankFile(int n)
{
    if (n < 0 || n >= GetNbBank())
        return kErrMissing;
    CBank* bank = mBanks[static_cast<std::size_t>(n)];
    const std::string bankPath = getBankPath(n);
    for (int j = 0; j < bank->GetNbSubBank(); ++j)
    {
        if (const int result = bank->DeleteSubBankFile(bankPath, j); result != 0)
            return result;
    }
    FilePtr file(CCPFileIO::GetFileIO(mPluginSpecific));
    file->Delete(Join(mPluginSpecific, bankPath, CCPFileIO::PRESET_NAME).c_str());
    return file->Rmdir(bankPath.c_str());
}

int PresetTree::RemoveBankKeepingVisible(int n)
{
    if (n < 0 || n >= GetNbBank())
        return kErrMissing;
    const int result = DeleteBankFile(n);
    // A bank whose name file survived a failed removal is still on disk and
    // stays in the tree.
    if (result != 0 && CBank::IsBankExisting(mPluginSpecific, n) == 0)
        return result;
    delete mBanks[static_cast<std::size_t>(n)];
    mBanks.erase(mBanks.begin() + n);
    return result;
}

void PresetTree::RemoveBank(int n)
{
    RemoveBankKeepingVisible(n);
}

int PresetTree::DeleteBank(int n)
{
    BeginEdit();
    const int removed = n >= 0 && n < GetNbBank() ? RemoveBankKeepingVisible(n) : 0;
    const int sorted = SortBanks();
    NotifyBankList();
    return EndEdit(removed != 0 ? removed : sorted);
}

int PresetTree::DeleteSubBank(int n, int j)
{
    if (n < 0 || n >= GetNbBank())
        return -1;
    CBank* bank = mBanks[static_cast<std::size_t>(n)];
    const std::string bankPath = getBankPath(n);
    BeginEdit();
    const int removed = bank->GetSubBankAt(j) != nullptr ? bank->RemoveSubBankAt(bankPath, j) : 0;
    const int sorted = bank->Sort(bankPath);
    RefreshBankAll();
    NotifySubBankList();
    return EndEdit(removed != 0 ? removed : sorted);
}

int PresetTree::DeletePreset(int n, int j, int k)
{
    if (n < 0 || n >= GetNbBank())
        return 0;
    CSubBank* subBank = mBanks[static_cast<std::size_t>(n)]->GetSubBankAt(j);
    if (subBank == nullptr)
        return 0;
    const std::string bankPath = getBankPath(n);
    BeginEdit();
    const int removed = subBank->GetPresetAt(k) != nullptr ? subBank->RemovePresetAt(bankPath, j, k) : 0;
    const int sorted = subBank->Sort(bankPath, j);
    RefreshBankAll();
    NotifyPresetList();
    return EndEdit(removed != 0 ? removed : sorted);
}

// ---------------------------------------------------------------------------
// Sort

bool PresetTree::CompareBanks::operator()(const CBank* a, const CBank* b) const
{
    // Factory banks before user banks, each group by name.
    if (a->IsUser() != b->IsUser())
        return !a->IsUser();
    return std::strcmp(a->GetName(), b->GetName()) < 0;
}

int PresetTree::SortBanks()
{
    std::stable_sort(mBanks.begin(), mBanks.end(), CompareBanks());
    const int result = SortFiles();
    RefreshBankAll();
    return result;
}

int PresetTree::Sort()
{
    BeginEdit();
    return EndEdit(SortBanks());
}

int PresetTree::SortFiles()
{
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
    BeginEdit();
    FilePtr file(CCPFileIO::GetFileIO(mPluginSpecific));
    const int before = target->GetNbPresets();
    for (int i = 0; i < source->GetNbPresets(); ++i)
    {
        const std::string sourcePath = store_paths::PresetPath(mPluginSpecific, getBankPath(n), j, i);
        const std::string targetPath = store_paths::PresetPath(mPluginSpecific, getBankPath(m), l, before + i);
        file->CopyDir(sourcePath.c_str(), targetPath.c_str());
    }
    DestroyBanks();
    int result = BuildTreeFile(true);
    if (CBank* bank = m < GetNbBank() ? mBanks[static_cast<std::size_t>(m)] : nullptr)
    {
        if (CSubBank* subBank = bank->GetSubBankAt(l); subBank != nullptr)
        {
            const int sorted = subBank->Sort(getBankPath(m), l);
            if (result == 0)
                result = sorted;
        }
    }
    RefreshBankAll();
    NotifySubBankList();
    return EndEdit(result);
}

int PresetTree::CopySubBankFile(int n, int m)
{
    CBank* from = n >= 0 && n < GetNbBank() ? mBanks[static_cast<std::size_t>(n)] : nullptr;
    CBank* to = m >= 0 && m < GetNbBank() ? mBanks[static_cast<std::size_t>(m)] : nullptr;
    if (from == nullptr || to == nullptr)
        return 0;
    BeginEdit();
    FilePtr file(CCPFileIO::GetFileIO(mPluginSpecific));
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
        return opened;
    }
    return 0;
}

int PresetTree::CreateMSF(int i)
{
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
    file->Delete((mPluginSpecific->getMSF() + std::to_string(i)).c_str());
    return 0;
}

int PresetTree::RemoveSessionFile(int i)
{
    FilePtr file(CCPFileIO::GetFileIO(mPluginSpecific));
    file->Delete((mPluginSpecific->getRunningFile() + std::to_string(i)).c_str());
    return 0;
}

// ---------------------------------------------------------------------------
// Repair pass

std::vector<std::string> PresetTree::ListNames(const std::string& folder, bool folders, int& result)
{
    FilePtr file(CCPFileIO::GetFileIO(mPluginSpecific));
    const int count = folders ? file->GetNbDir(folder.c_str()) : file->GetNbFiles(folder.c_str());
    std::vector<std::string> names;
    result = count < 0 ? count : 0;
    if (count <= 0)
        return names;
    // The tree's slots serve small folders; larger ones get slots of their own.
    std::vector<char> storage;
    std::vector<char*> extra;
    char** slots = mFileList;
    if (count > kFileListSlots)
    {
        storage.assign(static_cast<std::size_t>(count) * kFileListSlotSize, '\0');
        extra.resize(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            extra[static_cast<std::size_t>(i)] = storage.data() + static_cast<std::size_t>(i) * kFileListSlotSize;
        slots = extra.data();
    }
    const int listed = folders ? file->GetDirList(folder.c_str(), count, slots) : file->GetFileList(folder.c_str(), count, slots);
    if (listed < 0)
    {
        result = listed;
        return names;
    }
    for (int i = 0; i < listed; ++i)
        names.emplace_back(slots[i]);
    return names;
}

int PresetTree::RepairLevel(const std::string& folder, const char* keptFile, const char* defaultContent, const char* prefix,
                            int& count)
{
    count = 0;
    FilePtr file(CCPFileIO::GetFileIO(mPluginSpecific));
    int result = 0;
    bool kept = false;
    for (const std::string& name : ListNames(folder, false, result))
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
    if (result != 0)
        return result;
    if (!kept)
    {
        store_paths::WriteNameFile(mPluginSpecific, Join(mPluginSpecific, folder, keptFile), defaultContent, nullptr, false, "wb");
        mRebuild = true;
    }

    std::vector<std::string> folders = ListNames(folder, true, result);
    if (result != 0)
        return result;
    if (folders.empty())
    {
        file->Mkdir(folder.c_str(), (std::string(prefix) + "0").c_str());
        mRebuild = true;
        folders.push_back(std::string(prefix) + "0");
    }
    std::vector<std::pair<long, std::string>> numbered;
    for (const std::string& name : folders)
    {
        long number = 0;
        if (numberedName(name, prefix, number))
        {
            numbered.emplace_back(number, name);
        }
        else
        {
            file->Rmdir(Join(mPluginSpecific, folder, name).c_str());
            mRebuild = true;
        }
    }
    std::stable_sort(numbered.begin(), numbered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<char> marks(numbered.size(), 0);
    for (std::size_t rank = 0; rank < numbered.size(); ++rank)
    {
        if (numbered[rank].second != prefix + std::to_string(rank))
        {
            marks[rank] = 1;
            file->Rename(folder.c_str(), numbered[rank].second.c_str(), std::to_string(rank).c_str());
            mRebuild = true;
        }
    }
    for (std::size_t rank = 0; rank < numbered.size(); ++rank)
    {
        if (marks[rank] != 0)
            file->Rename(folder.c_str(), std::to_string(rank).c_str(), (prefix + std::to_string(rank)).c_str());
    }
    count = static_cast<int>(numbered.size());
    return 0;
}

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

int PresetTree::CheckPresetDir(int n, int j, int k)
{
    const std::string folder = store_paths::PresetPath(mPluginSpecific, getBankPath(n), j, k);
    FilePtr file(CCPFileIO::GetFileIO(mPluginSpecific));
    int result = 0;
    for (const std::string& name : ListNames(folder, true, result))
    {
        file->Rmdir(Join(mPluginSpecific, folder, name).c_str());
        mRebuild = true;
    }
    bool hasName = false;
    bool hasParameters = false;
    for (const std::string& name : ListNames(folder, false, result))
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
