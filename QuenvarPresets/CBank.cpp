/*
 * Keeps a bank as a tree in memory, sub-banks holding presets holding parameter pairs, and mirrors
 * it in numbered folders on disk. A folder counts as a bank, sub-bank or preset when its name file
 * opens, so the code that adds one entry writes that file last. Adding and removing change the
 * disk before the lists, and a position in a list is meant to match the folder's number. Loading
 * reads the name file, then the parameters; saving a whole bank builds it under a temporary name
 * and renames it at the end. Paths and folder renumbering go through store_paths, file access
 * through CCPFileIO.
 */
#include "QuenvarPresets/CBank.h"

#include "QuenvarPresets/CCPFileIO.h"
#include "QuenvarPresets/CChunk.h"
#include "QuenvarPresets/CPreset.h"
#include "QuenvarPresets/PluginSpecific.h"
#include "QuenvarPresets/StorePaths.h"

#include <algorithm>
#include <cstring>
#include <memory>

using store_paths::Join;

namespace {

using FilePtr = std::unique_ptr<CCPFileIO>;

std::string numbered(const char* prefix, int n)
{
    return prefix + std::to_string(n);
}

// 0 when path opens for reading, else -1.
int existing(PluginSpecific* identity, const std::string& path)
{
    // The temporary pointer lives until the end of the full expression, so the file object is
    // still there during the call. The result is turned round, 0 for present, which is why the
    // counting loops below test for == 0.
    return FilePtr(CCPFileIO::GetFileIO(identity))->FileExists(path.c_str()) != 0 ? 0 : -1;
}

// Writes one whole file through io: open, write the text, close.
int writeWholeFile(CCPFileIO* io, const std::string& path, const std::string& text)
{
    if (io->Open(path.c_str(), "w") != ERR_NO)
        return -1;
    // Empty text counts as written without calling Write, so an empty file is a success once it
    // opens and closes.
    const int written = text.empty() ? ERR_NO : io->Write(text.data(), 1, static_cast<int>(text.size()));
    // Close runs even after a failed write, and its own failure counts too, since buffered data
    // may only reach the disk there.
    const int closed = io->Close();
    return written == ERR_NO && closed == ERR_NO ? 0 : -1;
}

// Makes the folder I<k> of sub-bank j with an empty parameter file and the
// name file, written last: the preset is listed once its folder is complete.
// A failure removes the folder again.
int createPresetFolder(PluginSpecific* identity, const char* name, const std::string& bankPath, int j, int k)
{
    // The name is checked before the disk is touched, so a refused name leaves no folder to clean
    // up.
    if (!CCPFileIO::IsToken(name))
        return -1;
    const std::string subBankPath = store_paths::SubBankPath(identity, bankPath, j);
    if (const int result = store_paths::CreateFreshFolder(identity, subBankPath, numbered(CCPFileIO::INSTRUMENT_STRING, k),
                                                          CCPFileIO::INSTRUMENT_NAME);
        result != ERR_NO)
        return result;
    const std::string presetPath = store_paths::PresetPath(identity, bankPath, j, k);
    int result = store_paths::WriteNameFile(identity, Join(identity, presetPath, CCPFileIO::PARAMETERS_NAME), "", nullptr, false);
    if (result == ERR_NO)
        result = store_paths::WriteNameFile(identity, Join(identity, presetPath, CCPFileIO::INSTRUMENT_NAME), name, nullptr, false);
    // The clean-up's own result is dropped, so the caller gets the error that caused it.
    if (result != ERR_NO)
        store_paths::RemoveItem(identity, presetPath);
    return result;
}

// Reads to the end of the current line, however long it is.
int skipLine(CCPFileIO* file)
{
    constexpr int kChunk = 256;
    // One character more than a read asks for, to leave room for the terminator.
    char line[kChunk + 1];
    for (;;)
    {
        const int result = file->Gets(kChunk, line);
        if (result != ERR_NO)
            return result;
        // A string that fills the whole chunk means the line may go on, so the loop reads again; a
        // shorter one has met its end.
        if (std::strlen(line) < static_cast<std::size_t>(kChunk))
            return ERR_NO;
    }
}

} // namespace

// ---------------------------------------------------------------------------
// CSubBank

