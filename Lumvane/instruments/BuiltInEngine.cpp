#include "Lumvane/instruments/BuiltInEngine.h"

namespace instruments {

std::unique_ptr<PluginSpecific> makePellixIdentity(const char* root, const char* registryKey)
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

void closePellixEngine(std::unique_ptr<pellixLib>& engine)
{
    if (!engine)
        return;
    engine->dispatch(effClose, 0, 0, engine.get(), 0.0f);
    engine.reset();
}

} // namespace instruments
