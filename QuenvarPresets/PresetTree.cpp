/*
 * Builds the list of banks, sub-banks and presets either by reading the tagged records of the
 * cache file or by walking the numbered folders while writing those records again. Both ways go
 * down bank, sub-bank, preset and share one CChunk and one text buffer, so a name must be used
 * before the next one is read. The All bank is then filled from the real banks and has to be
 * refilled when their presets move. Edits run between BeginEdit and EndEdit, and Resync rebuilds
 * the tree from disk when a step fails.
 */
#include "QuenvarPresets/PresetTree.h"

#include "QuenvarPresets/CBank.h"
#include "QuenvarPresets/CCPFileIO.h"
#include "QuenvarPresets/CChunk.h"
#include "QuenvarPresets/CPreset.h"
#include "QuenvarPresets/PluginSpecific.h"
#include "QuenvarPresets/StorePaths.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

using store_paths::Join;

namespace {

using FilePtr = std::unique_ptr<CCPFileIO>;

// One byte beyond the largest payload, so that a text filling a whole record still fits with its
// terminating zero.
constexpr int kBufferSize = CChunk::kMaxPayload + 1;
// A cache file whose tags or shape do not match the store.
constexpr int kErrForeignCache = -4;
constexpr int kErrCount = -5;

// TYPE records store these words without a terminator: the lengths 7 and 4 passed to WriteRecord
// must follow any change of the text.
const char kFactory[] = "FACTORY";
const char kUser[] = "USER";

} // namespace

// Keeps identity without owning it: the destructor does not delete it, so it must outlive the
// tree.
PresetTree::PresetTree(PluginSpecific* identity)
    : mBankAll(nullptr),
      mVersion{'0', '0', '0', '0'},
      mBuffer(new char[kBufferSize]()),
      mFileList(new char*[kFileListSlots]),
      mChunk(new CChunk()),
      mPluginSpecific(identity)
{
    for (int i = 0; i < kFileListSlots; ++i)
        mFileList[i] = new char[kFileListSlotSize]();
    mBankAll = new CBank(identity);

    if (BuildTreeCache() != 0)
    {
        // A cache that fails part way has already added banks. If it breaks in bank 2, banks 0 and
        // 1 are in mBanks, and the walk would append its own bank 0 at index 2. With mRebuild set,
        // the second call skips the cache file and goes to the folders.
        DestroyBanks();
        mRebuild = true;
        BuildTreeCache();
    }
    FillBankAll();
}

PresetTree::~PresetTree()
{
    mListeners.clear();
    DestroyBanks();
    delete mChunk;
    delete[] mBuffer;
    for (int i = 0; i < kFileListSlots; ++i)
        delete[] mFileList[i];
    delete[] mFileList;
    mBankAll->RemoveAllSubBank();
    delete mBankAll;
}

// The All bank is filled with preset pointers taken from the real banks, so it is emptied while
// those presets still exist.
void PresetTree::DestroyBanks()
{
    if (mBankAll != nullptr)
        mBankAll->RemoveAllSubBank();
    for (CBank* bank : mBanks)
        delete bank;
    mBanks.clear();
}

void PresetTree::ClearAll()
{
    mBanks.clear();
    mListeners.clear();
}

// ---------------------------------------------------------------------------
// Records

int PresetTree::ReadRecord(const char* tag)
{
    // A failed read keeps its own code, while a record that was read under another tag gives
    // kErrForeignCache. Either is nonzero, which is enough for the constructor to give up the
    // cache.
    if (const int result = mChunk->Read(tag); result != 0)
        return result;
    return mChunk->IsIdCorrect() ? 0 : kErrForeignCache;
}

// Leaves count untouched on failure. Zero is refused as well, so a cache that records an empty
// bank or sub-bank is not loaded and the constructor walks the folders instead.
int PresetTree::ReadCount(const char* tag, int& count)
{
    if (const int result = ReadRecord(tag); result != 0)
        return result;
    int value = 0;
    if (!mChunk->GetCount(&value) || value <= 0)
        return kErrCount;
    count = value;
    return 0;
}

// ---------------------------------------------------------------------------
// Loading from the cache file

int PresetTree::BuildTreeCache()
{
    FilePtr file(CCPFileIO::GetFileIO(mPluginSpecific));
    const int opened = file->Open(mPluginSpecific->getTreeFileName().c_str(), "rb");
    if (opened != ERR_NO || mRebuild)
    {
        // The reading file object goes first, because BuildTreeFile opens the same path for
        // writing.
        file->Close();
        file.reset();
        return BuildTreeFile(true);
    }
    const int result = BuildTreeCache(file.get());
    file->Close();
    return result;
}