CSubBank::CSubBank(PluginSpecific* identity) : mPluginSpecific(identity)
{
    std::strcpy(mName, "SubBank?");
}

// Deep copy: every preset is cloned, so the two sub-banks can be destroyed independently. Each
// clone takes its place in the new list as index, whatever index the source preset carried.
CSubBank::CSubBank(const CSubBank& other) : mIndex(other.mIndex), mPluginSpecific(other.mPluginSpecific)
{
    std::memcpy(mName, other.mName, kNameSize);
    mPresets.reserve(other.mPresets.size());
    for (const CPreset* preset : other.mPresets)
    {
        auto* copy = new CPreset(*preset);
        copy->SetIndex(static_cast<int>(mPresets.size()));
        mPresets.push_back(copy);
    }
}

// The sub-bank owns the presets in its list, so a pointer handed to AddPreset must not be deleted
// elsewhere while it is listed.
CSubBank::~CSubBank()
{
    for (CPreset* preset : mPresets)
        delete preset;
}

// A refused name leaves the current one in place. The copy has no bound of its own and relies on
// IsToken for the length.
int CSubBank::SetName(const char* name)
{
    if (!CCPFileIO::IsToken(name))
        return -1;
    std::strcpy(mName, name);
    return 0;
}

CPreset* CSubBank::GetPresetAt(int k) const
{
    if (k < 0 || k >= GetNbPresets())
        return nullptr;
    return mPresets[static_cast<std::size_t>(k)];
}

// Exact, case-sensitive comparison; with duplicate names the first position wins.
int CSubBank::SearchPresetName(const char* name) const
{
    if (name == nullptr)
        return -1;
    for (std::size_t k = 0; k < mPresets.size(); ++k)
    {
        if (std::strcmp(mPresets[k]->GetName(), name) == 0)
            return static_cast<int>(k);
    }
    return -1;
}

// Appends p and, with create, makes its folder first. On failure the list is unchanged and p still
// belongs to the caller, as CopySubBankFiles relies on; on success the sub-bank owns it.
int CSubBank::AddPreset(CPreset* p, std::string bankPath, int j, bool create)
{
    if (p == nullptr)
        return -1;
    // The new position is the current count, so with three presets the fourth gets index 3 and
    // folder number 3.
    const int k = GetNbPresets();
    if (create)
    {
        if (const int result = CreatePresetFile(p->GetName(), bankPath, j, k); result != 0)
            return result;
    }
    p->SetIndex(k);
    mPresets.push_back(p);
    return 0;
}

// Appends in memory only: the preset keeps the index it came with, and the path and number are
// ignored.
void CSubBank::AddPresetAll(CPreset* p, std::string, int)
{
    if (p != nullptr)
        mPresets.push_back(p);
}

// Removes preset k from disk and then from memory. If the folder cannot be taken away the list
// stays as it was. Once it has been, the preset is deleted even if the removal reports an error,
// and that error is returned.
int CSubBank::RemovePresetAt(std::string bankPath, int j, int k)
{
    if (k < 0 || k >= GetNbPresets())
        return -1;
    int removal = ERR_NO;
    if (const int taken = store_paths::RemoveFolder(mPluginSpecific, store_paths::SubBankPath(mPluginSpecific, bankPath, j),
                                                    numbered(CCPFileIO::INSTRUMENT_STRING, k), removal);
        taken != ERR_NO)
        return taken;
    CPreset* preset = mPresets[static_cast<std::size_t>(k)];
    // Later presets move down one place here, so pointers stay valid but positions above k do not.
    mPresets.erase(mPresets.begin() + k);
    delete preset;
    return removal;
}

// Empties the list without deleting the presets, unlike the destructor; pointers still held
// elsewhere remain usable.
int CSubBank::ClearPresets()
{
    mPresets.clear();
    return 0;
}

// Orders by byte value, so "Zed" comes before "alpha", and equal names keep their relative order.
// The folders are then renumbered to follow the list.
int CSubBank::Sort(std::string bankPath, int j)
{
    std::stable_sort(mPresets.begin(), mPresets.end(),
                     [](const CPreset* a, const CPreset* b) { return std::strcmp(a->GetName(), b->GetName()) < 0; });
    return SortFiles(bankPath, j);
}

