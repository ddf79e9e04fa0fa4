// The engine's view of its bank store: the real banks in folder order, an
// extra read-only "All" bank that gathers every preset by sub-bank name, name
// and count queries by position, the preset-file openers, listeners, and the
// editing operations that change the folders and the tree together.
//
// Positions: banks 0 .. N-1 are the real banks, position N is the All bank.
//
// The tree keeps a cache file of tagged records (the tree file of the store
// identity) that it reads at construction instead of every name file. Every
// editing operation, and every opening of a preset file for writing, removes
// the cache file before it touches the folders; an editing operation writes
// it again from the tree once it has succeeded. A construction that finds no
// cache file walks the folders, so it always sees them as they are.
//
// Edits and interruptions. A folder counts as an item once it holds its name
// file, and each edit makes its change with one step: a new item's name file
// is written last, a removed item's folder leaves its list with one rename,
// a name file is rewritten whole. An edit cut short (a crash, a power cut)
// can leave what the walk clears away before it counts anything: folders
// under a bare number or after a gap, left between the two phases of a
// renumbering, are numbered again in order (store_paths::CompleteNumbering);
// numbered folders without their name file (an interrupted creation), folders
// under a removal name and unfinished imported banks are removed, and so are
// the temporary files of interrupted rewrites. When a step of an edit fails,
// the tree reads itself again from the folders, so that it lists what they
// hold, and the edit returns the failure.
//
// Name arguments of the create operations receive the final name: they hold
// kMaxCreatedName + 1 bytes, and a name that would need more is refused.
#pragma once

#include "QuenvarPresets/PresetTreeListener.h"

#include <functional>
#include <string>
#include <vector>

class CBank;
class CChunk;
class CCPFileIO;
class CSubBank;
class PluginSpecific;

class PresetTree
{
public:
    static constexpr int kFileListSlots = 1024;
    static constexpr int kFileListSlotSize = 256;
    // Longest name, numeric suffix included, that a create operation gives.
    static constexpr int kMaxCreatedName = 127;

    explicit PresetTree(PluginSpecific* identity);
    ~PresetTree();
    PresetTree(const PresetTree&) = delete;
    PresetTree& operator=(const PresetTree&) = delete;

    // Loading.
    int BuildTreeCache();
    int BuildTreeCache(CCPFileIO* file);
    int BuildBankCache(int bank);
    int BuildSubBankCache(CBank* bank);
    int BuildPresetCache(CSubBank* subBank);
    int BuildTreeFile(bool create);
    int BuildTreeFile(CCPFileIO* file, bool create);
    int BuildBankCacheFile(int bank, bool create);
    int BuildSubBankCacheFile(CBank* bank, int bankNumber, int subBank);
    int BuildPresetCacheFile(int bank, CSubBank* subBank, int subBankNumber, int preset);

    // Appends bank as number N; with create, makes its folder and name file
    // first (a failed creation appends nothing and returns the failure).
    int AddBank(CBank* bank, bool create);
    int CreateBankFile(const char* name, int n);
    std::string getBankPath(int n) const;

    // Queries.
    CBank* GetBankAt(int n) const;
    CBank* GetBankAll() const { return mBankAll; }
    int GetNbBank() const { return static_cast<int>(mBanks.size()); }
    int GetNbrFichiers() const { return GetNbBank() + 1; }
    int IsBankWritable(int n) const;
    const char* GetBankName(int n) const;
    const char* lectureNomFichier(int n) const { return GetBankName(n); }
    const char* GetSubBankName(int n, int j) const;
    const char* lectureNomBanque(int n, int j) const { return GetSubBankName(n, j); }
    const char* GetPresetName(int n, int j, int k) const;
    const char* lectureNomInstrument(int n, int j, int k) const { return GetPresetName(n, j, k); }
    int GetNbSubBank(long n) const;
    int GetNbrBanque(int n) const { return GetNbSubBank(n); }
    int GetNbPresets(long n, long j) const;
    int GetNbrInstrument(int n, int j) const { return GetNbPresets(n, j); }
    int SearchBankName(const char* name) const;
    void CleanBanks() { mBanks.clear(); }
    void ClearAll();

    // All bank.
    int FillBankAll();
    int FillSubBankAll(int n);
    int FillPresetBankAll(int n, int j, CSubBank* from, CSubBank* to);
    int RefreshBankAll();

    // Listeners.
    void AddPresetTreeListener(PresetTreeListener* listener) { mListeners.push_back(listener); }
    void RemovePresetTreeListener(PresetTreeListener* listener);
    void CleanListeners() { mListeners.clear(); }
    void NotifyBankList();
    void NotifySubBankList();
    void NotifyPresetList();

    // Preset files: an open file object that the caller closes and deletes,
    // or null. The writers open only files of a preset that the tree lists.
    CCPFileIO* OuvrirFichierMultiPatchLecture(long n, long j, long k);
    CCPFileIO* OuvrirFichierMultiPatchEcriture(long n, long j, long k);
    CCPFileIO* OuvrirFichierSinglePatchLecture(long n, long j, long k, long m);
    CCPFileIO* OuvrirFichierSinglePatchEcriture(long n, long j, long k, long m);