// Records come in a fixed order that BuildTreeFile and WriteCacheFromTree also follow, so the
// three must change together. One bank with one sub-bank of two presets reads: first chunk, NBBK
// 1, BANK, TYPE, NBSB 1, SBNK, NBPR 2, PRST, PRST.
int PresetTree::BuildTreeCache(CCPFileIO* file)
{
    if (const int result = mChunk->SetFile(file); result != 0)
        return result;
    if (const int result = ReadRecord(mPluginSpecific->getFirstChunkName().c_str()); result != 0)
        return result;
    // mVersion has room for exactly four characters and no terminator, so a record of another size
    // is refused before the copy.
    if (mChunk->GetSize() != 4)
        return kErrForeignCache;
    std::memcpy(mVersion, mChunk->GetData(), 4);
    int count = 0;
    if (const int result = ReadCount("NBBK", count); result != 0)
        return result;
    for (int i = 0; i < count; ++i)
    {
        if (const int result = BuildBankCache(i); result != 0)
            return result;
    }
    // Nothing follows the last record, and the cache lists every bank on disk.
    if (file->IsEof() != ERR_EOF || CBank::GetNbBank(mPluginSpecific) != count)
        return kErrForeignCache;
    return 0;
}

// The bank number is not needed, since records arrive in order and AddBank numbers by appending.
// The unique_ptr holds the bank until its last sub-bank is read, so a failure half way frees it
// and lists nothing of it.
int PresetTree::BuildBankCache(int)
{
    auto bank = std::make_unique<CBank>(mPluginSpecific);
    if (const int result = ReadRecord("BANK"); result != 0)
        return result;
    mChunk->GetStringValue(mBuffer);
    bank->SetName(mBuffer);
    if (const int result = ReadRecord("TYPE"); result != 0)
        return result;
    mChunk->GetStringValue(mBuffer);
    if (std::strcmp(mBuffer, kFactory) == 0)
        bank->SetUser(false);
    int count = 0;
    if (const int result = ReadCount("NBSB", count); result != 0)
        return result;
    for (int j = 0; j < count; ++j)
    {
        if (const int result = BuildSubBankCache(bank.get()); result != 0)
            return result;
    }
    AddBank(bank.release(), false);
    return 0;
}

int PresetTree::BuildSubBankCache(CBank* bank)
{
    auto subBank = std::make_unique<CSubBank>(mPluginSpecific);
    if (const int result = ReadRecord("SBNK"); result != 0)
        return result;
    mChunk->GetStringValue(mBuffer);
    subBank->SetName(mBuffer);
    int count = 0;
    if (const int result = ReadCount("NBPR", count); result != 0)
        return result;
    for (int k = 0; k < count; ++k)
    {
        if (const int result = BuildPresetCache(subBank.get()); result != 0)
            return result;
    }
    bank->AddSubBank(subBank.release(), "", false);
    return 0;
}

int PresetTree::BuildPresetCache(CSubBank* subBank)
{
    auto preset = std::make_unique<CPreset>(false);
    if (const int result = ReadRecord("PRST"); result != 0)
        return result;
    mChunk->GetStringValue(mBuffer);
    preset->SetName(mBuffer);
    subBank->AddPreset(preset.release(), "", subBank->GetIndex(), false);
    return 0;
}

// ---------------------------------------------------------------------------
// Walking the folders

int PresetTree::BuildTreeFile(bool create)
{
    // Must come before the counting: the walk visits numbers 0 to count - 1 and expects a readable
    // name file at each.
    RecoverFolders();
    FilePtr file(CCPFileIO::GetFileIO(mPluginSpecific));
    file->Open(mPluginSpecific->getTreeFileName().c_str(), "wb");
    const int result = BuildTreeFile(file.get(), create);
    file->Close();
    return result;
}

// Writes the cache and, with create, builds the tree in the same pass. Counts go out before their
// items, so they are taken from the folders first. mVersion is written as it stands: 0000, or the
// value of a cache read earlier, even one rejected after its first record.
int PresetTree::BuildTreeFile(CCPFileIO* file, bool create)
{
    mChunk->SetFile(file);
    mChunk->WriteRecord(mPluginSpecific->getFirstChunkName().c_str(), mVersion, 4);
    const int count = CBank::GetNbBank(mPluginSpecific);
    mChunk->WriteCountRecord("NBBK", count);
    for (int i = 0; i < count; ++i)
    {
        if (const int result = BuildBankCacheFile(i, create); result != 0)
            return result;
    }
    return 0;
}

