// Fixtures for the bank store tests: a temporary store with the instrument 5
// identity, helpers that lay out banks on disk, folder snapshots and a
// recorder of the renames made inside one folder.
#pragma once

#include "QuenvarPresets/PluginSpecific.h"
#include "common/TempFolders.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace store_test {

struct PresetLayout
{
    std::string name;
    std::string parameters; // contents of "Parametres"
};

struct SubBankLayout
{
    std::string name;
    std::vector<PresetLayout> presets;
};

struct BankLayout
{
    std::string name;
    bool factory = false;
    std::vector<SubBankLayout> subBanks;
};

// Every entry below a folder: relative path -> contents ("<dir>" for a
// folder, "-> target" for a symbolic link).
using Snapshot = std::map<std::string, std::string>;
Snapshot snapshot(const std::string& folder);

inline std::string readFile(const std::string& path)
{
    return testing_support::TempFolders::readFile(path);
}
inline void writeFile(const std::string& path, const std::string& bytes)
{
    testing_support::TempFolders::writeFileAt(path, bytes);
}
inline bool exists(const std::string& path)
{
    return testing_support::TempFolders::exists(path);
}
// The names in a folder, sorted.
std::vector<std::string> entries(const std::string& folder);

// One tagged record as it lies on disk.
std::string record(const std::string& tag, const std::string& payload);

class StoreTest : public testing_support::TempFoldersTest
{
protected:
    StoreTest();

    std::string base() const { return folders.data(); }
    std::string root() const { return base() + "/Quenvar/Brimvale/Halcyn"; }
    std::string save() const { return root() + "/save"; }
    std::string treeFile() const { return root() + "/ambt.dat"; }
    std::string bankFolder(int n) const { return save() + "/P" + std::to_string(n); }
    std::string subBankFolder(int n, int j) const { return bankFolder(n) + "/B" + std::to_string(j); }
    std::string presetFolder(int n, int j, int k) const { return subBankFolder(n, j) + "/I" + std::to_string(k); }

    // Writes banks P<first>, P<first+1>, ... with their name files.
    void makeStore(const std::vector<BankLayout>& banks, int first = 0) const;
    void makeBank(int n, const BankLayout& bank) const;

    PluginSpecific identity;
};

// Records the renames made directly inside one folder, in order, as
// "from>to"; the temporary files of rewritten files are left out.
class RenameRecorder
{
public:
    explicit RenameRecorder(const std::string& folder);
    ~RenameRecorder();
    RenameRecorder(const RenameRecorder&) = delete;
    RenameRecorder& operator=(const RenameRecorder&) = delete;
    std::vector<std::string> renames();

private:
    int mFd = -1;
};

// Lowers the file-size limit so that writes to regular files beyond `bytes`
// fail, for the guard's lifetime.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(unsigned long bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    unsigned long mOldSoft = 0;
    unsigned long mOldHard = 0;
    void (*mOldHandler)(int) = nullptr;
};

} // namespace store_test
