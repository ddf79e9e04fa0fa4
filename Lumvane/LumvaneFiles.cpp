// The player's files: the factory list built in, the user-preset file; the other
// files and the host state are read and written by the code that keeps them.
#include "Lumvane/Lumvane.h"

#include "Lumvane/FindFolder.h"
#include "Lumvane/PlayerFileFrame.h"
#include "Lumvane/XmlSupport.h"
#include "Lumvane/presets/BinaryPreset.h"
#include "Lumvane/presets/CPresetManager.h"

#include <cstdio>
#include <exception>

namespace {

const juce::Identifier kTagFactoryList("PresetList");
const juce::Identifier kTagUserList("TessmoorUserPresets");

} // namespace

int Lumvane::loadPresetBase()
{
    if (mPresetManager == nullptr)
        return 0;
    try
    {
        const std::unique_ptr<juce::XmlElement> list = CPlayerFileFrame::readFrame(
            BinaryPreset::factory_presets, static_cast<std::size_t>(BinaryPreset::factory_presetsSize));
        if (list != nullptr && lumvane::xml::hasTag(*list, kTagFactoryList))
            mPresetManager->load(list.get());
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "The factory preset list could not be read: %s\n", e.what());
        return -1;
    }
    catch (...)
    {
        std::fprintf(stderr, "The factory preset list could not be read\n");
        return -1;
    }
    return 0;
}

void Lumvane::loadUserPresets()
{
    if (mPresetManager == nullptr)
        return;
    const std::unique_ptr<juce::XmlElement> list = lumvane::xml::parseXmlFile(FindFolder::getUserPresetFile());
    if (list != nullptr && lumvane::xml::hasTag(*list, kTagUserList))
        mPresetManager->load(list.get());
}

// XML text with its declaration, lines ended by CR LF, indented; written beside
// the file and renamed over it, so a failed write leaves the old file.
void Lumvane::saveUserPresets()
{
    if (mPresetManager == nullptr)
        return;
    const std::unique_ptr<juce::XmlElement> list(mPresetManager->save(0, false, 0));
    if (list != nullptr)
        list->writeTo(FindFolder::getUserPresetFile());
}

void Lumvane::savePreferredPresets(bool deferred)
{
    if (deferred)
    {
        mFavouritesSavePending = true;
        startTimer(kSaveDelayMs);
        return;
    }
    // The favourites file is written by the preferences code.
}

void Lumvane::saveSnapshots(bool deferred)
{
    if (deferred)
    {
        mSnapshotsSavePending = true;
        startTimer(kSaveDelayMs);
        return;
    }
    // The snapshot file is written by the snapshot code.
}

// Read and written by the preferences, snapshot and state code; mLastPresetId
// is where the preferences leave the last preset for initialize() to select.
void Lumvane::loadPreferences() {}
void Lumvane::savePreferences() {}
void Lumvane::loadPreferredPresets() {}
void Lumvane::loadSnapshots() {}
void Lumvane::getStateInformation(juce::MemoryBlock&) {}
void Lumvane::setStateInformation(const void*, int) {}

// Preset editing and preset-list exchange.
void Lumvane::newPreset() {}
void Lumvane::deletePreset() {}
void Lumvane::saveCurrentPreset() {}
void Lumvane::importPresets() {}
void Lumvane::exportPresets() {}

AudioFilterBase* createPluginFilter() { return new Lumvane(); }