// Without create, bank stays null, and that null passes down so that the sub-bank and preset
// levels also write records without making objects.
int PresetTree::BuildBankCacheFile(int i, bool create)
{
    std::unique_ptr<CBank> bank(create ? new CBank(mPluginSpecific) : nullptr);
    const std::string bankPath = getBankPath(i);
    char second[CCPFileIO::kMaxToken + 1];
    if (const int result = store_paths::ReadNameTokens(mPluginSpecific, Join(mPluginSpecific, bankPath, CCPFileIO::PRESET_NAME),
                                                       mBuffer, second);
        result != ERR_NO)
        return result;
    // mBuffer is filled again by the sub-banks below, so the record and the bank's name are both
    // taken from it now.
    mChunk->WriteTextRecord("BANK", mBuffer);
    if (bank)
        bank->SetName(mBuffer);
    // The second word of the name file decides the type: "Lead FACTORY" gives the factory bank
    // Lead, and any other second word gives a user bank.
    if (std::strcmp(second, kFactory) == 0)
    {
        mChunk->WriteRecord("TYPE", kFactory, 7);
        if (bank)
            bank->SetUser(false);
    }
    else
    {
        mChunk->WriteRecord("TYPE", kUser, 4);
    }
    const int count = CBank::GetNbSubBankFile(mPluginSpecific, bankPath);
    mChunk->WriteCountRecord("NBSB", count);
    for (int j = 0; j < count; ++j)
    {
        if (const int result = BuildSubBankCacheFile(bank.get(), i, j); result != 0)
            return result;
    }
    if (bank)
        AddBank(bank.release(), false);
    return 0;
}

int PresetTree::BuildSubBankCacheFile(CBank* bank, int i, int j)
{
    std::unique_ptr<CSubBank> subBank(bank != nullptr ? new CSubBank(mPluginSpecific) : nullptr);
    const std::string bankPath = getBankPath(i);
    const std::string subBankPath = store_paths::SubBankPath(mPluginSpecific, bankPath, j);
    if (const int result = store_paths::ReadNameTokens(mPluginSpecific, Join(mPluginSpecific, subBankPath, CCPFileIO::BANQUE_NAME),
                                                       mBuffer, nullptr);
        result != ERR_NO)
        return result;
    mChunk->WriteTextRecord("SBNK", mBuffer);
    if (subBank)
        subBank->SetName(mBuffer);
    const int count = CBank::GetNbPrstFile(mPluginSpecific, bankPath, j);
    mChunk->WriteCountRecord("NBPR", count);
    for (int k = 0; k < count; ++k)
    {
        if (const int result = BuildPresetCacheFile(i, subBank.get(), j, k); result != 0)
            return result;
    }
    if (subBank)
        bank->AddSubBank(subBank.release(), bankPath, false);
    return 0;
}

int PresetTree::BuildPresetCacheFile(int i, CSubBank* subBank, int j, int k)
{
    std::unique_ptr<CPreset> preset(subBank != nullptr ? new CPreset(false) : nullptr);
    const std::string bankPath = getBankPath(i);
    const std::string presetPath = store_paths::PresetPath(mPluginSpecific, bankPath, j, k);
    if (const int result = store_paths::ReadNameTokens(mPluginSpecific, Join(mPluginSpecific, presetPath, CCPFileIO::INSTRUMENT_NAME),
                                                       mBuffer, nullptr);
        result != ERR_NO)
        return result;
    mChunk->WriteTextRecord("PRST", mBuffer);
    if (preset)
    {
        preset->SetName(mBuffer);
        subBank->AddPreset(preset.release(), bankPath, j, false);
    }
    return 0;
}

