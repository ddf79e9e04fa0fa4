// The POSIX implementation of the store's file-access layer.
//
// Colon paths resolve below platform::folders::applicationSupportFolder(),
// read at every call. Resolution walks the path one component at a time with
// directory descriptors and refuses symbolic links on the way; the last
// component is never followed either, so a link inside the store cannot lead
// a read, a write or a removal outside it. Files are created 0644 and folders
// 0755 under the process's file-creation mask, which is never changed.
#pragma once

#include "QuenvarPresets/CCPFileIO.h"

#include <cstddef>
#include <string>

class CPosixFileIO : public CCPFileIO
{
public:
    explicit CPosixFileIO(PluginSpecific* identity);
    ~CPosixFileIO() override;

    int OpenWithFileDialog(void*, char*, char*, char* chosenName) override;
    int NewWithFileDialog(const char* name, const char* extension, char*) override;
    int Open(const char* path, const char* mode) override;
    int OpenAbsolute(const char* path, const char* mode) override;
    int Close() override;
    int Write(const void* data, int size, int count) override;
    int Read(void* data, int size, int count) override;
    int IsEof() override;
    int Delete(const char* path) override;
    int Mkdir(const char* folder, const char* name) override;
    int Rmdir(const char* path) override;
    int Rename(const char* folder, const char* from, const char* to) override;
    int Copy(const char* from, const char* to) override;
    int CopyDir(const char* from, const char* to) override;
    int Gets(int max, char* line) override;
    int ScanInt(int* value) override;
    int ScanFloat(float* value) override;
    int ScanLong(long* value) override;
    int ScanString(char* token) override;
    int GetPos(long* position) override;
    int SetPos(long position) override;
    int GetStatus() override;
    void Flush() override;
    int GetNbFiles(const char* folder) override;
    int GetNbDir(const char* folder) override;
    int GetFileList(const char* folder, int count, char** names) override;
    int GetDirList(const char* folder, int count, char** names) override;
    int GetAllList(const char* folder, int count, char** names) override;

    // Creates and opens the first free "CindralExportBank<n>" in the user's
    // Desktop folder ($HOME/Desktop); ERR_NO_BASE when there is none.
    int OpenExportFile();
    // Writes "<preferences folder>/<name>" into out, which holds 256 bytes.
    int changePath2Pref(char* out, const char* name);
    // Reads one token (bytes 33..122) into token, which holds kMaxToken + 1 bytes.
    int parseForString(char* token);

private:
    enum class Kind { files, folders, all };
    int list(const char* folder, Kind kind, int count, char** names);
    int openResolved(int parentFd, const std::string& leaf, bool exists, bool write, bool truncate);
    // The next token as a number by parse; ERR_NOT_OPEN for a closed file or a null value.
    template <typename T, typename Parse>
    int scanNumber(T* value, Parse parse);
    int finishFile();
    int readByte(unsigned char& byte);
    int readBytes(unsigned char* data, std::size_t size);
    bool dropReadAhead();

    int mFd = -1;
    bool mEverOpened = false;
    int mStatus = kStatusClosed;
    bool mWritten = false; // the open file was written to

    // Write modes: the new contents go to mTempName beside mTargetName in the
    // folder mParentFd; Close renames it over the target, or removes it after
    // a failed write.
    bool mRewrite = false;
    bool mWriteFailed = false;
    int mParentFd = -1;
    std::string mTempName;
    std::string mTargetName;

    unsigned char mReadAhead[4096];
    std::size_t mReadPos = 0;
    std::size_t mReadLength = 0;

    std::string mPrefPath;
};
