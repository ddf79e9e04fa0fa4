// Banks and sub-banks of the engine bank store, in memory and on disk.
//
// Below the save folder a bank is the folder P<n> with its name file
// "NomPreset", a sub-bank the folder B<j> with "NomBanque", a preset the
// folder I<k> with "NomInstrument" and its parameter file "Parametres".
// Numbers are positions: after every sort a child's folder number equals its
// position in its list. Names are single tokens (CCPFileIO::IsToken).
//
// Bank paths are colon paths: the save folder, the separator and P<n>.
#pragma once

#include <string>
#include <vector>

class CChunk;
class CCPFileIO;
class CPatch;
class CPreset;
class PluginSpecific;

class CSubBank
{
public:
    static constexpr int kNameSize = 255;

    explicit CSubBank(PluginSpecific* identity);
    // Copies every preset (numbered by position, no folders), the name, the
    // folder number and the identity.
    CSubBank(const CSubBank& other);
    CSubBank& operator=(const CSubBank&) = delete;
    virtual ~CSubBank();

    const char* GetName() const { return mName; }
    // -1 for a name that is not a single token of 1 to 254 bytes (unchanged).
    int SetName(const char* name);
    int GetIndex() const { return mIndex; }
    void SetIndex(int index) { mIndex = index; }

    CPreset* GetPresetAt(int k) const;
    int GetNbPresets() const { return static_cast<int>(mPresets.size()); }
    int SearchPresetName(const char* name) const;

    // Numbers p by the current count and appends it; with create, makes its
    // folder and files first. A failed creation appends nothing (p stays the
    // caller's) and returns the failure.
    int AddPreset(CPreset* p, std::string bankPath, int j, bool create);
    // Appends without renumbering and without disk work (the All bank).
    void AddPresetAll(CPreset* p, std::string bankPath, int j);
    // Takes preset k's folder out of the sub-bank folder at once (one rename,
    // store_paths::RemoveFolder), then the preset out of the list, destroying
    // it. When that rename fails the preset stays, on disk and in the list,
    // and the failure is returned; else the result of removing the renamed
    // folder (0 unless it was left behind).
    int RemovePresetAt(std::string bankPath, int j, int k);
    // Empties the list without destroying the presets.
    int ClearPresets();
    // Stable sort by name, then folder renumbering.
    int Sort(std::string bankPath, int j);

    // Folder I<k> with an empty "Parametres", then the name file: an
    // interrupted creation leaves a folder without its name file, which no
    // probe counts and the next load of the tree removes.
    int CreatePresetFile(const char* name, std::string bankPath, int j, int k);
    // Takes I<k> out as RemovePresetAt does, without touching the list.
    int DeletePresetFile(std::string bankPath, int j, int k);
    int SortFiles(std::string bankPath, int j);
    static int RenameFileTemp(PluginSpecific* identity, std::string bankPath, int j, int from, int to);
    static int RenameFile(PluginSpecific* identity, std::string bankPath, int j, int n);

private:
    std::vector<CPreset*> mPresets;
    int mIndex = -1;
    PluginSpecific* mPluginSpecific;
    char mName[kNameSize];
};

class CBank
{
public:
    static constexpr int kNameSize = 255;
    static constexpr int kFileListSlots = 256;
    static constexpr int kFileListSlotSize = 256;
    // Largest sub-bank, preset and parameter counts an import accepts.
    static constexpr int kMaxImportCount = 100000;

    explicit CBank(PluginSpecific* identity);
    CBank(const CBank&) = delete;
    CBank& operator=(const CBank&) = delete;
    virtual ~CBank();

    const char* GetName() const { return mName; }
    // -1 for a name that is not a single token of 1 to 254 bytes (unchanged).
    int SetName(const char* name);
    int GetIndex() const { return mIndex; }
    void SetIndex(int index) { mIndex = index; }
    bool IsUser() const { return mIsUser; }
    void SetUser(bool user) { mIsUser = user; }
    // The four version characters (not terminated).
    const char* GetVersion() const { return mVersion; }

