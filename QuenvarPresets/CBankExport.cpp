// The bank export file: one bank, sub-bank or preset as tagged records, and
// its import as a new user bank.
#include "QuenvarPresets/CBank.h"

#include "QuenvarPresets/CCPFileIO.h"
#include "QuenvarPresets/CChunk.h"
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

std::string numbered(const char* prefix, int n)
{
    return prefix + std::to_string(n);
}

// Compares only the first five characters and ignores case, so "Patch", "patch01" and "PATCH.bak"
// match while "Parametres" does not.
bool isPatchFileName(const char* name)
{
    return ::strncasecmp(name, CCPFileIO::SINGLE_NAME, 5) == 0;
}

// A payload that is one token of 1 to 254 bytes.
bool isTokenPayload(const CChunk& chunk)
{
    // The check runs over the record's stored size rather than up to a terminator, so every byte
    // is tested before a caller copies the payload out as a string.
    const unsigned size = chunk.GetSize();
    if (size == 0 || size > static_cast<unsigned>(CCPFileIO::kMaxName))
        return false;
    for (unsigned i = 0; i < size; ++i)
    {
        if (!CCPFileIO::IsTokenByte(static_cast<unsigned char>(chunk.GetData()[i])))
            return false;
    }
    return true;
}

} // namespace

// Mode 0 exports the whole bank P<n>, mode 1 its sub-bank j and mode 2 preset k of sub-bank j. The
// -1 arguments mean "no restriction" to the overload below. Any other mode writes nothing and
// still returns 0. The mode is kept because ExportPatch later needs it to turn list positions into
// folder numbers.
int CBank::ExportBank(CCPFileIO* file, int mode, std::string savePath, int n, int j, int k)
{
    mExportMode = mode;
    const std::string bankPath = Join(mPluginSpecific, savePath, numbered(CCPFileIO::FICHIER_STRING, n));
    switch (mode)
    {
    case 0:
        return ExportBank(file, bankPath, -1, -1, -1, -1);
    case 1:
        return ExportBank(file, bankPath, 1, j, -1, -1);
    case 2:
        return ExportBank(file, bankPath, 1, j, 1, k);
    default:
        return 0;
    }
}

// Loads the selected part of the bank from disk into this object, then writes it. All reading is
// finished before CreateExportFile writes the first record, so a sub-bank that can't be read stops
// the export ahead of any output. Loaded sub-banks are appended to the list and the whole list is
// written, so the object must start without sub-banks or the old ones are exported too.
int CBank::ExportBank(CCPFileIO* file, std::string bankPath, int single, int j, int one, int k)
{
    if (file == nullptr)
        return -1;
    if (const int result = mChunk->SetFile(file); result != 0)
        return result;
    // ExportPatch builds its folder paths from these three values, so they have to keep the
    // numbers on disk, not positions in the list filled below.
    mPath = bankPath;
    mExportSubBank = j;
    mExportPreset = k;
    if (const int result = store_paths::ReadNameTokens(mPluginSpecific, Join(mPluginSpecific, bankPath, CCPFileIO::PRESET_NAME),
                                                       mBuffer, nullptr);
        result != ERR_NO)
        return result;
    SetName(mBuffer);
    const int count = GetNbSubBankFile(mPluginSpecific, bankPath);
    // Until AddSubBank succeeds in taking it, the new sub-bank belongs to this lambda, hence the
    // delete on failure. Sub-banks loaded by earlier calls stay in the list.
    const auto readOne = [&](int a, int number) {
        auto* subBank = new CSubBank(mPluginSpecific);
        if (const int result = FillSubBankFromPresets(subBank, bankPath, a, number, one, k); result != 0)
        {
            delete subBank;
            return result;
        }
        // With create false this only numbers and appends. A single exported sub-bank thus gets
        // position 0 whatever its folder: B3 exported alone is list entry 0.
        AddSubBank(subBank, bankPath, false);
        return 0;
    };
    if (single == -1)
    {
        for (int i = 0; i < count; ++i)
        {
            if (const int result = readOne(-1, i); result != 0)
                return result;
        }
    }
    else if (const int result = readOne(single, j); result != 0)
    {
        return result;
    }
    return CreateExportFile();
}

// Each count precedes the items it counts, because the import reads strictly in this order. One
// sub-bank with one preset of two parameters gives the version record, BANK, NBSB 1, SBNK, NBPR 1,
// PRST, NBPA 2, then PARA and PARV twice.
int CBank::CreateExportFile()
{
    const std::string firstChunk = mPluginSpecific->getFirstChunkName();
    if (mChunk->WriteRecord(firstChunk.c_str(), mVersion, 4) != 0
        || mChunk->WriteTextRecord("BANK", mName) != 0
        || mChunk->WriteCountRecord("NBSB", GetNbSubBank()) != 0)
        return -1;
    for (int j = 0; j < GetNbSubBank(); ++j)
    {
        if (ExportSubBanks(j) != 0)
            return -1;
    }
    return 0;
}

