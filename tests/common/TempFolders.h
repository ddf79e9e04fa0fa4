// A fresh temporary folder for one test, with XDG_CONFIG_HOME and XDG_DATA_HOME
// pointed below it for the test's lifetime. The folder is removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace testing_support {

class TempFolders
{
public:
    TempFolders();
    ~TempFolders();
    TempFolders(const TempFolders&) = delete;
    TempFolders& operator=(const TempFolders&) = delete;

    const std::string& root() const { return mRoot; }
    std::string config() const { return mRoot + "/config"; }
    std::string data() const { return mRoot + "/data"; }

    // Writes `bytes` to root()/relative, creating parent folders.
    void writeFile(const std::string& relative, const std::string& bytes) const;
    // Writes `bytes` to path, creating parent folders.
    static void writeFileAt(const std::string& path, const std::string& bytes);
    // Reads a whole file; empty when it does not exist.
    static std::string readFile(const std::string& path);
    static bool exists(const std::string& path);

private:
    std::string mRoot;
    std::string mOldConfig, mOldData;
    bool mHadConfig = false, mHadData = false;
};

// A fixture that gives each test its own TempFolders.
class TempFoldersTest : public ::testing::Test
{
protected:
    TempFolders folders;
};

} // namespace testing_support