// The first failure sticks in result and turns the later put calls into no-ops, so the loops need
// no checks of their own. The All bank is not written, because mBanks holds the real banks alone.
int PresetTree::WriteCacheFromTree()
{
    FilePtr file(CCPFileIO::GetFileIO(mPluginSpecific));
    const std::string treeFile = mPluginSpecific->getTreeFileName();
    if (const int result = file->Open(treeFile.c_str(), "wb"); result != ERR_NO)
        return result;
    int result = mChunk->SetFile(file.get());
    const auto put = [&](const char* tag, const char* text, int length) {
        if (result == 0)
            result = mChunk->WriteRecord(tag, text, length);
    };
    const auto putName = [&](const char* tag, const char* name) { put(tag, name, static_cast<int>(std::strlen(name))); };
    const auto putCount = [&](const char* tag, int count) {
        if (result == 0)
            result = mChunk->WriteCountRecord(tag, count);
    };
    put(mPluginSpecific->getFirstChunkName().c_str(), mVersion, 4);
    putCount("NBBK", GetNbBank());
    for (const CBank* bank : mBanks)
    {
        putName("BANK", bank->GetName());
        if (bank->IsUser())
            put("TYPE", kUser, 4);
        else
            put("TYPE", kFactory, 7);
        putCount("NBSB", bank->GetNbSubBank());
        for (int j = 0; j < bank->GetNbSubBank(); ++j)
        {
            const CSubBank* subBank = bank->GetSubBankAt(j);
            putName("SBNK", subBank->GetName());
            putCount("NBPR", subBank->GetNbPresets());
            for (int k = 0; k < subBank->GetNbPresets(); ++k)
                putName("PRST", subBank->GetPresetAt(k)->GetName());
        }
    }
    // Closing counts as part of the writing. If either fails, the file is deleted, so the next
    // construction walks the folders instead of meeting half a cache.
    const int closed = file->Close();
    if (result == 0)
        result = closed;
    if (result != 0)
        file->Delete(treeFile.c_str());
    return result;
}

// A cache file that is already gone counts as success, as after an earlier edit that left none.
int PresetTree::RemoveCacheFile()
{
    FilePtr file(CCPFileIO::GetFileIO(mPluginSpecific));
    const int result = file->Delete(mPluginSpecific->getTreeFileName().c_str());
    return result == ERR_NOT_FOUND ? ERR_NO : result;
}

int PresetTree::BeginEdit()
{
    mLeftBehind = false;
    return RemoveCacheFile();
}

// Returns the edit's own result even if writing the cache fails, since a missing cache costs just
// a walk. The removal matters after a failure too: the walk inside Resync has written a new cache
// file by then.
int PresetTree::EndEdit(int result)
{
    if (result == 0 && !mLeftBehind)
        WriteCacheFromTree();
    else
        RemoveCacheFile();
    return result;
}

// Bank pointers obtained before this call are dangling after it, so callers must look banks up
// again by position.
void PresetTree::ReloadFromFolders()
{
    DestroyBanks();
    BuildTreeFile(true);
    RefreshBankAll();
}

int PresetTree::Resync(int result)
{
    ReloadFromFolders();
    NotifyBankList();
    NotifySubBankList();
    NotifyPresetList();
    return result;
}

// ---------------------------------------------------------------------------
// Banks

int PresetTree::AddBank(CBank* bank, bool create)
{
    // On success the tree owns the bank and deletes it in DestroyBanks; on a failed creation it
    // still belongs to the caller. With 3 banks listed, the new one gets index 3 and a folder
    // numbered 3.
    if (bank == nullptr)
        return -1;
    const int n = GetNbBank();
    if (create)
    {
        RemoveCacheFile();
        if (const int result = CreateBankFile(bank->GetName(), n); result != 0)
            return result;
    }
    bank->SetIndex(n);
    mBanks.push_back(bank);
    return 0;
}

int PresetTree::CreateBankFile(const char* name, int n)
{
    return MakeBankFolder(name, n, nullptr, nullptr, nullptr);
}

// The name is checked before anything touches the disk, and the name file is written after the
// contents, because it is what makes the folder count as a bank. The null suffix leaves out the
// FACTORY word, so a later walk reads a user bank. A null bank makes a folder with no sub-bank.
int PresetTree::MakeBankFolder(const char* name, int n, CBank* bank, const char* subBankName, const char* presetName)
{
    if (!CCPFileIO::IsToken(name))
        return -1;
    if (const int result = store_paths::EnsureSaveFolder(mPluginSpecific); result != ERR_NO)
        return result;
    if (const int result = store_paths::CreateFreshFolder(mPluginSpecific, mPluginSpecific->getSavePath(),
                                                          CCPFileIO::FICHIER_STRING + std::to_string(n), CCPFileIO::PRESET_NAME);
        result != ERR_NO)
        return result;
    const std::string bankPath = getBankPath(n);
    int result = bank != nullptr ? bank->CreateSubBankFile(subBankName, bankPath, 0, presetName) : ERR_NO;
    if (result == ERR_NO)
        result = store_paths::WriteNameFile(mPluginSpecific, Join(mPluginSpecific, bankPath, CCPFileIO::PRESET_NAME), name,
                                            nullptr, false);
    if (result != ERR_NO)
        store_paths::RemoveItem(mPluginSpecific, bankPath);
    return result;
}