    // Create: each writes the final name back into its name argument.
    int CreerRepertoireFichier(char* bankName, char* subBankName, char* presetName);
    int CreerRepertoireBanque(char* subBankName, char* presetName, int n);
    int CreerRepertoireInstrument(char* presetName, int n, int j);

    // Rename: a name that is not a single token of 1 to 254 bytes is refused
    // with -1 and nothing changes, on disk or in memory.
    int EcritureNomFichier(char* name, int n);
    int EcritureNomBanque(char* name, int n, int j);
    int EcritureNomInstrument(char* name, int n, int j, int k);
    int SetBankFileName(char* name, int n);
    int SetSubBankFileName(char* name, int n, int j);
    int SetPresetFileName(char* name, int n, int j, int k);

    // Delete.
    int SuprimeRepertoireFichier(int n) { return DeleteBank(n); }
    int SuprimeRepertoireBanque(int n, int j) { return DeleteSubBank(n, j); }
    int SuprimeRepertoireInstrument(int n, int j, int k) { return DeletePreset(n, j, k); }
    int DeleteBank(int n);
    int DeleteSubBank(int n, int j);
    int DeletePreset(int n, int j, int k);
    void RemoveBank(int n);
    int DeleteBankFile(int n);

    // Sort: factory banks first, each group by name; stable.
    int Sort();
    int SortFiles();
    int RenameFileTemp(int from, int to);
    int RenameFile(int n);
    struct CompareBanks
    {
        bool operator()(const CBank* a, const CBank* b) const;
    };

    // Copy.
    int CopyPresetFile(int n, int j, int m, int l);
    int CopySubBankFile(int n, int m);

    // Sessions.
    static int GetNbSessions() { return 0; }
    int CreateSessionFile(int) { return 0; }
    int FileSessionModified() { return 0; }
    int UpdateSessionTree() { return 0; }
    int CheckSessionFileQuit() { return 0; }
    int CheckSessionFileLaunch();
    int CreateMSF(int i);
    int IsMSFExisting(int i);
    int RemoveMSF(int i);
    int RemoveSessionFile(int i);

    // Repair pass.
    int CheckRootDir();
    int CheckBankDir(int n);
    int CheckSubBankDir(int n, int j);
    int CheckPresetDir(int n, int j, int k);

    bool IsRebuildSet() const { return mRebuild; }
    const char* GetVersion() const { return mVersion; }

private:
    int ReadRecord(const char* tag);
    int ReadCount(const char* tag, int& count);
    void DestroyBanks();
    CCPFileIO* OpenPresetFile(long n, long j, long k, const std::string& file, const char* mode, bool write);
    int UniqueName(const char* requested, const std::function<bool(const char*)>& taken, std::string& result) const;
    int CreateBank(char* bankName, char* subBankName, char* presetName);
    int CreateSubBank(char* subBankName, char* presetName, int n);
    int CreatePreset(char* presetName, int n, int j);
    // Writes bank n's folder whole: with bank, that bank's sub-bank
    // subBankName holding the preset presetName, then the name file. A
    // failure removes the folder again.
    int MakeBankFolder(const char* name, int n, CBank* bank, const char* subBankName, const char* presetName);
    int SortBanks();
    // Before an edit: the cache file goes, so an edit cut short leaves a
    // store that the next construction walks. An edit does nothing when this
    // fails.
    int BeginEdit();
    // After an edit: the cache file is written from the tree when result is
    // 0 and nothing was left behind for the walk to clear.
    int EndEdit(int result);
    // After a failed step: the tree is read again from the folders and the
    // listeners told; returns result.
    int Resync(int result);
    int WriteCacheFromTree();
    int RemoveCacheFile();
    // Takes bank n's folder out at once, then the bank out of the list; the
    // bank stays when that fails. Results as for CSubBank::RemovePresetAt.
    int RemoveBankKeepingVisible(int n);

    // Loading after an interruption: every level of the folders put right
    // before the walk counts it (see the top of this file).
    void RecoverFolders();
    int RecoverLevel(const std::string& folder, const char* prefix, const char* nameFile);
    void RemoveTemporaryFiles(const std::string& folder);
    bool HasEntry(const std::string& folder, const char* name);
    void ReloadFromFolders();

    enum class Listed { files, folders, all };
    // The names of the files, folders or all entries of folder, in byte
    // order; result is 0 or the listing's failure.
    std::vector<std::string> ListNames(const std::string& folder, Listed kind, int& result);
    // Mends one level of the folder tree: removes every file but keptFile
    // (writing defaultContent into it when it is missing), creates
    // <prefix>0 when there is no sub-folder, removes every sub-folder not
    // named <prefix><number> and renumbers the others by rank. Sets count
    // to the number of numbered sub-folders.
    int RepairLevel(const std::string& folder, const char* keptFile, const char* defaultContent, const char* prefix,
                    int& count);

    std::vector<CBank*> mBanks;
    std::vector<PresetTreeListener*> mListeners;
    CBank* mBankAll;
    char mVersion[4];
    char* mBuffer;
    char** mFileList;
    CChunk* mChunk;
    bool mRebuild = false;
    // The edit under way left a folder behind for the next walk to remove.
    bool mLeftBehind = false;
    PluginSpecific* mPluginSpecific;
};