    CSubBank* GetSubBankAt(int i) const;
    int GetNbSubBank() const { return static_cast<int>(mSubBanks.size()); }
    int SearchSubBankName(const char* name) const;
    // Numbers s by the current count and appends it; with create, makes its
    // folder and name file first. A failed creation appends nothing.
    int AddSubBank(CSubBank* s, std::string bankPath, bool create);
    // Takes sub-bank i's folder out at once, then the sub-bank out of the
    // list, destroying it; results as for CSubBank::RemovePresetAt.
    int RemoveSubBankAt(std::string bankPath, int i);
    // Frees the sub-bank containers only (the All bank's sub-banks refer to
    // presets they do not own).
    int RemoveAllSubBank();
    int Sort(std::string bankPath);

    // Writes the whole bank into the first free bank folder, built beside the
    // save folder's banks under a temporary name and renamed into place, so a
    // failure leaves no partial bank. Every name, id and value must be a
    // single token. The tree cache file is removed first, so the next tree
    // walks the folders (and clears away a build cut short). 0 or -1.
    int CreateBankDirectory();

    static int IsBankExisting(PluginSpecific* identity, int i);
    static int GetNbBank(PluginSpecific* identity);
    static int IsSubBankExisting(PluginSpecific* identity, std::string bankPath, int j);
    static int GetNbSubBankFile(PluginSpecific* identity, std::string bankPath);
    static int IsPresetExisting(PluginSpecific* identity, std::string bankPath, int j, int k);
    static int GetNbPrstFile(PluginSpecific* identity, std::string bankPath, int j);

    // Folder B<j>, with firstPreset's folder I0 in it when given, then the
    // name file: the sub-bank is listed once it is complete. A failure
    // removes the folder again.
    int CreateSubBankFile(const char* name, std::string bankPath, int j, const char* firstPreset = nullptr);
    // Takes B<j> out as RemoveSubBankAt does, without touching the list.
    int DeleteSubBankFile(std::string bankPath, int j);
    int SortFiles(std::string bankPath);
    static int RenameFileTemp(PluginSpecific* identity, std::string bankPath, int from, int to);
    static int RenameFile(PluginSpecific* identity, std::string bankPath, int n);

    int WriteSubBank(CCPFileIO* io, std::string bankPath, int j);
    int WritePresets(CCPFileIO* io, std::string bankPath, int j, int k);
    int FillSubBankFromPresets(CSubBank* s, std::string bankPath, int, int j, int k, int p);
    int FillPresetsFromPresets(CPreset* p, std::string bankPath, int, int j, int, int k);
    int CopySubBankFiles(std::string bankPath, int, int from, int to);

    // Bank export file.
    int ExportBank(CCPFileIO* file, int mode, std::string savePath, int n, int j, int k);
    int ExportBank(CCPFileIO* file, std::string bankPath, int single, int j, int one, int k);
    int CreateExportFile();
    int ExportSubBanks(int j);
    int ExportPresets(int j, int p);
    int ExportParams(int j, int p, int q);
    // Reads the whole file, checking every record, then writes the bank
    // (CreateBankDirectory). Nothing reaches the store unless the file is
    // complete and valid.
    int ImportBank(std::string savePath, CCPFileIO* file);
    int FillBank(int count);
    int FillSubBanks(CSubBank* s, int j, int count);
    int FillPresets(CPreset* p, int j, int k, int count);
    int ExportPatch(int j, int k);
    int FillPresetsPatchs(CPreset* p, int, int, int count);
    int FillPatchParams(CPatch* patch, int, int, int, int count);
    static void ErrImportMsg() {}

protected:
    int ReadTokenRecord(const char* tag, char* out);
    int ReadCountRecord(const char* tag, int minimum, int& count);
    // count PARA / PARV record pairs, each added to owner as a parameter.
    template <typename Owner>
    int ReadParamRecords(Owner* owner, int count);
    int ReadParameterPairs(CCPFileIO* file, std::vector<std::pair<std::string, std::string>>& pairs, bool headerOnly);

    std::vector<CSubBank*> mSubBanks;
    char mVersion[4];
    CChunk* mChunk;
    char* mBuffer;
    int mIndex = -1;
    bool mIsUser = true;
    std::string mPath;
    int mExportSubBank = -1;
    int mExportPreset = -1;
    int mExportMode = -1;
    char** mFileList;
    PluginSpecific* mPluginSpecific;
    char mName[kNameSize];
};