std::string PresetTree::getBankPath(int n) const
{
    return store_paths::BankPath(mPluginSpecific, n);
}

// With 3 real banks, positions 0 to 2 give those, 3 gives the All bank and 4 gives null.
CBank* PresetTree::GetBankAt(int n) const
{
    if (n >= 0 && n < GetNbBank())
        return mBanks[static_cast<std::size_t>(n)];
    if (n == GetNbBank())
        return mBankAll;
    return nullptr;
}

int PresetTree::IsBankWritable(int n) const
{
    if (n < 0 || n >= GetNbBank())
        return 0;
    return mBanks[static_cast<std::size_t>(n)]->IsUser() ? 1 : 0;
}

// Returns a printable text for any n, so callers need no null check. The All position is answered
// before the lookup, whatever name mBankAll itself carries.
const char* PresetTree::GetBankName(int n) const
{
    if (n == GetNbBank())
        return "All";
    const CBank* bank = GetBankAt(n);
    return bank != nullptr ? bank->GetName() : "Error";
}

const char* PresetTree::GetSubBankName(int n, int j) const
{
    const CBank* bank = GetBankAt(n);
    const CSubBank* subBank = bank != nullptr ? bank->GetSubBankAt(j) : nullptr;
    return subBank != nullptr ? subBank->GetName() : "Error";
}

const char* PresetTree::GetPresetName(int n, int j, int k) const
{
    const CBank* bank = GetBankAt(n);
    const CSubBank* subBank = bank != nullptr ? bank->GetSubBankAt(j) : nullptr;
    const CPreset* preset = subBank != nullptr ? subBank->GetPresetAt(k) : nullptr;
    return preset != nullptr ? preset->GetName() : "Error";
}

int PresetTree::GetNbSubBank(long n) const
{
    // Checked before narrowing: where long has 64 bits, 4294967296 would become 0 and report the
    // first bank's count.
    if (n < 0 || n > INT_MAX)
        return 0;
    const CBank* bank = GetBankAt(static_cast<int>(n));
    return bank != nullptr ? bank->GetNbSubBank() : 0;
}

int PresetTree::GetNbPresets(long n, long j) const
{
    // A j outside int becomes -1 rather than a narrowed number that could match a real sub-bank.
    // An unknown sub-bank then gives 0 in the All bank but -1 in a real one.
    if (j < INT_MIN || j > INT_MAX)
        j = -1;
    if (n == GetNbBank())
    {
        const CSubBank* subBank = mBankAll->GetSubBankAt(static_cast<int>(j));
        return subBank != nullptr ? subBank->GetNbPresets() : 0;
    }
    if (n < 0 || n >= GetNbBank())
        return -1;
    const CSubBank* subBank = mBanks[static_cast<std::size_t>(n)]->GetSubBankAt(static_cast<int>(j));
    return subBank != nullptr ? subBank->GetNbPresets() : -1;
}

int PresetTree::SearchBankName(const char* name) const
{
    if (name == nullptr)
        return -1;
    for (std::size_t n = 0; n < mBanks.size(); ++n)
    {
        if (std::strcmp(mBanks[n]->GetName(), name) == 0)
            return static_cast<int>(n);
    }
    return -1;
}

// ---------------------------------------------------------------------------
// All bank

int PresetTree::FillBankAll()
{
    // Adds to what the All bank already holds, so a second fill needs the emptying that
    // RefreshBankAll does first.
    for (int n = 0; n < GetNbBank(); ++n)
    {
        if (const int result = FillSubBankAll(n); result != 0)
            return result;
    }
    return 0;
}

// Merges sub-banks by exact name. If bank 0 has Pads with 2 presets and bank 1 has Pads with 1 and
// Bass with 4, the All bank gets Pads with 3 and Bass with 4.
int PresetTree::FillSubBankAll(int n)
{
    if (n < 0 || n >= GetNbBank())
        return -1;
    CBank* bank = mBanks[static_cast<std::size_t>(n)];
    for (int j = 0; j < bank->GetNbSubBank(); ++j)
    {
        CSubBank* subBank = bank->GetSubBankAt(j);
        if (subBank == nullptr)
            return -1;
        int position = mBankAll->SearchSubBankName(subBank->GetName());
        if (position < 0)
        {
            auto* merged = new CSubBank(mPluginSpecific);
            merged->SetName(subBank->GetName());
            mBankAll->AddSubBank(merged, "", false);
            // Relies on AddSubBank placing the new sub-bank at the end.
            position = mBankAll->GetNbSubBank() - 1;
        }
        FillPresetBankAll(n, j, subBank, mBankAll->GetSubBankAt(position));
    }
    return 0;
}

