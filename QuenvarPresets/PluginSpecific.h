// Identity of one engine's bank store: the root folder of its tree, the names
// of its files and folders, and the file codes of its exported banks.
//
// Every path is a colon path relative to the store's base folder: it starts
// with the separator ":" and its components are separated by ":".
#pragma once

#include <string>

// A four-character code such as 'asup', built without a multi-character literal.
constexpr int MakeFourCharCode(char a, char b, char c, char d)
{
    return static_cast<int>((static_cast<unsigned>(static_cast<unsigned char>(a)) << 24)
                            | (static_cast<unsigned>(static_cast<unsigned char>(b)) << 16)
                            | (static_cast<unsigned>(static_cast<unsigned char>(c)) << 8)
                            | static_cast<unsigned>(static_cast<unsigned char>(d)));
}

// Folder type of the machine's Application Support folder.
constexpr int kFolderTypeApplicationSupport = MakeFourCharCode('a', 's', 'u', 'p');

class PluginSpecific
{
public:
    // root: the store's root folder without the leading separator, such as
    // "Quenvar:Brimvale:Halcyn". firstChunkName: its first four characters tag
    // the first record of the store's record files.
    PluginSpecific(std::string root, std::string firstChunkName);
    ~PluginSpecific();

    PluginSpecific(const PluginSpecific&) = delete;
    PluginSpecific& operator=(const PluginSpecific&) = delete;

    // Two texts meant for another platform; nothing here reads them.
    void setWindowsRegistry(std::string key, std::string message);
    // Extension (with its dot) of exported bank files and the filter text of
    // the bank file dialogs.
    void setExportData(std::string extension, std::string filter);

    // Each getter asserts that its field is not empty.
    std::string getSavePath() const;
    std::string getSavePathMidiControl() const;
    std::string getSeparator() const;
    std::string getTreeFileName() const;
    std::string getSessionFileName() const;
    std::string getRunningFile() const;
    std::string getMSF() const;
    std::string getFirstChunkName() const;

    std::string mWindowsRegistry;
    std::string mWindowsErrorMessage;
    int mMacFileCreator = 0;
    int mMacFileTypeBank = 0;
    int mMacFileTypeOther = 0;
    std::string mRootName;
    std::string mExportExtension;
    std::string mFileTypeFilter;
    std::string mSavePath;
    std::string mDefaultPath;
    std::string mSavePathMidiControl;
    std::string mSeparator;
    std::string mTreeFileName;
    std::string mSessionFileName;
    std::string mRunningFile;
    std::string mMSF;
    std::string mFirstChunkName;
    int mFolderBaseIdentifier = 0;
};
