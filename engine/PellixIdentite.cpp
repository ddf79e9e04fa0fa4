/*
 * Fills a new store identity with the codes and export data shared by the engine's banks. Root and
 * registry key come from the caller, who owns the result.
 */
#include "engine/PellixIdentite.h"

std::unique_ptr<PluginSpecific> MakePellixIdentity(const char* root, const char* registryKey)
{
    auto identity = std::make_unique<PluginSpecific>(root, kPellixFirstChunkName);
    identity->setWindowsRegistry(registryKey, "Pellix is not installed");
    identity->mMacFileCreator = kPellixFileCreator;
    identity->mMacFileTypeBank = kPellixFileTypeBank;
    identity->mMacFileTypeOther = 0;
    identity->setExportData(kPellixExportExtension, kPellixFileTypeFilter);
    identity->mFolderBaseIdentifier = kFolderTypeApplicationSupport;
    return identity;
}