int CBank::ExportSubBanks(int j)
{
    CSubBank* subBank = GetSubBankAt(j);
    if (subBank == nullptr)
        return -1;
    if (mChunk->WriteTextRecord("SBNK", subBank->GetName()) != 0
        || mChunk->WriteCountRecord("NBPR", subBank->GetNbPresets()) != 0)
        return -1;
    for (int p = 0; p < subBank->GetNbPresets(); ++p)
    {
        if (ExportPresets(j, p) != 0)
            return -1;
    }
    return 0;
}

int CBank::ExportPresets(int j, int p)
{
    CSubBank* subBank = GetSubBankAt(j);
    CPreset* preset = subBank != nullptr ? subBank->GetPresetAt(p) : nullptr;
    if (preset == nullptr)
        return -1;
    if (mChunk->WriteTextRecord("PRST", preset->GetName()) != 0
        || mChunk->WriteCountRecord("NBPA", preset->GetNbParams()) != 0)
        return -1;
    for (int q = 0; q < preset->GetNbParams(); ++q)
    {
        if (ExportParams(j, p, q) != 0)
            return -1;
        mChunk->Flush();
    }
    return 0;
}

int CBank::ExportParams(int j, int p, int q)
{
    CSubBank* subBank = GetSubBankAt(j);
    CPreset* preset = subBank != nullptr ? subBank->GetPresetAt(p) : nullptr;
    CParam* param = preset != nullptr ? preset->GetParamAt(q) : nullptr;
    if (param == nullptr)
        return -1;
    if (mChunk->WriteTextRecord("PARA", param->GetID()) != 0
        || mChunk->WriteTextRecord("PARV", param->GetValue()) != 0)
        return -1;
    return 0;
}

// Copies the payload to out only after it has passed the token check, which limits it to 254
// bytes; out needs room for those and a terminator.
int CBank::ReadTokenRecord(const char* tag, char* out)
{
    if (const int result = mChunk->Read(tag); result != 0)
        return result;
    if (!isTokenPayload(*mChunk))
        return -1;
    return mChunk->GetStringValue(out);
}

// Accepts counts from minimum to kMaxImportCount inclusive: with minimum 1, both 0 and 100001
// return -5 while 100000 passes. count is assigned only on success, so callers never loop on a
// rejected value.
int CBank::ReadCountRecord(const char* tag, int minimum, int& count)
{
    if (const int result = mChunk->Read(tag); result != 0)
        return result;
    int value = -1;
    if (!mChunk->GetCount(&value) || value < minimum || value > kMaxImportCount)
        return -5;
    count = value;
    return 0;
}

// Reads the records in the order CreateExportFile writes them and builds the bank in memory first.
// CreateBankDirectory runs last, since it is the step that touches the store. As on export, the
// sub-bank list must be empty beforehand, or its old entries become part of the new bank.
int CBank::ImportBank(std::string, CCPFileIO* file)
{
    if (const int result = mChunk->SetFile(file); result != 0)
        return result;
    if (const int result = mChunk->Read(mPluginSpecific->getFirstChunkName().c_str()); result != 0)
        return result;
    // A payload longer than four bytes is cut, and a shorter one replaces only the leading bytes
    // of mVersion.
    std::memcpy(mVersion, mChunk->GetData(), std::min<unsigned>(mChunk->GetSize(), 4));

    if (const int result = mChunk->Read("BANK"); result != 0)
        return result;
    if (mChunk->IsIdCorrect() == 0 || !isTokenPayload(*mChunk))
        return -1;
    mChunk->GetStringValue(mBuffer);
    SetName(mBuffer);

    int count = 0;
    if (const int result = ReadCountRecord("NBSB", 1, count); result != 0)
        return result;
    if (const int result = FillBank(count); result != 0)
        return result;
    return CreateBankDirectory();
}

// A sub-bank joins the list only once all its presets are read. On failure the unfinished one is
// deleted here, while those from earlier rounds remain in the bank.
int CBank::FillBank(int count)
{
    for (int j = 0; j < count; ++j)
    {
        auto* subBank = new CSubBank(mPluginSpecific);
        int presets = 0;
        int result = ReadTokenRecord("SBNK", mBuffer);
        if (result == 0)
            result = subBank->SetName(mBuffer);
        if (result == 0)
            result = ReadCountRecord("NBPR", 1, presets);
        if (result == 0)
            result = FillSubBanks(subBank, j, presets);
        if (result != 0)
        {
            delete subBank;
            return result;
        }
        // The empty path is enough because create is false and no folder is made.
        AddSubBank(subBank, "", false);
    }
    return 0;
}

