/*
 * Composes the colon paths of one store from its root folder, once, in the constructor, and hands
 * them out as copies through asserting getters. The fields are public and independent after that:
 * changing mRootName or mSeparator later does not rebuild the paths derived from them. The export
 * and registry texts stay empty until they are set.
 */
#include "QuenvarPresets/PluginSpecific.h"

#include "Lumvane/Assertions.h"

#include <utility>

PluginSpecific::PluginSpecific(std::string root, std::string firstChunkName)
    : mRootName(std::move(root)), mSeparator(":"), mFirstChunkName(std::move(firstChunkName))
{
    // With the root "Quenvar:Brimvale:Halcyn", base is ":Quenvar:Brimvale:Halcyn" and the save
    // path is ":Quenvar:Brimvale:Halcyn:save".
    const std::string base = mSeparator + mRootName;
    mSavePath = base + mSeparator + "save";
    mDefaultPath = base + mSeparator + "defaut";
    // Extends mSavePath, so it must come after that field is set.
    mSavePathMidiControl = mSavePath + mSeparator + "controlMidi";
    mTreeFileName = base + mSeparator + "ambt.dat";
    mSessionFileName = base + mSeparator + "session.dat";
    mRunningFile = base + mSeparator + "running";
    mMSF = base + mSeparator + "modified";
}

PluginSpecific::~PluginSpecific() = default;

void PluginSpecific::setWindowsRegistry(std::string key, std::string message)
{
    mWindowsRegistry = std::move(key);
    mWindowsErrorMessage = std::move(message);
}

void PluginSpecific::setExportData(std::string extension, std::string filter)
{
    mExportExtension = std::move(extension);
    mFileTypeFilter = std::move(filter);
}

std::string PluginSpecific::getSavePath() const
{
    QUENVAR_ASSERT(!mSavePath.empty());
    return mSavePath;
}

std::string PluginSpecific::getSavePathMidiControl() const
{
    QUENVAR_ASSERT(!mSavePathMidiControl.empty());
    return mSavePathMidiControl;
}

std::string PluginSpecific::getSeparator() const
{
    QUENVAR_ASSERT(!mSeparator.empty());
    return mSeparator;
}

std::string PluginSpecific::getTreeFileName() const
{
    QUENVAR_ASSERT(!mTreeFileName.empty());
    return mTreeFileName;
}

std::string PluginSpecific::getSessionFileName() const
{
    QUENVAR_ASSERT(!mSessionFileName.empty());
    return mSessionFileName;
}

std::string PluginSpecific::getRunningFile() const
{
    QUENVAR_ASSERT(!mRunningFile.empty());
    return mRunningFile;
}

std::string PluginSpecific::getMSF() const
{
    QUENVAR_ASSERT(!mMSF.empty());
    return mMSF;
}

// Unlike the path fields, which hold at least separators after construction, this one is empty if
// the caller passed an empty text.
std::string PluginSpecific::getFirstChunkName() const
{
    QUENVAR_ASSERT(!mFirstChunkName.empty());
    return mFirstChunkName;
}