int CSubBank::CreatePresetFile(const char* name, std::string bankPath, int j, int k)
{
    return createPresetFolder(mPluginSpecific, name, bankPath, j, k);
}

// Touches only the disk: the preset stays in the list, and k is not checked against it.
int CSubBank::DeletePresetFile(std::string bankPath, int j, int k)
{
    int removal = ERR_NO;
    const int taken = store_paths::RemoveFolder(mPluginSpecific, store_paths::SubBankPath(mPluginSpecific, bankPath, j),
                                                numbered(CCPFileIO::INSTRUMENT_STRING, k), removal);
    return taken != ERR_NO ? taken : removal;
}

// Renames in two stages, through a bare number and then back to a prefixed one. Without the middle
// name two presets trading places would collide: 0 cannot become prefixed 1 while the other folder
// still has that name, but it can wait as plain "1".
int CSubBank::SortFiles(std::string bankPath, int j)
{
    return store_paths::RenumberByPosition(
        mPresets, [&](int from, int to) { return RenameFileTemp(mPluginSpecific, bankPath, j, from, to); },
        [&](int n) { return RenameFile(mPluginSpecific, bankPath, j, n); });
}

int CSubBank::RenameFileTemp(PluginSpecific* identity, std::string bankPath, int j, int from, int to)
{
    FilePtr file(CCPFileIO::GetFileIO(identity));
    const std::string folder = store_paths::SubBankPath(identity, bankPath, j);
    return file->Rename(folder.c_str(), numbered(CCPFileIO::INSTRUMENT_STRING, from).c_str(), std::to_string(to).c_str());
}

// Second stage: the bare number n gets its prefix back, so it expects RenameFileTemp to have
// produced that name.
int CSubBank::RenameFile(PluginSpecific* identity, std::string bankPath, int j, int n)
{
    FilePtr file(CCPFileIO::GetFileIO(identity));
    const std::string folder = store_paths::SubBankPath(identity, bankPath, j);
    return file->Rename(folder.c_str(), std::to_string(n).c_str(), numbered(CCPFileIO::INSTRUMENT_STRING, n).c_str());
}

// ---------------------------------------------------------------------------
// CBank

CBank::CBank(PluginSpecific* identity)
    : mVersion{'0', '0', '0', '0'},
      mChunk(new CChunk()),
      mBuffer(new char[CChunk::kMaxPayload + 1]()),
      mFileList(new char*[kFileListSlots]),
      mPluginSpecific(identity)
{
    // Every slot is allocated and zeroed up front, so each is an empty string from the start and
    // the destructor can free them all without tests.
    for (int i = 0; i < kFileListSlots; ++i)
        mFileList[i] = new char[kFileListSlotSize]();
    std::strcpy(mName, "Bank?");
}

CBank::~CBank()
{
    delete mChunk;
    delete[] mBuffer;
    // Each sub-bank deletes its own presets in turn, so the whole tree goes here.
    for (CSubBank* subBank : mSubBanks)
        delete subBank;
    for (int i = 0; i < kFileListSlots; ++i)
        delete[] mFileList[i];
    delete[] mFileList;
}

int CBank::SetName(const char* name)
{
    if (!CCPFileIO::IsToken(name))
        return -1;
    std::strcpy(mName, name);
    return 0;
}

CSubBank* CBank::GetSubBankAt(int i) const
{
    if (i < 0 || i >= GetNbSubBank())
        return nullptr;
    return mSubBanks[static_cast<std::size_t>(i)];
}