int PresetTree::FillPresetBankAll(int n, int j, CSubBank* from, CSubBank* to)
{
    for (int k = 0; k < from->GetNbPresets(); ++k)
    {
        CPreset* preset = from->GetPresetAt(k);
        // Records the real position, so that an entry of the All bank leads back to its folder.
        // Sorting or deleting makes it stale, hence the refresh after edits.
        preset->SetLocation(n, j, k);
        to->AddPresetAll(preset, "", j);
    }
    return 0;
}

int PresetTree::RefreshBankAll()
{
    mBankAll->RemoveAllSubBank();
    return FillBankAll();
}

// ---------------------------------------------------------------------------
// Listeners

void PresetTree::RemovePresetTreeListener(PresetTreeListener* listener)
{
    // Removes one entry: a listener added twice still gets calls after one removal. An unknown
    // listener is ignored.
    const auto found = std::find(mListeners.begin(), mListeners.end(), listener);
    if (found != mListeners.end())
        mListeners.erase(found);
}

void PresetTree::NotifyBankList()
{
    // Runs over the live list, so a listener must not add or remove listeners from inside its
    // callback.
    for (PresetTreeListener* listener : mListeners)
        listener->BankListChanged();
}

void PresetTree::NotifySubBankList()
{
    for (PresetTreeListener* listener : mListeners)
        listener->SubBankListChanged();
}

void PresetTree::NotifyPresetList()
{
    for (PresetTreeListener* listener : mListeners)
        listener->PresetListChanged();
}

// ---------------------------------------------------------------------------
// Preset files

CCPFileIO* PresetTree::OpenPresetFile(long n, long j, long k, const std::string& name, const char* mode, bool write)
{
    if (n < 0 || n > INT_MAX || j < 0 || j > INT_MAX || k < 0 || k > INT_MAX)
        return nullptr;
    const std::string presetPath = store_paths::PresetPath(mPluginSpecific, getBankPath(static_cast<int>(n)),
                                                           static_cast<int>(j), static_cast<int>(k));
    FilePtr file(CCPFileIO::GetFileIO(mPluginSpecific));
    if (write)
    {
        // Only into the folder of a preset that the tree lists, and so does a
        // later load: a write there is never lost from sight.
        const CBank* bank = n < GetNbBank() ? mBanks[static_cast<std::size_t>(n)] : nullptr;
        // The All position has no folder of its own and yields a null bank here, so writing
        // through it is refused.
        const CSubBank* subBank = bank != nullptr ? bank->GetSubBankAt(static_cast<int>(j)) : nullptr;
        if (subBank == nullptr || subBank->GetPresetAt(static_cast<int>(k)) == nullptr
            || file->FileExists(Join(mPluginSpecific, presetPath, CCPFileIO::INSTRUMENT_NAME).c_str()) == 0)
            return nullptr;
        // A write cut short leaves a temporary file, which the next load
        // removes when it walks the folders for want of a cache file.
        RemoveCacheFile();
    }
    if (file->Open(Join(mPluginSpecific, presetPath, name).c_str(), mode) != ERR_NO)
    {
        file->Close();
        return nullptr;
    }
    // Ownership passes to the caller here; on the earlier returns the unique_ptr deletes the file
    // object.
    return file.release();
}

CCPFileIO* PresetTree::OuvrirFichierMultiPatchLecture(long n, long j, long k)
{
    return OpenPresetFile(n, j, k, CCPFileIO::PARAMETERS_NAME, "rt", false);
}

CCPFileIO* PresetTree::OuvrirFichierMultiPatchEcriture(long n, long j, long k)
{
    return OpenPresetFile(n, j, k, CCPFileIO::PARAMETERS_NAME, "wb", true);
}

CCPFileIO* PresetTree::OuvrirFichierSinglePatchLecture(long n, long j, long k, long m)
{
    return OpenPresetFile(n, j, k, CCPFileIO::SINGLE_NAME + std::to_string(m), "rb", false);
}

CCPFileIO* PresetTree::OuvrirFichierSinglePatchEcriture(long n, long j, long k, long m)
{
    return OpenPresetFile(n, j, k, CCPFileIO::SINGLE_NAME + std::to_string(m), "wb", true);
}