int CBank::FillSubBanks(CSubBank* s, int j, int count)
{
    for (int k = 0; k < count; ++k)
    {
        auto* preset = new CPreset(true);
        int params = 0;
        int result = ReadTokenRecord("PRST", mBuffer);
        if (result == 0)
            result = preset->SetName(mBuffer);
        if (result == 0)
            result = ReadCountRecord("NBPA", 0, params);
        if (result == 0)
            result = FillPresets(preset, j, k, params);
        if (result != 0)
        {
            delete preset;
            return result;
        }
        s->AddPreset(preset, "", j, false);
    }
    return 0;
}

// Being defined in this source file, the template can be instantiated implicitly only here, which
// FillPresets and FillPatchParams do for CPreset and CPatch.
template <typename Owner>
int CBank::ReadParamRecords(Owner* owner, int count)
{
    // The id needs its own buffer because reading the PARV record overwrites mBuffer before the
    // pair is used.
    char id[CCPFileIO::kMaxName + 1];
    for (int q = 0; q < count; ++q)
    {
        if (const int result = ReadTokenRecord("PARA", id); result != 0)
            return result;
        if (const int result = ReadTokenRecord("PARV", mBuffer); result != 0)
            return result;
        owner->AddParam(new CParam(id, mBuffer));
    }
    return 0;
}

int CBank::FillPresets(CPreset* p, int, int, int count)
{
    return ReadParamRecords(p, count);
}

// Arguments j and k are list positions. For a partial export they differ from the folder numbers,
// so the saved numbers replace them: after exporting sub-bank 3 alone, j is 0 but the files lie in
// B3. Mode 1 replaces only the sub-bank, as its presets are all loaded; mode 2 replaces both.
int CBank::ExportPatch(int j, int k)
{
    int subBank = j;
    int preset = k;
    switch (mExportMode)
    {
    case 0:
        break;
    case 1:
        subBank = mExportSubBank;
        break;
    case 2:
        subBank = mExportSubBank;
        preset = mExportPreset;
        break;
    default:
        return 0;
    }
    const std::string presetPath = store_paths::PresetPath(mPluginSpecific, mPath, subBank, preset);
    FilePtr file(CCPFileIO::GetFileIO(mPluginSpecific));
    const int listed = file->GetFileList(presetPath.c_str(), kFileListSlots, mFileList);
    // Names are collected before anything is written because NBPT, the number of matching files,
    // must come ahead of the PATC records. A listing that returns zero or less yields NBPT 0.
    std::vector<std::string> patches;
    for (int i = 0; i < listed; ++i)
    {
        if (isPatchFileName(mFileList[i]))
            patches.emplace_back(mFileList[i]);
    }
    if (mChunk->WriteCountRecord("NBPT", static_cast<int>(patches.size())) != 0)
        return -1;
    for (const std::string& name : patches)
    {
        if (mChunk->WriteRecord("PATC", name.c_str(), static_cast<int>(name.size())) != 0)
            return -1;
        FilePtr patchFile(CCPFileIO::GetFileIO(mPluginSpecific));
        if (const int result = patchFile->Open(Join(mPluginSpecific, presetPath, name).c_str(), "rb"); result != ERR_NO)
            return result;
        // The pairs are held in memory for the same reason: NBPA needs their number before the
        // first PARA.
        std::vector<std::pair<std::string, std::string>> pairs;
        ReadParameterPairs(patchFile.get(), pairs, true);
        patchFile->Close();
        if (mChunk->WriteCountRecord("NBPA", static_cast<int>(pairs.size())) != 0)
            return -1;
        for (const auto& [id, value] : pairs)
        {
            if (mChunk->WriteRecord("PARA", id.c_str(), static_cast<int>(id.size())) != 0
                || mChunk->WriteRecord("PARV", value.c_str(), static_cast<int>(value.size())) != 0)
                return -1;
        }
        mChunk->Flush();
    }
    return 0;
}

// Reading the records is still necessary although the patches are dropped, because it moves the
// file past them. The unique_ptr frees each patch at the end of its round and on an early return.
int CBank::FillPresetsPatchs(CPreset* p, int, int, int count)
{
    if (p == nullptr)
        return -1;
    for (int i = 0; i < count; ++i)
    {
        auto patch = std::make_unique<CPatch>();
        int params = 0;
        int result = ReadTokenRecord("PATC", mBuffer);
        if (result == 0)
            result = patch->SetName(mBuffer);
        if (result == 0)
            result = ReadCountRecord("NBPA", 0, params);
        if (result == 0)
            result = FillPatchParams(patch.get(), 0, 0, i, params);
        if (result != 0)
            return result;
        // A preset keeps no patch list; the patch is read and dropped.
        p->AddPatch(patch.get());
    }
    return 0;
}

int CBank::FillPatchParams(CPatch* patch, int, int, int, int count)
{
    if (patch == nullptr)
        return -1;
    return ReadParamRecords(patch, count);
}