int CBank::SearchSubBankName(const char* name) const
{
    if (name == nullptr)
        return -1;
    for (std::size_t i = 0; i < mSubBanks.size(); ++i)
    {
        if (std::strcmp(mSubBanks[i]->GetName(), name) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

// Same contract as CSubBank::AddPreset: disk first, and s changes hands only on success. The
// presets already listed in s are not written to disk by this step.
int CBank::AddSubBank(CSubBank* s, std::string bankPath, bool create)
{
    if (s == nullptr)
        return -1;
    const int j = GetNbSubBank();
    if (create)
    {
        if (const int result = CreateSubBankFile(s->GetName(), bankPath, j); result != 0)
            return result;
    }
    s->SetIndex(j);
    mSubBanks.push_back(s);
    return 0;
}

// As with presets, a failure to take the folder away leaves the list alone, while a later removal
// error is returned after the sub-bank and its presets have been deleted.
int CBank::RemoveSubBankAt(std::string bankPath, int i)
{
    if (i < 0 || i >= GetNbSubBank())
        return -1;
    int removal = ERR_NO;
    if (const int taken = store_paths::RemoveFolder(mPluginSpecific, bankPath, numbered(CCPFileIO::BANQUE_STRING, i), removal);
        taken != ERR_NO)
        return taken;
    CSubBank* subBank = mSubBanks[static_cast<std::size_t>(i)];
    mSubBanks.erase(mSubBanks.begin() + i);
    delete subBank;
    return removal;
}

int CBank::RemoveAllSubBank()
{
    for (CSubBank* subBank : mSubBanks)
    {
        // The list is emptied before the delete, so the sub-bank's destructor finds no presets to
        // free.
        subBank->ClearPresets();
        delete subBank;
    }
    mSubBanks.clear();
    return 0;
}

int CBank::Sort(std::string bankPath)
{
    std::stable_sort(mSubBanks.begin(), mSubBanks.end(),
                     [](const CSubBank* a, const CSubBank* b) { return std::strcmp(a->GetName(), b->GetName()) < 0; });
    return SortFiles(bankPath);
}

// Returns 0 when bank i exists, -1 otherwise. The test is the name file, not the folder, so a
// folder without one counts as a free number.
int CBank::IsBankExisting(PluginSpecific* identity, int i)
{
    const std::string path = Join(identity, store_paths::BankPath(identity, i), CCPFileIO::PRESET_NAME);
    return existing(identity, path);
}

// Counts from 0 up to the first missing number: with banks 0, 1 and 3 on disk the answer is 2.
// Numbers must stay contiguous for every bank to be seen; the sub-bank and preset counts below
// work the same way.
int CBank::GetNbBank(PluginSpecific* identity)
{
    int count = 0;
    while (IsBankExisting(identity, count) == 0)
        ++count;
    return count;
}

int CBank::IsSubBankExisting(PluginSpecific* identity, std::string bankPath, int j)
{
    const std::string path = Join(identity, store_paths::SubBankPath(identity, bankPath, j), CCPFileIO::BANQUE_NAME);
    return existing(identity, path);
}

int CBank::GetNbSubBankFile(PluginSpecific* identity, std::string bankPath)
{
    int count = 0;
    while (IsSubBankExisting(identity, bankPath, count) == 0)
        ++count;
    return count;
}

int CBank::IsPresetExisting(PluginSpecific* identity, std::string bankPath, int j, int k)
{
    const std::string path = Join(identity, store_paths::PresetPath(identity, bankPath, j, k), CCPFileIO::INSTRUMENT_NAME);
    return existing(identity, path);
}

int CBank::GetNbPrstFile(PluginSpecific* identity, std::string bankPath, int j)
{
    int count = 0;
    while (IsPresetExisting(identity, bankPath, j, count) == 0)
        ++count;
    return count;
}

// Makes the sub-bank's folder, optionally with a first preset numbered 0. The sub-bank's name file
// comes last, so the counting functions do not see it until the preset is in place.
int CBank::CreateSubBankFile(const char* name, std::string bankPath, int j, const char* firstPreset)
{
    // Both names are checked before anything is created; a null firstPreset is allowed and means
    // no preset.
    if (!CCPFileIO::IsToken(name) || (firstPreset != nullptr && !CCPFileIO::IsToken(firstPreset)))
        return -1;
    if (const int result = store_paths::CreateFreshFolder(mPluginSpecific, bankPath, numbered(CCPFileIO::BANQUE_STRING, j),
                                                          CCPFileIO::BANQUE_NAME);
        result != ERR_NO)
        return result;
    const std::string subBankPath = store_paths::SubBankPath(mPluginSpecific, bankPath, j);
    int result = firstPreset != nullptr ? createPresetFolder(mPluginSpecific, firstPreset, bankPath, j, 0) : ERR_NO;
    if (result == ERR_NO)
        result = store_paths::WriteNameFile(mPluginSpecific, Join(mPluginSpecific, subBankPath, CCPFileIO::BANQUE_NAME), name,
                                            nullptr, false);
    // Removing the sub-bank folder also takes away a first preset already made inside it.
    if (result != ERR_NO)
        store_paths::RemoveItem(mPluginSpecific, subBankPath);
    return result;
}

// Works on the disk only, but j must be a position in the list in memory, which keeps its entry.
int CBank::DeleteSubBankFile(std::string bankPath, int j)
{
    if (GetSubBankAt(j) == nullptr)
        return -1;
    int removal = ERR_NO;
    const int taken = store_paths::RemoveFolder(mPluginSpecific, bankPath, numbered(CCPFileIO::BANQUE_STRING, j), removal);
    return taken != ERR_NO ? taken : removal;
}

// Same two-stage renumbering as for presets, one level up.
int CBank::SortFiles(std::string bankPath)
{
    return store_paths::RenumberByPosition(
        mSubBanks, [&](int from, int to) { return RenameFileTemp(mPluginSpecific, bankPath, from, to); },
        [&](int n) { return RenameFile(mPluginSpecific, bankPath, n); });
}

int CBank::RenameFileTemp(PluginSpecific* identity, std::string bankPath, int from, int to)
{
    FilePtr file(CCPFileIO::GetFileIO(identity));
    return file->Rename(bankPath.c_str(), numbered(CCPFileIO::BANQUE_STRING, from).c_str(), std::to_string(to).c_str());
}

int CBank::RenameFile(PluginSpecific* identity, std::string bankPath, int n)
{
    FilePtr file(CCPFileIO::GetFileIO(identity));
    return file->Rename(bankPath.c_str(), std::to_string(n).c_str(), numbered(CCPFileIO::BANQUE_STRING, n).c_str());
}

// Writes sub-bank j and its presets under bankPath. Here the name file goes first, not last:
// CreateBankDirectory calls this on a folder under its build name, so completeness is decided by
// the final rename.
int CBank::WriteSubBank(CCPFileIO* io, std::string bankPath, int j)
{
    CSubBank* subBank = GetSubBankAt(j);
    if (subBank == nullptr || io == nullptr)
        return -1;
    // The result is not tested; a folder that is really missing shows when the name file inside it
    // fails to open.
    io->Mkdir(bankPath.c_str(), numbered(CCPFileIO::BANQUE_STRING, j).c_str());
    const std::string subBankPath = store_paths::SubBankPath(mPluginSpecific, bankPath, j);
    if (writeWholeFile(io, Join(mPluginSpecific, subBankPath, CCPFileIO::BANQUE_NAME), subBank->GetName()) != 0)
        return -1;
    for (int k = 0; k < subBank->GetNbPresets(); ++k)
    {
        if (WritePresets(io, bankPath, j, k) != 0)
            return -1;
    }
    return 0;
}

int CBank::WritePresets(CCPFileIO* io, std::string bankPath, int j, int k)
{
    CSubBank* subBank = GetSubBankAt(j);
    CPreset* preset = subBank != nullptr ? subBank->GetPresetAt(k) : nullptr;
    if (preset == nullptr || io == nullptr)
        return -1;
    const std::string subBankPath = store_paths::SubBankPath(mPluginSpecific, bankPath, j);
    io->Mkdir(subBankPath.c_str(), numbered(CCPFileIO::INSTRUMENT_STRING, k).c_str());
    const std::string presetPath = store_paths::PresetPath(mPluginSpecific, bankPath, j, k);
    if (writeWholeFile(io, Join(mPluginSpecific, presetPath, CCPFileIO::INSTRUMENT_NAME), preset->GetName()) != 0)
        return -1;
    // One pair per line, separated by a space, for example "gain 0.5". Identifiers and values must
    // be single tokens, or ReadParameterPairs would split them differently; CreateBankDirectory
    // checks this beforehand.
    std::string lines;
    for (int q = 0; q < preset->GetNbParams(); ++q)
    {
        const CParam* param = preset->GetParamAt(q);
        lines += param->GetID();
        lines += ' ';
        lines += param->GetValue();
        lines += '\n';
    }
    return writeWholeFile(io, Join(mPluginSpecific, presetPath, CCPFileIO::PARAMETERS_NAME), lines);
}

// Reads tokens two by two until the input ends. The result is 0 however reading stops, so callers
// judge by the pairs; an identifier left without a value is dropped. With headerOnly, "Nom" and
// '#' lines are skipped only before the first pair. Given the lines "# a", "cut 5" and "#x 7",
// headerOnly yields both cut and #x, while without it #x is skipped as a comment.
int CBank::ReadParameterPairs(CCPFileIO* file, std::vector<std::pair<std::string, std::string>>& pairs, bool headerOnly)
{
    char id[CCPFileIO::kMaxToken + 1];
    char value[CCPFileIO::kMaxToken + 1];
    bool inHeader = true;
    for (;;)
    {
        if (file->ScanString(id) != ERR_NO)
            return 0;
        if ((!headerOnly || inHeader) && (std::strcmp(id, "Nom") == 0 || id[0] == '#'))
        {
            if (skipLine(file) != ERR_NO)
                return 0;
            continue;
        }
        // Set before the value is read or any length tested, so even a pair that is later
        // discarded ends the header.
        inHeader = false;
        if (file->ScanString(value) != ERR_NO)
            return 0;
        // A pair that a parameter record cannot hold would come back empty.
        if (std::strlen(id) <= static_cast<std::size_t>(CCPFileIO::kMaxName)
            && std::strlen(value) <= static_cast<std::size_t>(CCPFileIO::kMaxName))
            pairs.emplace_back(id, value);
    }
}

// Loads sub-bank j's name into s, then all its presets when k is -1, or only preset p otherwise. A
// failure part way leaves the presets already read in s.
int CBank::FillSubBankFromPresets(CSubBank* s, std::string bankPath, int a, int j, int k, int p)
{
    if (s == nullptr)
        return -1;
    const std::string subBankPath = store_paths::SubBankPath(mPluginSpecific, bankPath, j);
    if (const int result = store_paths::ReadNameTokens(mPluginSpecific, Join(mPluginSpecific, subBankPath, CCPFileIO::BANQUE_NAME),
                                                       mBuffer, nullptr);
        result != ERR_NO)
        return result;
    // SetName copies the text, which matters because mBuffer is shared scratch space that each
    // preset read below overwrites.
    s->SetName(mBuffer);
    const int count = GetNbPrstFile(mPluginSpecific, bankPath, j);
    const auto readOne = [&](int n) {
        auto* preset = new CPreset();
        if (const int result = FillPresetsFromPresets(preset, bankPath, a, j, k, n); result != 0)
        {
            delete preset;
            return result;
        }
        // With create false nothing is written, as the folder being read already exists, and a
        // non-null preset is always accepted.
        s->AddPreset(preset, bankPath, j, false);
        return 0;
    };
    if (k == -1)
    {
        for (int i = 0; i < count; ++i)
        {
            if (const int result = readOne(i); result != 0)
                return result;
        }
        return 0;
    }
    return readOne(p);
}

// Fills p from folder k of sub-bank j; the two unnamed arguments are ignored. The name is set
// before the parameters are opened, so on failure p may be half filled, and FillSubBankFromPresets
// deletes it.
int CBank::FillPresetsFromPresets(CPreset* p, std::string bankPath, int, int j, int, int k)
{
    if (p == nullptr)
        return -1;
    const std::string presetPath = store_paths::PresetPath(mPluginSpecific, bankPath, j, k);
    if (const int result = store_paths::ReadNameTokens(mPluginSpecific, Join(mPluginSpecific, presetPath, CCPFileIO::INSTRUMENT_NAME),
                                                       mBuffer, nullptr);
        result != ERR_NO)
        return result;
    p->SetName(mBuffer);
    FilePtr file(CCPFileIO::GetFileIO(mPluginSpecific));
    if (const int result = file->Open(Join(mPluginSpecific, presetPath, CCPFileIO::PARAMETERS_NAME).c_str(), "rb");
        result != ERR_NO)
        return result;
    std::vector<std::pair<std::string, std::string>> pairs;
    ReadParameterPairs(file.get(), pairs, false);
    file->Close();
    for (const auto& [id, value] : pairs)
        p->AddParam(new CParam(id.c_str(), value.c_str()));
    return 0;
}

// Appends a copy of each preset of one sub-bank to another, creating folders as it goes. It stops
// at the first failure, and copies already added stay.
int CBank::CopySubBankFiles(std::string bankPath, int, int from, int to)
{
    CSubBank* source = GetSubBankAt(from);
    CSubBank* target = GetSubBankAt(to);
    if (source == nullptr || target == nullptr)
        return -1;
    // The count is taken before the loop because from and to may be equal: three presets then
    // become six, where a live count would never be reached.
    const int count = source->GetNbPresets();
    for (int k = 0; k < count; ++k)
    {
        auto* copy = new CPreset(*source->GetPresetAt(k));
        if (const int result = target->AddPreset(copy, bankPath, to, true); result != 0)
        {
            // AddPreset did not take ownership when it failed, so the copy is freed here.
            delete copy;
            return result;
        }
    }
    return 0;
}

// Saves the whole bank in memory as a new bank on disk, under the first free number. Everything is
// written to a build folder that is renamed only when complete, so a failure leaves no partial
// bank under the final name.
int CBank::CreateBankDirectory()
{
    // All names, identifiers and values are checked before any disk access, so one bad token deep
    // in the tree refuses the save without leaving traces.
    if (!CCPFileIO::IsToken(mName))
        return -1;
    for (const CSubBank* subBank : mSubBanks)
    {
        if (!CCPFileIO::IsToken(subBank->GetName()))
            return -1;
        for (int k = 0; k < subBank->GetNbPresets(); ++k)
        {
            const CPreset* preset = subBank->GetPresetAt(k);
            if (!CCPFileIO::IsToken(preset->GetName()))
                return -1;
            for (int q = 0; q < preset->GetNbParams(); ++q)
            {
                const CParam* param = preset->GetParamAt(q);
                if (!CCPFileIO::IsToken(param->GetID()) || !CCPFileIO::IsToken(param->GetValue()))
                    return -1;
            }
        }
    }
    if (store_paths::EnsureSaveFolder(mPluginSpecific) != ERR_NO)
        return -1;

    int n = 0;
    while (IsBankExisting(mPluginSpecific, n) == 0)
        ++n;
    const std::string savePath = mPluginSpecific->getSavePath();
    const std::string finalName = numbered(CCPFileIO::FICHIER_STRING, n);
    const std::string buildName = store_paths::BuildName(finalName);
    const std::string buildPath = Join(mPluginSpecific, savePath, buildName);

    FilePtr io(CCPFileIO::GetFileIO(mPluginSpecific));
    // The tree cache goes first: it will not list the new bank, and a load
    // that walks the folders instead clears away a build cut short.
    if (const int removed = io->Delete(mPluginSpecific->getTreeFileName().c_str()); removed != ERR_NO && removed != ERR_NOT_FOUND)
        return -1;
    // A build folder left from an interrupted save is cleared first, so none of its files can end
    // up in the new bank.
    if (store_paths::RemoveItem(mPluginSpecific, buildPath) != ERR_NO || io->Mkdir(savePath.c_str(), buildName.c_str()) != ERR_NO)
        return -1;
    bool ok = writeWholeFile(io.get(), Join(mPluginSpecific, buildPath, CCPFileIO::PRESET_NAME), mName) == 0;
    for (int j = 0; ok && j < GetNbSubBank(); ++j)
        ok = WriteSubBank(io.get(), buildPath, j) == 0;
    if (ok)
    {
        const std::string finalPath = Join(mPluginSpecific, savePath, finalName);
        // The order of these tests matters. The number is checked again, and if a bank has taken
        // it meanwhile the chain stops before RemoveItem could delete that bank. Otherwise what
        // may lie there is a folder without a name file, which is removed to make way for the
        // rename.
        ok = IsBankExisting(mPluginSpecific, n) != 0 && store_paths::RemoveItem(mPluginSpecific, finalPath) == ERR_NO
             && io->Rename(savePath.c_str(), buildName.c_str(), finalName.c_str()) == ERR_NO;
    }
    if (!ok)
    {
        // Only the build folder is removed; the tree cache deleted earlier is not restored.
        store_paths::RemoveItem(mPluginSpecific, buildPath);
        return -1;
    }
    return 0;
}

